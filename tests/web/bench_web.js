// bench_web.js -- each entry's frame time in the browser (SwiftShader) beside the capture program's (Mesa) in one run
// usage: node bench_web.js BUILD_WEB_DIR CAPTURE_EXE [FPS]; needs a display for the capture program
'use strict';
const childProcess = require('child_process');
const {serve, launch, open, untilTitle} = require('./browser');

const PAGE_LIMIT_S = 3 * 3600;  // only catches a hung page

// {entry: median ms} from the capture program's --bench report.
function nativeBench(capture, fps) {
  const report = childProcess.execFileSync(capture, ['--bench', '--fps', String(fps)], {encoding: 'utf8'});
  const medians = {};
  for (const line of report.split('\n')) {
    const m = line.match(/^entry (\d+) start_ms \d+ frames \d+ median_ms ([\d.]+)/);
    if (m) medians[m[1]] = Number(m[2]);
  }
  return medians;
}

async function webBench(buildWeb, fps) {
  const server = await serve(buildWeb);
  const viewer = await launch({browser: 'chromium'});
  try {
    const page = await open(viewer.browser, server.url, `?bench&fps=${fps}`);
    await untilTitle(page, 'bench done', PAGE_LIMIT_S);
    return await page.evaluate(() => window.benchResult);
  } finally {
    await viewer.close();
    await server.close();
  }
}

async function main() {
  const [buildWeb, capture, fps = '10'] = process.argv.slice(2);
  const web = await webBench(buildWeb, fps);
  const native = nativeBench(capture, fps);
  console.log('entry  frames  browser median ms  browser mean ms  layer+scene CPU ms  native median ms');
  for (const row of web)
    console.log(`${String(row.entry).padStart(5)}  ${String(row.frames).padStart(6)}  ${row.medianMs.toFixed(1).padStart(17)}` +
                `  ${row.ms.toFixed(1).padStart(15)}  ${row.layerMs.toFixed(2).padStart(18)}  ` +
                `${(native[row.entry] !== undefined ? native[row.entry].toFixed(1) : '-').padStart(16)}`);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
