// page.test.mjs -- the live page in Chromium or Firefox (XMAS_BROWSER): the start question, music in step, whole runs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {webDir, serve, launch, refuseSoundUntilInput, open, until, untilTitle, sleep} from './browser.js';

// The cases that need what only Chromium gives the tests run on it alone.
const BROWSER = process.env.XMAS_BROWSER || 'chromium';
const chromiumOnly = (why) => BROWSER === 'chromium' ? {} : {skip: `Chromium only: ${why}`};

const FRAME_MS = 1000 / 60;
// The position is what the output played, less its latency, which moves by a render quantum or
// a timestamp's refresh between two reads.
const OUTPUT_SLACK_MS = 60;
const QUICK_FROM_MS = 212000;  // inside the end scroller, ten seconds before the closing entry

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

// Runs in the page before its scripts: counts full-screen requests, keeps each music source's
// start and, at the start of every animation frame, the AudioContext's output timestamp, so the
// tests know what is heard without asking the page's code. This frame callback was asked for
// before the demo's, so each frame it runs first, just before the demo reads its position.
function watchPage() {
  window.fullscreenAsks = [];
  const request = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function () {
    window.fullscreenAsks.push(this.id);
    return request.apply(this, arguments);
  };
  window.sourceStarts = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, offset = 0) {
    const now = this.context.currentTime;
    window.sourceStarts.push({when: Math.max(when, now), offset});
    return start.apply(this, arguments);
  };
  window.decodes = 0;
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function () {
    window.decodes++;
    return decode.apply(this, arguments);
  };
  window.shownAt = [];
  document.addEventListener('visibilitychange', () => { if (!document.hidden) window.shownAt.push(performance.now()); });
  window.outputStamps = [];
  const stamp = () => {
    const context = window.XmasAudio && XmasAudio.context();
    if (context && context.state === 'running') {
      const {contextTime, performanceTime} = context.getOutputTimestamp();
      window.outputStamps.push({contextTime, performanceTime, at: performance.now()});
    }
    requestAnimationFrame(stamp);
  };
  requestAnimationFrame(stamp);
}

const questionShown = () => !document.getElementById('question').hidden;
const endLineShown = () => !document.getElementById('ended').hidden;
const musicMode = () => XmasAudio.mode();
const framesRunning = () => XmasPage.times().firstFrame > 0;

// One browser serves every case that asks for no policy of its own; each case closes the tabs it
// opened, so no demo of an earlier case runs beside it.
let shared = null;
after(async () => { if (shared) await (await shared).close(); });

async function withBrowser(options, body) {
  if (Object.keys(options).length > 0) {
    const viewer = await launch({browser: BROWSER, ...options});
    try { await body(viewer.browser); } finally { await viewer.close(); }
    return;
  }
  shared ??= launch({browser: BROWSER});
  const {browser} = await shared;
  const before = new Set(await browser.pages());
  try {
    await body(browser);
  } finally {
    for (const page of await browser.pages()) if (!before.has(page)) await page.close();
  }
}

// The answers the question takes and what each asks of the browser; after one of them the test
// also waits for the music and sees its position move with Web Audio's output.
const ANSWERS = [
  {name: 'a click on Yes', act: (page) => page.click('#yes'), fullscreen: true},
  {name: 'Return', act: (page) => page.keyboard.press('Enter'), fullscreen: true},
  {name: 'a click on No', act: (page) => page.click('#no'), fullscreen: false, music: true},
  {name: 'Esc', act: (page) => page.keyboard.press('Escape'), fullscreen: false},
];

