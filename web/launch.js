// launch.js -- starts the compiled demo (demo.js, demo.wasm) on a canvas, one fresh instance a run
'use strict';

var XmasDemo = (function () {
  var loading = null;   // the script and the compiled module, fetched once while the question shows

  function scriptLoad() {
    return new Promise(function (resolve, reject) {
      var tag = document.createElement('script');
      tag.src = 'demo.js';
      tag.onload = resolve;
      tag.onerror = function () { reject(new Error('demo.js did not load')); };
      document.body.appendChild(tag);
    });
  }

  // A host that serves .wasm without its type still gets the module compiled, from the bytes.
  function wasmCompile() {
    var bytes = function () {
      return fetch('demo.wasm').then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
    };
    if (!WebAssembly.compileStreaming) return bytes();
    return WebAssembly.compileStreaming(fetch('demo.wasm')).catch(bytes);
  }

  function prepare() {
    if (!loading) loading = Promise.all([scriptLoad(), wasmCompile()]);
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
