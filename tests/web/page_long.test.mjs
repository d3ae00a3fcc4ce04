// page_long.test.mjs -- the whole demo in the page on the silent clock, from the question to the end line
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {serve, launch, refuseSoundUntilInput, open, until} from './browser.js';


let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

// Answers No from the page's own script, which is no gesture of a viewer: the sound is refused
// (by the browser's policy and, since the test's own calls into the page count as gestures, by
// the page's AudioContext held suspended until a click).
function answerNoByScript() {
  const answer = setInterval(() => {
    if (document.getElementById('question')?.hidden !== false) return;
    clearInterval(answer);
    document.getElementById('no').click();
  }, 50);
}

test('the whole demo on the silent clock: every entry in time, then the end line', async () => {
  const chromium = await launch({autoplay: 'document-user-activation-required'});
  try {
    const page = await open(chromium.browser, server.url, '', [refuseSoundUntilInput, answerNoByScript]);
    await until(page, () => XmasAudio.mode() === 'silent', null, 300);
    assert.equal(await page.evaluate(() => XmasAudio.context().state), 'suspended');
    const started = await page.evaluate(() => performance.now() - XmasAudio.positionMs());
    await until(page, () => !document.getElementById('ended').hidden, null, 600);
    const {ended, position, closingMs} = await page.evaluate(() => ({ended: XmasPage.times().ended, position: XmasAudio.positionMs(), closingMs: window.timelineEndMs}));
    assert.ok(position >= closingMs, `ended at ${position} ms`);
    // The end comes when the silent clock reaches the closing entry: its wall time, give or take
    // the frame that sees it (a slow software-rendered frame included).
    const wall = ended - started;
    assert.ok(wall >= closingMs && wall < closingMs + 2000, `the run took ${wall.toFixed(0)} ms of wall time`);
    assert.match(await page.$eval('#note', (n) => n.textContent), /No sound/);
    assert.deepEqual(page.errors, []);
  } finally {
    await chromium.close();
  }
});