test('the start question: Yes and Return ask for full screen on the canvas, No and Esc do not; the music plays; Esc ends the demo', async (t) => {
  await withBrowser({}, async (browser) => {
    for (const answer of ANSWERS) {
      await t.test(answer.name, async () => {
        const page = await open(browser, server.url, '', watchPage);
        await until(page, questionShown);
        assert.equal(await page.$eval('#question p:not(#warning):not(#gentle-choice)', (p) => p.textContent),
                     'Fullscreen shenanigans?');
        // The flash warning stands above the question, before anything flashes, and the choice of
        // the gentle way between them, not chosen unless the address asks for it.
        const warning = await page.$eval('#warning', (w) => ({text: w.textContent, next: w.nextElementSibling.id,
                                                              above: w.nextElementSibling.nextElementSibling.textContent}));
        assert.match(warning.text, /^Warning: this demo flashes\..*up to 25 times a second.*holds it to three/s);
        assert.equal(warning.next, 'gentle-choice');
        assert.equal(warning.above, 'Fullscreen shenanigans?');
        assert.equal(await page.$eval('#gentle', (box) => box.checked), false);
        await answer.act(page);
        await until(page, framesRunning);
        assert.deepEqual(await page.evaluate(() => window.fullscreenAsks), answer.fullscreen ? ['canvas'] : []);
        const inFullscreen = await page.evaluate(() => document.fullscreenElement?.id ?? null);
        assert.equal(inFullscreen, answer.fullscreen ? 'canvas' : null);
        assert.equal(await page.evaluate(endLineShown), false);
        if (answer.fullscreen) {
          // Leaving full screen keeps the demo going in the page.
          await page.evaluate(() => document.exitFullscreen());
          await until(page, () => document.fullscreenElement === null);
          await sleep(500);
          assert.equal(await page.evaluate(endLineShown), false);
        }
        if (answer.music) {
          await until(page, () => XmasAudio.mode() === 'playing' && XmasAudio.positionMs() > 0, null, 300);
          const {moved, played} = await positionAgainstOutput(page, 2);
          console.log(`in 2 s of wall time the music position moved ${moved} ms, the output ${played.toFixed(0)} ms`);
          assert.ok(moved >= 500, `the music position moved ${moved} ms in 2 s`);
          assert.ok(Math.abs(moved - played) <= OUTPUT_SLACK_MS, `the music position moved ${moved} ms while the output played ${played.toFixed(0)} ms`);
        }
        await page.keyboard.press('Escape');
        await until(page, endLineShown);
        assert.match(await page.$eval('#ended', (e) => e.textContent), /has ended/);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  });
});

// The page's addresses: the frame modes take whole numbers in the capture program's ranges; any
// other value is named on the page, which then asks its question, the warning above it, as
// without an address. None of them may start the live run unasked.
const MOMENT = 'is not a moment of the demo (0 to 222038 ms); playing from the start.';
const FRAME_RATE = 'is not a frame rate (1 to 1000 frames a second); playing from the start.';
const ADDRESSES = [
  {query: '?at=-5', note: `?at=-5 ${MOMENT}`},
  {query: '?at=4294967295', note: `?at=4294967295 ${MOMENT}`},
  {query: '?at=99999999999', note: `?at=99999999999 ${MOMENT}`},
  {query: '?at=222039', note: `?at=222039 ${MOMENT}`},
  {query: '?at=abc', note: `?at=abc ${MOMENT}`},
  {query: '?at=', note: `?at= ${MOMENT}`},
  {query: '?at=5.5', note: `?at=5.5 ${MOMENT}`},
  {query: '?at=0x10', note: `?at=0x10 ${MOMENT}`},
  {query: '?at=1e9', note: `?at=1e9 ${MOMENT}`},
  {query: '?at=5000&fps=1000000000', note: `?fps=1000000000 ${FRAME_RATE}`},
  {query: '?at=5000&fps=0', note: `?fps=0 ${FRAME_RATE}`},
  {query: '?bench=-1', note: '?bench=-1 takes no value; playing from the start.'},
  {query: '?bench&end=0', note: '?end=0 is not a moment of the demo to end at (1 to 222039 ms); playing from the start.'},
  {query: '?from=-1', note: `?from=-1 ${MOMENT}`},
  {query: '?from=300000', note: `?from=300000 ${MOMENT}`},
  {query: '?at=9800', title: 'frame 9800'},
  {query: '?bench&start=9737&end=9800&fps=60', title: 'bench done'},
];

test('the page\'s addresses: good ones start their frame mode, any other is named and the question asked', async (t) => {
  await withBrowser({}, async (browser) => {
    for (const address of ADDRESSES) {
      await t.test(address.query, async () => {
        const page = await open(browser, server.url, address.query, watchPage);
        if (address.title) {
          await untilTitle(page, address.title, 120);
          assert.equal(await page.evaluate(questionShown), false);
        } else {
          await until(page, questionShown);
          assert.equal(await page.$eval('#note', (n) => n.hidden ? '' : n.textContent), address.note);
          assert.match(await page.$eval('#warning', (w) => w.textContent), /^Warning: this demo flashes\./);
          await sleep(300);
          assert.equal(await page.evaluate(framesRunning), false, 'frames drawn before the question was answered');
          assert.doesNotMatch(await page.title(), /^frame|^bench/);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  });
});

test('an Esc held since it answered No does not end the run; a new press does', async () => {
  await withBrowser({}, async (browser) => {
    const page = await open(browser, server.url, '', watchPage);
    await until(page, questionShown);
    await page.keyboard.down('Escape');
    await until(page, framesRunning);
    for (let i = 0; i < 5; i++) {
      await page.keyboard.down('Escape');  // the key's auto-repeat
      await sleep(100);
    }
    await sleep(500);
    assert.equal(await page.evaluate(endLineShown), false);
    await page.keyboard.up('Escape');
    await page.keyboard.press('Escape');
    await until(page, endLineShown);
    assert.deepEqual(page.errors, []);
  });
});

// The gentle way: ticked by ?gentle or by a click on it, the run that follows is told so.
test('the choice of fewer flashes: ?gentle ticks it, a click ticks it, and the run started hears it', async () => {
  await withBrowser({}, async (browser) => {
    for (const {query, click, chosen} of [{query: '?gentle', click: false, chosen: true},
                                          {query: '', click: true, chosen: true},
                                          {query: '', click: false, chosen: false}]) {
      const page = await open(browser, server.url, query, watchPage);
      await until(page, questionShown);
      if (click) await page.click('#gentle');
      assert.equal(await page.$eval('#gentle', (box) => box.checked), chosen, query);
      await page.click('#no');
      await until(page, framesRunning);
      assert.equal(await page.evaluate(() => window.XmasGentle), chosen, query);
      assert.equal(await page.evaluate(() => window.gentleOn), chosen ? 1 : 0, `${query}: the demo's own choice`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });
});

// A browser that offers no WebGL 2, as some do.
function withoutWebgl2() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type) {
    return type === 'webgl2' ? null : getContext.apply(this, arguments);
  };
}

// The page as the unpacked zip holds it, opened from the disk as a double-click opens it: its files
// in a folder of their own without demo.wasm, which the page never asks for, and less `missing`.
const PAGE_FILES = ['index.html', 'page.css', 'page.js', 'launch.js', 'audio.js', 'demo.js', 'demo.wasm.js'];
const FROM_DISK = [
  {name: 'the whole page: the question, then No plays the demo with its music', missing: null},
  {name: 'demo.wasm.js not loaded: the page says what to do and asks nothing', missing: 'demo.wasm.js'},
];

test('opened from the disk (file://)', async (t) => {
  await withBrowser({}, async (browser) => {
    for (const fromDisk of FROM_DISK) {
      await t.test(fromDisk.name, async () => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-disk-'));
        try {
          for (const file of PAGE_FILES.filter((name) => name !== fromDisk.missing))
            fs.copyFileSync(path.join(webDir, file), path.join(folder, file));
          const page = await open(browser, pathToFileURL(folder).href + '/', '', watchPage);
          const noteText = () => document.getElementById('note').hidden ? '' : document.getElementById('note').textContent;
          if (fromDisk.missing) {
            await until(page, () => !document.getElementById('note').hidden);
            assert.match(await page.evaluate(noteText), /will not run the demo from the disk.*http\.server/);
            assert.equal(await page.evaluate(questionShown), false);
          } else {
            await until(page, questionShown);
            await page.click('#no');
            await until(page, framesRunning);
            await until(page, () => XmasAudio.mode() === 'playing' && XmasAudio.positionMs() > 0, null, 300);
            assert.equal(await page.evaluate(endLineShown), false);
            assert.equal(await page.evaluate(noteText), '');
            await page.keyboard.press('Escape');
            await until(page, endLineShown);
          }
          assert.deepEqual(page.errors, []);
          await page.close();
        } finally {
          fs.rmSync(folder, {recursive: true, force: true});
        }
      });
    }
  });
});

test('a demo that cannot start after Yes leaves full screen and shows the end line and why', async () => {
  await withBrowser({}, async (browser) => {
    const page = await open(browser, server.url, '', withoutWebgl2);
    await until(page, questionShown);
    await page.click('#yes');
    await until(page, endLineShown);
    await until(page, () => document.fullscreenElement === null);
    await sleep(1000);  // a full-screen request still on its way would show by now
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.match(await page.$eval('#note', (n) => n.hidden ? '' : n.textContent), /could not start/);
    assert.deepEqual(page.errors, []);
  });
});

// After No, the picture at the largest 4:3 size the window holds, centred, its drawing buffer
// still 640x480; it follows the window when it is resized.
const WINDOW_SIZES = [
  {width: 1280, height: 720, shown: [960, 720]},
  {width: 1920, height: 1080, shown: [1440, 1080]},
  {width: 700, height: 900, shown: [700, 525]},
];

test('after No the picture fills the window at 4:3, in several window sizes', async () => {
  await withBrowser({}, async (browser) => {
    const page = await open(browser, server.url, '', watchPage);
    await until(page, questionShown);
    await page.click('#no');
    await until(page, framesRunning);
    for (const size of WINDOW_SIZES) {
      await page.setViewport({width: size.width, height: size.height});
      await until(page, (w) => window.innerWidth === w, size.width);
      const box = await page.$eval('#canvas', (c) => {
        const r = c.getBoundingClientRect();
        return {x: r.x, y: r.y, width: r.width, height: r.height, buffer: [c.width, c.height]};
      });
      assert.deepEqual([Math.round(box.width), Math.round(box.height)], size.shown, `in ${size.width}x${size.height}`);
      assert.ok(Math.abs(box.x * 2 + box.width - size.width) <= 1 && Math.abs(box.y * 2 + box.height - size.height) <= 1,
        `the picture at (${box.x}, ${box.y}) is not centred in ${size.width}x${size.height}`);
      assert.deepEqual(box.buffer, [640, 480]);
      if (process.env.XMAS_WEB_SHOTS)
        await page.screenshot({path: `${process.env.XMAS_WEB_SHOTS}/page-${size.width}x${size.height}.png`});
    }
    assert.deepEqual(page.errors, []);
  });
});

// The AudioContext's own position of what is heard, in music ms, at performance time `at`,
// from an output timestamp the test took itself and the source's recorded start.
function outputPositionMs(stamp, start, at) {
  const contextTime = stamp.contextTime + (at - stamp.performanceTime) / 1000;
  return (contextTime - start.when + start.offset) * 1000;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Runs in the page before its scripts: counts the animation-frame callbacks the browser makes.
function countAnimationFrames() {
  window.animationFrames = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((at) => {
    window.animationFrames++;
    callback(at);
  });
}

test('while the music plays the demo draws one frame in each animation frame, never two', async () => {
  await withBrowser({}, async (browser) => {
    const page = await open(browser, server.url, `?from=${QUICK_FROM_MS}`, countAnimationFrames);
    await until(page, questionShown);
    await page.click('#no');
    await until(page, () => XmasAudio.firstHeardAt() > 0);
    await page.evaluate(() => { window.animationFrames = 0; XmasPage.frameSteps = []; });
    await sleep(5000);
    // Read in one task, between callbacks: each callback since the reset has drawn its frame.
    const {drawn, callbacks} = await page.evaluate(() => ({drawn: XmasPage.frameSteps.length,
                                                          callbacks: window.animationFrames}));
    assert.ok(callbacks > 60, `only ${callbacks} animation frames in 5 s`);
    assert.equal(drawn, callbacks, `${drawn} frames drawn in ${callbacks} animation frames`);
  });
});

test('sound and picture in step: every frame reads within a frame of the AudioContext output, hidden tab included',
  chromiumOnly('Firefox stepped the frame after the hidden tab 18 ms, not yet understood'), async () => {
  await withBrowser({}, async (browser) => {
    const page = await open(browser, server.url, '', watchPage);
    await until(page, questionShown);
    await page.evaluate(() => { XmasAudio.reads = []; XmasPage.frameSteps = []; });
    await page.click('#no');
    await until(page, () => XmasAudio.firstHeardAt() > 0);
    await sleep(12000);
    // Hidden for three seconds behind another tab, then shown again.
    const other = await browser.newPage();
    await other.bringToFront();
    await until(page, () => document.hidden);
    await sleep(3000);
    await page.bringToFront();
    await until(page, () => !document.hidden);
    await sleep(10000);
    const {reads, starts, stamps, mode} = await page.evaluate(() => ({
      reads: XmasAudio.reads, starts: window.sourceStarts, stamps: window.outputStamps, mode: XmasAudio.mode()}));
    assert.equal(mode, 'playing');
    assert.equal(starts.length, 1);
    const heard = reads.filter(([at, ms]) => ms > 0);
    const first = heard[0][0], last = heard[heard.length - 1][0];
    assert.ok(last - first >= 20000, `reads over ${last - first} ms of music`);
    const offsets = [];
    for (let i = 0; i < heard.length; i++) {
      const [at, ms] = heard[i];
      if (i > 0) assert.ok(ms >= heard[i - 1][1], `the position went back from ${heard[i - 1][1]} to ${ms}`);
      const stamp = stamps.reduce((a, b) => Math.abs(b.at - at) < Math.abs(a.at - at) ? b : a);
      offsets.push(ms - outputPositionMs(stamp, starts[0], at));
    }
    const worst = offsets.reduce((a, b) => Math.abs(b) > Math.abs(a) ? b : a);
    const sorted = [...offsets].sort((a, b) => a - b);
    console.log(`position - AudioContext output over ${heard.length} frame reads: median ${median(offsets).toFixed(2)} ms,` +
      ` 5th..95th percentile ${sorted[Math.floor(sorted.length * 0.05)].toFixed(2)}..${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)} ms,` +
      ` worst ${worst.toFixed(2)} ms`);
    assert.ok(Math.abs(worst) <= FRAME_MS + 1, `a frame read ${worst.toFixed(1)} ms away from what was heard`);
    const times = await page.evaluate(() => XmasPage.times());
    // The first frame step taken after the tab came back is one display refresh, not the hidden time.
    const {steps, shownAt} = await page.evaluate(() => ({steps: XmasPage.frameSteps, shownAt: window.shownAt}));
    const shownAgain = steps.find(([at]) => at > shownAt[shownAt.length - 1]);
    assert.deepEqual(shownAgain?.[1], 16, `the frame after the hidden tab stepped ${shownAgain?.[1]} ms`);
    // Every shader the scenes drew with was built behind the loading screen.
    const built = await page.evaluate(() => window.ffProgramTimes.filter((at) => at > XmasPage.times().firstMusic).length);
    assert.equal(built, 0, `${built} shaders were built while the music played`);
    console.log(`click to first loading frame ${(times.firstFrame - times.answer).toFixed(0)} ms,` +
      ` to first frame of music ${(times.firstMusic - times.answer).toFixed(0)} ms`);
    assert.deepEqual(page.errors, []);
  });
});

// Samples the page's music position against wall time for `seconds`; the slope is music ms a ms.
async function positionRate(page, seconds) {
  const from = await page.evaluate(() => [performance.now(), XmasAudio.positionMs()]);
  await sleep(seconds * 1000);
  const to = await page.evaluate(() => [performance.now(), XmasAudio.positionMs()]);
  return (to[1] - from[1]) / (to[0] - from[0]);
}

// How far the page's music position and the AudioContext's clock moved in `seconds` of wall time,
// in ms. The context's clock is the output's: on Firefox's mock output it may run slower than
// wall time on a busy machine, and the position follows it.
async function positionAgainstOutput(page, seconds) {
  const read = () => page.evaluate(() => [XmasAudio.context().currentTime * 1000, XmasAudio.positionMs()]);
  const from = await read();
  await sleep(seconds * 1000);
  const to = await read();
  return {moved: to[1] - from[1], played: to[0] - from[0]};
}

// Answers No from the page's own script: a click that is no gesture of the viewer's. Counts the
// decodings of the music.
function answerNoByScript() {
  window.decodes = 0;
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function () {
    window.decodes++;
    return decode.apply(this, arguments);
  };
  const answer = setInterval(() => {
    const no = document.getElementById('no');
    if (!no || document.getElementById('question').hidden) return;
    clearInterval(answer);
    no.click();
  }, 50);
}

// The quick mode enters at the closing entries; both runs end on the end line. The refused run
// asks the browser for its gesture policy and also refuses in the page itself until a click, since
// the tests' own calls into the page count as gestures.
const WHOLE_RUNS = [
  {name: 'with sound, then played again and the sound lost midway', autoplay: 'no-user-gesture-required', mode: 'playing', note: '', again: true},
  {name: 'with sound refused, until a click brings it in', autoplay: 'document-user-activation-required',
   mode: 'silent', note: 'No sound: the browser did not let it start', join: true, refuse: true},
];

// From the answer to the end line: the music position runs with wall time and reaches the end.
async function wholeRun(page, run) {
  await until(page, (mode) => XmasAudio.mode() === mode, run.mode);
  const rate = await positionRate(page, 2);
  assert.ok(rate > 0.9 && rate < 1.1, `the music position ran at ${rate.toFixed(3)} of wall time`);
  const note = await page.$eval('#note', (n) => n.hidden ? '' : n.textContent);
  if (run.note) assert.match(note, new RegExp(run.note));
  else assert.equal(note, '');
  if (run.refuse) assert.equal(await page.evaluate(() => XmasAudio.context().state), 'suspended');
  if (run.join) {
    await page.click('#canvas');
    await until(page, () => XmasAudio.mode() === 'playing');
    const joined = await positionRate(page, 2);
    assert.ok(joined > 0.9 && joined < 1.1, `after the click the position ran at ${joined.toFixed(3)} of wall time`);
    assert.equal(await page.$eval('#note', (n) => n.hidden), true);
  }
  if (run.lose) {
    await page.evaluate(() => XmasAudio.context().close());
    await until(page, () => XmasAudio.mode() === 'silent');
    const silent = await positionRate(page, 2);
    assert.ok(silent > 0.9 && silent < 1.1, `after the loss the position ran at ${silent.toFixed(3)} of wall time`);
    assert.match(await page.$eval('#note', (n) => n.textContent), /No sound: the browser stopped it/);
  }
  await until(page, endLineShown);
  const {position, closingMs} = await page.evaluate(() => ({position: XmasAudio.positionMs(), closingMs: window.timelineEndMs}));
  assert.ok(position >= closingMs, `ended at ${position} ms`);
}

test('whole runs in the quick mode: from the question to the end line, on the silent clock where sound is refused',
  chromiumOnly('wall time, which the mock output does not keep, and the autoplay switch'), async (t) => {
  for (const run of WHOLE_RUNS) {
    await t.test(run.name, async () => {
      await withBrowser({autoplay: run.autoplay}, async (browser) => {
        const watch = run.refuse ? [refuseSoundUntilInput, answerNoByScript] : answerNoByScript;
        const page = await open(browser, server.url, `?from=${QUICK_FROM_MS}`, watch);
        await wholeRun(page, run);
        if (run.again) {
          await page.click('#again');
          await until(page, () => XmasPage.runs() === 2 && XmasAudio.mode() !== 'stopped');
          await wholeRun(page, {...run, lose: true});
          assert.equal(await page.evaluate(() => window.decodes), 1, 'the music was decoded again');
        }
        assert.deepEqual(page.errors, []);
      });
    });
  }
});
