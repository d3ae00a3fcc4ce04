// audio.js -- the music through Web Audio, and the position heard, read from the output's own clock
'use strict';

var XmasAudio = (function () {
  var START_LEAD_S = 0.1;     // the source is scheduled this far ahead, so its first sample is not cut
  var LOST_AFTER_MS = 2000;   // a context that stops running this long while the page is seen is lost
  var CATCH_UP = 0.1;         // while the position leads the sound's clock it runs this much slower
  var context = null;         // made on the viewer's click or key, which lets it start
  var buffer = null;          // the decoded music
  var source = null;
  var startContextTime = 0;   // context time at which the music's first sample plays
  var silentStart = 0;        // performance.now() at which the silent clock read 0
  var lengthMs = Infinity;    // the music's length, once decoded
  var lastMs = 0;
  var lead = 0;               // ms the position runs ahead of the sound's clock since it stepped back
  var lastReadAt = -1;        // performance.now() of the last read on the sound's clock; -1 when none
  var fromMs = 0;             // where the music starts: 0, or later in the quick mode
  var decodeDone = false;     // the decoding has finished, well or not
  var firstHeardAt = -1;      // performance.now() at the first read past 0
  var times = {decodeStart: -1, decodeEnd: -1, play: -1};  // performance.now() of each, for the curious
  var stalledSince = -1;      // performance.now() when the context was first seen not running
  var mode = 'idle';          // idle, waiting (play asked, not decoded), playing, silent, stopped
  var note = function (text) {};

  // Makes and resumes the context; call it inside the handler of a click or a key.
  function unlock() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      if (!context) context = new Context();
      if (context.state !== 'running') context.resume().catch(function () {});
    } catch (error) {
      context = null;
    }
  }

  // Starts decoding the Ogg Vorbis bytes off the main thread; play() waits for it. A run played
  // again has the same music: it keeps what the first run decoded, or is decoding.
  function open(bytes) {
    if (!context) { decodeDone = true; return; }
    if (times.decodeStart >= 0) return;
    var copy = bytes.slice().buffer;
    times.decodeStart = performance.now();
    var decoding = context.decodeAudioData(copy);
    decoding.then(decoded, function () { decoded(null); });
  }

  function decoded(result) {
    decodeDone = true;
    times.decodeEnd = performance.now();
    buffer = result;
    if (result) lengthMs = result.duration * 1000;
    if (mode === 'waiting') play();
  }

  // Plays from the start, or on the silent clock when the browser gives no sound.
  function play() {
    if (mode !== 'idle' && mode !== 'waiting') return;
    if (mode === 'idle') times.play = performance.now();
    if (!context) return silent(fromMs, 'this browser has no Web Audio');
    if (context.state !== 'running') return silent(fromMs, 'the browser did not let it start');
    if (!decodeDone) { mode = 'waiting'; return; }  // the position holds meanwhile
    if (buffer === null) return silent(fromMs, 'the browser could not decode it');
    sourceStart(fromMs, START_LEAD_S);
  }

  // Schedules the music `aheadS` seconds ahead, starting `atMs` into it.
  function sourceStart(atMs, aheadS) {
    source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    var when = context.currentTime + aheadS;
    source.start(when, atMs / 1000);
    startContextTime = when - atMs / 1000;
    lead = 0;
    lastReadAt = -1;
    mode = 'playing';
  }

  // The viewer's click or key on a silent page lets a browser that refused start the sound: it
  // joins at the silent clock's position, and the position goes on from the sound's clock.
  function join(event) {
    if (mode !== 'silent' || buffer === null || !context || !event.isTrusted) return;
    context.resume().then(function () {
      if (mode !== 'silent' || context.state !== 'running') return;
      sourceStart(performance.now() - silentStart + START_LEAD_S * 1000, START_LEAD_S);
      stalledSince = -1;
      note('');
    }, function () {});
  }

  // From here on the position runs on the page's clock, continuing from `atMs`.
  function silent(atMs, why) {
    if (source) { try { source.stop(); } catch (error) {} source = null; }
    silentStart = performance.now() - atMs;
    mode = 'silent';
    var hint = buffer !== null && context && context.state !== 'closed' ? ' A click on the page brings the sound in.' : '';
    note('No sound: ' + why + '. The demo plays in silence, in time.' + hint);
  }

  // Context seconds of the sample the listener hears now: the output timestamp already counts the
  // device's latency; without one, what is rendered less the latencies the context reports.
  function heardContextTime() {
    var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0 && stamp.contextTime > 0)
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
  }

  // The sound's clock in music ms: what is heard, never past what the context has played.
  function soundMs() {
    return (Math.min(heardContextTime(), context.currentTime) - startContextTime) * 1000;
  }

  // The position while the sound plays. Where the sound's clock steps back (a fresh output
  // timestamp after a stale one, or the timestamp taking over from the latency formula) the
  // position goes on from where it was at the page's pace, instead of standing still until the
  // sound catches up; the lead this gives is taken back by running CATCH_UP slower. It never
  // passes what the context has played.
  function playingMs() {
    var now = performance.now(), sound = soundMs();
    var elapsed = lastReadAt < 0 ? 0 : now - lastReadAt;
    lead = Math.max(0, lead - elapsed * CATCH_UP);
    if (lastMs > 0 && sound + lead < lastMs) lead = lastMs + elapsed * (1 - CATCH_UP) - sound;
    lastReadAt = now;
    return Math.min(sound + lead, (context.currentTime - startContextTime) * 1000);
  }

  // A context that is closed, or stopped while the page is seen for longer than a hiccup, is lost.
  function contextLost() {
    if (context.state === 'closed') return true;
    if (context.state === 'running' || document.hidden) { stalledSince = -1; return false; }
    if (stalledSince < 0) stalledSince = performance.now();
    return performance.now() - stalledSince > LOST_AFTER_MS;
  }

  // The music position in ms, as heard; it never moves backwards.
  function positionMs() {
    var ms = lastMs;
    if (mode === 'playing' && contextLost()) silent(lastMs, 'the browser stopped it');
    if (mode === 'playing' && context.state === 'running') ms = playingMs();
    else lastReadAt = -1;
    if (mode === 'silent') ms = performance.now() - silentStart;
    if (ms > lengthMs) ms = lengthMs;
    if (ms > lastMs) lastMs = ms;
    if (lastMs > 0 && firstHeardAt < 0) firstHeardAt = performance.now();
    if (XmasAudio.reads) XmasAudio.reads.push([performance.now(), Math.floor(lastMs)]);
    return lastMs;
  }

  function stop() {
    if (source) { try { source.stop(); } catch (error) {} source = null; }
    mode = 'stopped';
  }

  // Forgets the run, keeping the context and the decoded music for the next one, which starts
  // its music at `startMs`.
  function reset(startMs) {
    stop();
    fromMs = startMs;
    lastMs = 0;
    firstHeardAt = -1;
    stalledSince = -1;
    mode = 'idle';
  }

  document.addEventListener('pointerdown', join);
  document.addEventListener('keydown', join);

  // A tab shown again asks its context to go on, where a browser paused it while hidden.
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden && context && context.state === 'suspended' && mode === 'playing')
      context.resume().catch(function () {});
  });

  return {
    unlock: unlock,
    open: open,
    play: play,
    positionMs: positionMs,
    stop: stop,
    reset: reset,
    onNote: function (callback) { note = callback; },
    mode: function () { return mode; },
    firstHeardAt: function () { return firstHeardAt; },
    times: function () { return times; },
    context: function () { return context; },
    reads: null,  // a test sets an array: each read's [performance.now(), ms] is kept
  };
})();
