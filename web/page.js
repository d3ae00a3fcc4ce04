// page.js -- the page around the demo: the start question, full screen, the notes and the end line
'use strict';

var XmasPage = (function () {
  var questionOpen = false;
  var wantFullscreen = false;
  var runs = 0;
  var fullscreenAsked = Promise.resolve();  // settles when the last full-screen request has settled
  // Times on performance.now(), for the tests and the curious: the answer, the first frame drawn.
  var times = {answer: -1, firstFrame: -1, ended: -1};

  var FROM_DISK_REFUSED = 'This browser will not run the demo from the disk. Serve its folder instead, ' +
    'for example with "python3 -m http.server 8000 --bind 127.0.0.1" run in it, and open ' +
    'http://127.0.0.1:8000/ in the browser.';

  function element(id) { return document.getElementById(id); }
  function show(id, visible) { element(id).hidden = !visible; }

  function note(text) {
    element('note').textContent = text;
    show('note', text !== '');
  }

  function ask() {
    questionOpen = true;
    show('ended', false);
    show('question', true);
    element('yes').focus();
  }

  // The viewer's click or key: it lets the browser start the sound and, for Yes, go full screen.
  function answer(fullscreen) {
    if (!questionOpen) return;
    questionOpen = false;
    wantFullscreen = fullscreen;
    show('question', false);
    begin();
  }

  function begin() {
    times = {answer: performance.now(), firstFrame: -1, ended: -1};
    XmasAudio.unlock();
    note('');
    var canvas = freshCanvas();
    if (wantFullscreen) fullscreenEnter(canvas);
    // Started after the key that answered is done, so the demo never sees it.
    setTimeout(launch, 0);
  }

  function fullscreenEnter(canvas) {
    if (!canvas.requestFullscreen) return note('This browser offers no full screen: playing in the page.');
    fullscreenAsked = canvas.requestFullscreen().catch(function () {
      note('The browser refused full screen: playing in the page.');
    });
  }

  // Leaves full screen once the request of run `run` has settled, which may be after the run
  // ended, unless another run has begun since.
  function fullscreenLeave(run) {
    fullscreenAsked.then(function () {
      if (runs !== run || !document.fullscreenElement || !document.exitFullscreen) return;
      document.exitFullscreen().catch(function () {});
    });
  }

  // Each run draws on a new canvas, so nothing of the last run's WebGL state is left.
  function freshCanvas() {
    var old = element('canvas');
    var canvas = old.cloneNode(false);
    old.parentNode.replaceChild(canvas, old);
    return canvas;
  }

  function launch() {
    runs++;
    // The gentle way, chosen beside the warning or by ?gentle in the address: the demo reads it as it starts.
    window.XmasGentle = element('gentle').checked;
    XmasAudio.reset(quickStartMs());
    XmasAudio.reads = XmasAudio.reads ? [] : null;
    element('canvas').focus();
    XmasDemo.start(element('canvas')).catch(function (error) {
      ended(1, 'The demo could not start: ' + error.message);
    });
  }

  // ?from=MS, the quick mode: the music, and so the timeline, start at MS.
  function quickStartMs() {
    var from = parseInt(new URLSearchParams(location.search).get('from'), 10);
    return from > 0 ? from : 0;
  }

  // Called by the demo when its run is over: Esc or the closing entry (code 0), or a failure,
  // which `why` may tell.
  function ended(code, why) {
    if (times.ended >= 0) return;
    times.ended = performance.now();
    if (code) note(why || 'The demo stopped: it could not start in this browser.');
    XmasAudio.stop();
    fullscreenLeave(runs);
    show('ended', true);
    element('again').focus();
  }

  // A test sets frameSteps to an array: each frame's frame_ms is kept with its performance.now().
  function frameTimed(ms) {
    if (XmasPage.frameSteps) XmasPage.frameSteps.push([performance.now(), ms]);
  }

  function frameDrawn() {
    if (times.firstFrame < 0) times.firstFrame = performance.now();
  }

  // Return answers Yes and Esc answers No; once the demo has ended, Return plays it again. A held
  // key's repeats answer nothing.
  function keyDown(event) {
    var yes = event.key === 'Enter' && !event.repeat, no = event.key === 'Escape' && !event.repeat;
    if (questionOpen && (yes || no)) answer(yes);
    else if (!element('ended').hidden && yes) again();
    else return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }

  function again() {
    show('ended', false);
    begin();
  }

  function setUp() {
    XmasAudio.onNote(note);
    element('yes').addEventListener('click', function () { answer(true); });
    element('no').addEventListener('click', function () { answer(false); });
    element('again').addEventListener('click', again);
    element('gentle').checked = new URLSearchParams(location.search).has('gentle');
    document.addEventListener('keydown', keyDown, true);
    if (XmasDemo.frameMode()) return XmasDemo.start(element('canvas'));
    var loading = XmasDemo.prepare();  // loaded and compiled while the question shows
    if (location.protocol !== 'file:') {
      loading.catch(function () {});
      return ask();
    }
    // Opened from the disk, the question waits for the demo: a browser that will not run it from
    // there is found out before anyone answers.
    loading.then(ask, function () { note(FROM_DISK_REFUSED); });
  }

  document.addEventListener('DOMContentLoaded', setUp);

  return {
    ended: ended,
    frameDrawn: frameDrawn,
    frameTimed: frameTimed,
    times: function () { times.firstMusic = XmasAudio.firstHeardAt(); return times; },
    runs: function () { return runs; },
    fullscreenChosen: function () { return wantFullscreen; },
    frameSteps: null,
  };
})();
