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

  // ?at=MS asks for one frame on the virtual clock, ?bench for the timed frames: either with no
  // question and no sound.
  function frameMode() {
    var query = new URLSearchParams(location.search);
    return query.has('at') || query.has('bench');
  }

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

  return {prepare: prepare, start: start, frameMode: frameMode};
})();
