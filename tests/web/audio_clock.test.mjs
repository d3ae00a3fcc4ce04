// audio_clock.test.mjs -- the music position of web/audio.js against a simulated sound output whose timestamps go stale and step
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const FRAME_MS = 1000 / 60;
const STALL = [3000, 6000];  // wall ms in which the stalled output plays nothing
const LATENCY_S = 0.04;   // from the context's render to the listener's ear
const QUANTUM_S = 0.01;   // currentTime moves in steps of this, as a context hands its output on

// A context whose output started at wall time 0 (ms) and has played `clock(now)` ms by wall time
// `now`, handed on in whole quanta; the listener hears LATENCY_S behind that. `stamp(now)` gives
// the output timestamp the context reports at wall time `now`. Each case sets both.
function fakeContext(world) {
  return class {
    constructor() { this.state = 'running'; this.outputLatency = 0; this.baseLatency = 0; }
    get currentTime() { return playedS(world.clock(world.now)); }
    resume() { return Promise.resolve(); }
    getOutputTimestamp() { return world.stamp(world.now); }
    decodeAudioData() { world.decodes++; return Promise.resolve({duration: 300}); }
    createBufferSource() { return {connect() {}, start() {}, stop() {}}; }
  };
}

// web/audio.js in a sandbox with the fake context and a wall clock the case moves.
async function audioInSandbox({stamp, clock = steady}) {
  const world = {now: 1000, stamp, clock, decodes: 0};
  const sandbox = {
    performance: {now: () => world.now},
    document: {hidden: false, addEventListener() {}},
  };
  sandbox.window = {AudioContext: fakeContext(world)};
  vm.createContext(sandbox);
  vm.runInContext(fs.readFileSync(path.resolve(import.meta.dirname, '../../web/audio.js'), 'utf8'), sandbox);
  const audio = vm.runInContext('XmasAudio', sandbox);
  audio.unlock();
  audio.open(new Uint8Array(4));
  await new Promise((resolve) => setTimeout(resolve, 0));
  audio.play();
  return {world, audio, startS: audio.context().currentTime + 0.1};
}

const playedS = (clockMs) => Math.floor(clockMs / 1000 / QUANTUM_S) * QUANTUM_S;
const steady = (now) => now;
const stalled = (now) => now < STALL[0] ? now : Math.max(STALL[0], now - (STALL[1] - STALL[0]));

// A timestamp taken at wall time `at`: the sample then heard.
const stampAt = (clock, at) => ({contextTime: clock(at) / 1000 - LATENCY_S, performanceTime: at});
const fresh = (now) => stampAt(steady, now);

// Each case: the output timestamp the context reports at wall time `now` (ms).
const CASES = [
  {name: 'fresh timestamps every read', stamp: fresh},
  {name: 'timestamps renewed only every 50 ms, between them extrapolated',
   stamp: (now) => fresh(Math.floor(now / 50) * 50)},
  {name: 'an output stalled for 3 s whose timestamp stays from before the stall until 1 s after it',
   clock: stalled, stamp: (now) => stampAt(stalled, now < STALL[1] + 1000 ? Math.min(now, STALL[0]) : now)},
  {name: 'no timestamp for 4 s (the latency formula, which knows of none), then the timestamp',
   stamp: (now) => now < 5000 ? {contextTime: 0, performanceTime: 0} : fresh(now)},
];

// Reads the position once a frame from 1 s to 12 s of wall time.
function readFrames(world, audio) {
  const reads = [];
  for (let now = 1000; now <= 12000; now += FRAME_MS) {
    world.now = now;
    reads.push({now, ms: audio.positionMs()});
  }
  return reads;
}

test('the music position never runs ahead of what the context played, never goes back, never stands still, and settles on what is heard', async (t) => {
  for (const c of CASES) {
    await t.test(c.name, async () => {
      const {world, audio, startS} = await audioInSandbox(c);
      const clock = c.clock || steady;
      const reads = readFrames(world, audio);
      const started = reads.filter((r) => r.ms > 0);
      assert.ok(started.length > 500);
      for (let i = 1; i < started.length; i++) {
        const {now, ms} = started[i];
        const playedMs = (playedS(clock(now)) - startS) * 1000;
        assert.ok(ms <= playedMs + 1e-6, `at ${now.toFixed(0)} ms the position ${ms.toFixed(1)} is past the played ${playedMs.toFixed(1)}`);
        const step = ms - started[i - 1].ms;
        assert.ok(step >= 0, `at ${now.toFixed(0)} ms the position went back by ${-step} ms`);
        // The played cap moves in quanta: the position may wait for one, never for longer, unless
        // the output itself stands still.
        const outputStill = playedS(clock(now)) === playedS(clock(started[Math.max(0, i - 2)].now));
        assert.ok(step > 0 || outputStill || ms - started[Math.max(0, i - 2)].ms > 0,
          `at ${now.toFixed(0)} ms the position stood still for two frames at ${ms.toFixed(1)}`);
      }
      const last = started[started.length - 1];
      const heardMs = (clock(last.now) / 1000 - LATENCY_S - startS) * 1000;
      assert.ok(Math.abs(last.ms - heardMs) < 1, `at the end the position is ${(last.ms - heardMs).toFixed(2)} ms from what is heard`);
    });
  }
});

test('a run played again keeps the decoded music', async () => {
  const {world, audio} = await audioInSandbox({stamp: fresh});
  audio.stop();
  audio.reset(0);
  audio.open(new Uint8Array(4));
  audio.play();
  assert.equal(audio.mode(), 'playing');
  assert.equal(world.decodes, 1);
});
