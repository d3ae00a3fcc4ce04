// test_web_ff.js -- the browser's fixed-function layer draws each case as Mesa draws the same calls natively
// usage: node test_web_ff.js BUILD_WEB_DIR FF_CASES_EXE OUT_DIR [chromium|firefox]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {serve, launch, open, untilTitle, canvasRgb} = require('./browser');
const {compareFrames, differenceImage} = require('./compare');
const png = require('./png');

// Cells of 160x160, four to a row, top-left first, named as tests/ff/ff_cases.cpp names them.
const CASES = ['flat shading', 'smooth shading', 'alpha texture under modulate',
               'mipmaps, luminance under replace and modulate', 'colour material with one light, client arrays',
               'linear fog', 'attribute stacks', 'display list', 'depth, culling, colour mask, blending',
               'lines of widths 1 to 3 at several slopes', "GL_CLAMP's border under linear filtering and mipmaps",
               "the shell's darkening, 300 frames without a clear"];
const SIDE = 160, COLUMNS = 4;
const MEAN_LIMIT = 3;
// Cases whose faults are thin (a line a pixel too narrow, a faded edge) are held closer: drawn
// as WebGL draws them unaided, they part from Mesa by 3.8 and 3.3 levels.
const CASE_LIMITS = {'lines of widths 1 to 3 at several slopes': 1, "GL_CLAMP's border under linear filtering and mipmaps": 1};
// Firefox draws with the same Mesa as the native side, so there the darkening case has no
// renderer's rounding to allow for: any drift is the layer's own (SwiftShader's is 1.15 levels of
// green after the 300 frames, Firefox's none).
const FIREFOX_CASE_LIMITS = {"the shell's darkening, 300 frames without a clear": 0.1};
const PAGE_LIMIT_S = 120;  // only catches a hung page

function crop(image, x, y) {
  if (x + SIDE > image.width || y + SIDE > image.height) throw new Error(`no cell at (${x}, ${y}) in a ${image.width}x${image.height} frame`);
  const rgb = Buffer.alloc(SIDE * SIDE * 3);
  for (let row = 0; row < SIDE; row++)
    image.rgb.copy(rgb, row * SIDE * 3, ((y + row) * image.width + x) * 3, ((y + row) * image.width + x + SIDE) * 3);
  return {width: SIDE, height: SIDE, rgb};
}

// The image of the cells' background alone, so a case that draws nothing cannot pass.
function blank() { return {width: SIDE, height: SIDE, rgb: Buffer.alloc(SIDE * SIDE * 3)}; }

// The cases drawn through the layer in `browserName`, and the layer's own read-back of them.
async function drawInBrowser(buildWeb, browserName) {
  const server = await serve(buildWeb);
  const viewer = await launch({browser: browserName});
  let page;
  try {
    page = await open(viewer.browser, server.url, '', null, 'tests/ff_cases.html');
    await untilTitle(page, 'cases drawn', PAGE_LIMIT_S);
    const web = await canvasRgb(page);
    const readBack = await page.evaluate(() => {
      let text = '';
      for (let i = 0; i < window.ffReadBack.length; i += 8192)
        text += String.fromCharCode.apply(null, window.ffReadBack.subarray(i, i + 8192));
      return btoa(text);
    });
    return {web, readBack};
  } finally {
    if (page && page.lines.length + page.errors.length) console.log([...page.lines, ...page.errors].join('\n'));
    await viewer.close();
    await server.close();
  }
}

async function main() {
  const [buildWeb, casesExe, out, browserName = 'chromium'] = process.argv.slice(2);
  fs.mkdirSync(out, {recursive: true});
  const nativePath = path.join(out, 'ff-native.png');
  childProcess.execFileSync(casesExe, [nativePath], {stdio: 'inherit'});
  const native = png.decode(fs.readFileSync(nativePath));
  const {web, readBack} = await drawInBrowser(buildWeb, browserName);
  fs.writeFileSync(path.join(out, 'ff-web.png'), png.encode(web));
  fs.writeFileSync(path.join(out, 'ff-difference.png'), png.encode(differenceImage(web, native)));
  let passed = 0, failed = 0;
  // The layer's read-back (the bench waits on it) gives the canvas's pixels, bottom row first.
  const rows = Buffer.from(readBack, 'base64'), rowBytes = web.width * 3;
  let unequal = rows.length === web.rgb.length ? 0 : web.rgb.length;
  for (let y = 0; y < web.height && unequal === 0; y++)
    if (rows.compare(web.rgb, y * rowBytes, (y + 1) * rowBytes, (web.height - 1 - y) * rowBytes, (web.height - y) * rowBytes) !== 0)
      unequal++;
  console.log(`${unequal === 0 ? 'ok  ' : 'FAIL'} read-back: ${unequal === 0 ? 'the canvas' : 'not the canvas'}, ${rows.length} bytes`);
  if (unequal === 0) passed++;
  else failed++;
  CASES.forEach((name, i) => {
    const x = (i % COLUMNS) * SIDE, y = Math.floor(i / COLUMNS) * SIDE;
    const nativeCell = crop(native, x, y), result = compareFrames(crop(web, x, y), nativeCell);
    const drawn = compareFrames(nativeCell, blank()).mean > 5;
    const limits = browserName === 'firefox' ? {...CASE_LIMITS, ...FIREFOX_CASE_LIMITS} : CASE_LIMITS;
    const ok = result.mean <= (limits[name] ?? MEAN_LIMIT) && drawn;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}: mean difference ${result.mean.toFixed(2)} (red ` +
                `${result.channels[0].toFixed(2)}, green ${result.channels[1].toFixed(2)}, blue ${result.channels[2].toFixed(2)}), worst ` +
                `${result.worst.mean.toFixed(1)} in the region at (${x + result.worst.x}, ${y + result.worst.y})` +
                (drawn ? '' : ', but the reference cell is empty'));
    if (ok) passed++;
    else failed++;
  });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL ${error.message}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
