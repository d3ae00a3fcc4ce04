// launch.js -- starts the compiled demo (demo.js, demo.wasm) on a canvas, one fresh instance a run
'use strict';

var XmasDemo = (function () {
  var loading = null;  // the script's promise, loaded once

  function script() {
    if (!loading) loading = new Promise(function (resolve, reject) {
      var tag = document.createElement('script');
      tag.src = 'demo.js';
      tag.onload = resolve;
      tag.onerror = reject;
      document.body.appendChild(tag);
    });
    return loading;
  }

  // ?at=MS asks for one frame on the virtual clock, with no question and no sound.
  function frameMode() { return new URLSearchParams(location.search).has('at'); }

  function start(canvas) {
    script().then(function () {
      return createXmasDemo({canvas: canvas});
    }).catch(function (error) {
      document.getElementById('note').textContent = 'The demo could not start: ' + error;
      document.getElementById('note').hidden = false;
    });
  }

  return {start: start, frameMode: frameMode};
})();
