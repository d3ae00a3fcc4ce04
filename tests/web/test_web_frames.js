// test_web_frames.js -- the browser build draws each entry's frames, at the contact sheet's moment and later, as the capture program does
// usage: node test_web_frames.js BUILD_WEB_DIR CAPTURE_EXE OUT_DIR [ENTRY,...|all] [chromium|firefox]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {serve, launch, tab, untilTitle, canvasRgb} = require('./browser');
const {compareFrames, differenceImage} = require('./compare');
const png = require('./png');

// The timeline as the capture program states it: each entry's start and the milliseconds into it
// of its contact-sheet frame, and the closing entry's start, where the last entry ends.
function readTimeline(capture) {
  const lines = childProcess.execFileSync(capture, ['--timeline'], {encoding: 'utf8'}).trim().split('\n');
  const fields = lines.map((line) => line.split(' '));
  return {
    sheetFrames: fields.filter((f) => f[2] !== 'closing').map((f) => [Number(f[1]), Number(f[2])]),
    closingMs: Number(fields.find((f) => f[2] === 'closing')[1]),
  };
}
let SHEET_FRAMES, CLOSING_MS;
const MEAN_LIMIT = 1.5;          // levels, over every channel of every pixel
// Entries held to a bound of their own, and why.
const ENTRY_LIMITS = {
  // The shell never clears its colour buffer and darkens each frame by blending: SwiftShader
  // rounds those blends a little differently from Mesa, and the difference piles up in the
  // entry's brightest channel (tests/ff's darkening case shows it alone). It came to 1.55 levels
  // 2 s into the entry (4.4 in green), 0.13 and 0.87 at the two moments checked here.
  1: 2.5,
  // The pink shell, the same darkening over a brighter room: 2.22 levels at its sheet frame
  // (every channel near 2, none where the picture is white), 1.31 at two thirds. Firefox, which
  // draws with Mesa, matches the capture program there to 0.0002.
  6: 2.5,
};

// Firefox draws with Mesa's llvmpipe, as the capture program does: there the shell's and the
// cities' entries came to 0.0002 levels or less, so they are held to a hair, and a fault of the
// layer's shows that SwiftShader's rounding would hide. The particles and the orbiting gift part
// from Mesa's native drawing by 0.1 to 0.5 levels even there, evenly in every channel, and keep
// the common bound.
const FIREFOX_EXACT_ENTRIES = [1, 3, 6, 8, 10, 13];
const FIREFOX_EXACT_LIMIT = 0.1;

function entryLimit(entry, browserName) {
  if (browserName === 'firefox') return FIREFOX_EXACT_ENTRIES.includes(entry) ? FIREFOX_EXACT_LIMIT : MEAN_LIMIT;
  return ENTRY_LIMITS[entry] ?? MEAN_LIMIT;
}

// The two moments of an entry: its contact-sheet frame and two thirds of the way through it.
function entryMoments(entry) {
  const [start, offset] = SHEET_FRAMES[entry];
  const end = entry + 1 < SHEET_FRAMES.length ? SHEET_FRAMES[entry + 1][0] : CLOSING_MS;
  return [start + offset, start + Math.round((end - start) * 2 / 3)];
}
const PAGE_LIMIT_S = Number(process.env.XMAS_PAGE_LIMIT_MS || 30 * 60000) / 1000;  // only catches a hung page: the longest entry takes minutes

// The capture program's frame at `atMs`, entered at `startMs`, as RGB top row first.
function nativeFrame(capture, startMs, atMs, dir) {
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(capture, ['--start', String(startMs), '--at', String(atMs), '--png', dir],
                                     {stdio: ['ignore', 'ignore', 'inherit']});
    const stop = () => child.kill('SIGKILL');
    process.on('exit', stop);
    child.on('exit', (code) => {
      process.removeListener('exit', stop);
      const files = fs.readdirSync(dir).filter((name) => name.endsWith('.png'));
      if (code !== 0 || files.length !== 1) reject(new Error(`capture exited ${code} with ${files.length} frames`));
      else resolve(png.decode(fs.readFileSync(path.join(dir, files[0]))));
    });
  });
}

async function browserFrame(page, url, atMs) {
  await page.goto(`${url}index.html?at=${atMs}`);
  await untilTitle(page, `frame ${atMs}`, PAGE_LIMIT_S);
  return {frame: await canvasRgb(page), entryStart: await page.evaluate(() => window.entryStartMs)};
}

// 1 when the entry's two frames at `at` match; both and their difference are kept in `out`.
async function checkEntry(entry, at, page, url, capture, out, limit) {
  const start = SHEET_FRAMES[entry][0];
  const began = Date.now();
  const [native, web] = await Promise.all([nativeFrame(capture, start, at, path.join(out, `native-${entry}`)),
                                           browserFrame(page, url, at)]);
  const result = compareFrames(web.frame, native);
  const name = `entry-${entry}-at-${at}`;
  fs.writeFileSync(path.join(out, `${name}-web.png`), png.encode(web.frame));
  fs.writeFileSync(path.join(out, `${name}-native.png`), png.encode(native));
  fs.writeFileSync(path.join(out, `${name}-difference.png`), png.encode(differenceImage(web.frame, native)));
  const ok = result.mean <= limit && web.entryStart === start;
  console.log(`${ok ? 'ok  ' : 'FAIL'} entry ${entry} at ${at} ms: mean difference ${result.mean.toFixed(4)} ` +
              `(bound ${limit}; red ${result.channels[0].toFixed(2)}, green ${result.channels[1].toFixed(2)}, ` +
              `blue ${result.channels[2].toFixed(2)}), ` +
              `worst ${result.worst.mean.toFixed(1)} in the 32x32 region at (${result.worst.x}, ${result.worst.y}), ` +
              `entered at ${web.entryStart} ms, ${((Date.now() - began) / 1000).toFixed(1)} s`);
  return ok;
}

async function main() {
  const [buildWeb, capture, out, which = 'all', browserName = 'chromium'] = process.argv.slice(2);
  ({sheetFrames: SHEET_FRAMES, closingMs: CLOSING_MS} = readTimeline(capture));
  const entries = which === 'all' ? SHEET_FRAMES.map((_, i) => i) : which.split(',').map(Number);
  fs.mkdirSync(out, {recursive: true});
  const server = await serve(buildWeb);
  let viewer, page, passed = 0, failed = 0;
  try {
    viewer = await launch({browser: browserName});
    page = await tab(viewer.browser);
    for (const entry of entries)
      for (const at of entryMoments(entry)) {
        if (await checkEntry(entry, at, page, server.url, capture, out, entryLimit(entry, browserName))) passed++;
        else failed++;
      }
  } catch (error) {
    console.log(`FAIL ${error.message}`);
    failed++;
  } finally {
    if (page && page.lines.length + page.errors.length) console.log([...page.lines, ...page.errors].slice(0, 20).join('\n'));
    if (viewer) await viewer.close();
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
