// launch.js -- starts the compiled demo (demo.js, demo.wasm.js) on a canvas, one fresh instance a run
'use strict';

var XmasDemo = (function () {
  var loading = null;   // the scripts and the compiled module, loaded once while the question shows

  function scriptLoad(file) {
    return new Promise(function (resolve, reject) {
      var tag = document.createElement('script');
      tag.src = file;
      tag.onload = resolve;
      tag.onerror = function () { reject(new Error(file + ' did not load')); };
      document.body.appendChild(tag);
    });
  }

  // The module's bytes come in a script, demo.wasm.js, as base64 (XmasDemoWasm): scripts load
  // where the page was opened from the disk, a fetch of demo.wasm would not.
  function wasmCompile() {
    return scriptLoad('demo.wasm.js').then(function () {
      var text = atob(XmasDemoWasm);
      XmasDemoWasm = null;
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return WebAssembly.compile(bytes);
    });
  }

  function prepare() {
    if (!loading) loading = Promise.all([scriptLoad('demo.js'), wasmCompile()]);
    return loading;
  }

  // The page's address, read here once and for all: ?at=MS asks for one frame on the virtual
  // clock and ?bench[&fps=N&start=MS&end=MS] for the timed frames, either with no question and no
  // sound; ?from=MS starts the live run there. Each value is a whole number in the range the
  // capture program's option of that name takes; an address with any other value is refused,
  // named on the page, and the demo asks its question, its warning above it, as without one.
  var CLOSING_MS = @XMAS_TIMELINE_END_MS@;  // the timeline's end, put in by the build
  var MOMENT = 'a moment of the demo (0 to ' + (CLOSING_MS - 1) + ' ms)';
  var NUMBERS = {
    at: {least: 0, most: CLOSING_MS - 1, is: MOMENT},
    from: {least: 0, most: CLOSING_MS - 1, is: MOMENT},
    start: {least: 0, most: CLOSING_MS - 1, is: MOMENT},
    end: {least: 1, most: CLOSING_MS, is: 'a moment of the demo to end at (1 to ' + CLOSING_MS + ' ms)'},
    fps: {least: 1, most: 1000, is: 'a frame rate (1 to 1000 frames a second)'},
  };
  var address = null;

  function addressRead(search) {
    var query = new URLSearchParams(search);
    var read = {mode: 'live', at: -1, bench: -1, from: 0, start: -1, end: -1, fps: -1, gentle: query.has('gentle') ? 1 : 0,
                refused: ''};
    Object.keys(NUMBERS).forEach(function (name) {
      if (!query.has(name) || read.refused) return;
      var text = query.get(name), range = NUMBERS[name];
      var value = /^[0-9]{1,9}$/.test(text) ? Number(text) : -1;
      if (value >= range.least && value <= range.most) read[name] = value;
      else read.refused = '?' + name + '=' + text + ' is not ' + range.is + '; playing from the start.';
    });
    if (query.has('bench') && query.get('bench') !== '' && !read.refused)
      read.refused = '?bench=' + query.get('bench') + ' takes no value; playing from the start.';
    if (read.refused) return {mode: 'live', at: -1, bench: -1, from: 0, start: -1, end: -1, fps: -1, gentle: read.gentle,
                              refused: read.refused};
    if (read.at >= 0) read.mode = 'at';
    else if (query.has('bench')) read.mode = 'bench', read.bench = 1;
    return read;
  }

  function addressNow() {
    if (!address) address = addressRead(location.search);
    return address;
  }

  function frameMode() { return addressNow().mode !== 'live'; }

  // Each run is a new instance of the one compiled module: every file-level state starts afresh.
  function start(canvas) {
    return prepare().then(function (loaded) {
      var module = loaded[1];
      return createXmasDemo({
        canvas: canvas,
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
          return {};
        },
      });
    });
  }

  return {prepare: prepare, start: start, frameMode: frameMode, address: addressNow, addressRead: addressRead};
})();
