// browser.js -- the web tests' fixture: the built page served on 127.0.0.1, and Chromium or Firefox of their own to view it
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.mp4': 'video/mp4', '.webm': 'video/webm', '.mkv': 'video/x-matroska', '.webp': 'image/webp',
};

// The folder `make web` fills; XMAS_WEB_DIR names another.
const webDir = process.env.XMAS_WEB_DIR || path.resolve(__dirname, '../../build-web');

// The browsers a test can run on; XMAS_BROWSER chooses the one a test runs on when it names none.
const BROWSERS = ['chromium', 'firefox'];
const defaultBrowser = process.env.XMAS_BROWSER || 'chromium';
// A start takes seconds; on a machine this busy Firefox's has taken over 30. The limit only
// catches a browser that never starts. XMAS_BROWSER_LOG=1 shows the browser's own output.
const LAUNCH_LIMIT_MS = 300000;
// A wait in a page is one protocol call, which may last this long; longer waits are sliced.
const PROTOCOL_LIMIT_MS = 900000;
const TITLE_SLICE_S = 600;

// The first and last byte a request's Range header asks of a file of `size` bytes: null when it
// asks for the whole file, {bad: true} when the range lies outside it. One range only, as a
// <video> asks when it seeks.
function byteRange(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header || '');
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let first = Number(match[1]), last = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (match[1] === '') first = Math.max(0, size - Number(match[2])), last = size - 1;
  return first <= last && first < size ? {first, last} : {bad: true};
}

// Answers with `file`, or the part of it the request's range asks for.
function sendFile(request, response, file) {
  const size = fs.statSync(file).size, range = byteRange(request.headers.range, size);
  const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Accept-Ranges': 'bytes'};
  if (range && range.bad) {
    response.writeHead(416, {...headers, 'Content-Range': `bytes */${size}`}).end();
  } else if (range) {
    response.writeHead(206, {...headers, 'Content-Range': `bytes ${range.first}-${range.last}/${size}`,
                             'Content-Length': range.last - range.first + 1});
    fs.createReadStream(file, {start: range.first, end: range.last}).pipe(response);
  } else {
    response.writeHead(200, {...headers, 'Content-Length': size});
    fs.createReadStream(file).pipe(response);
  }
}

// Serves `dir` as a static host would, byte ranges included, on a free port of 127.0.0.1;
// resolves to {url, close}, the url ending in '/'.
function serve(dir = webDir) {
  dir = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    sendFile(request, response, file);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// A profile folder that is also the browser's runtime folder: its sound client finds no server
// there and starts none.
function privateProfile() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-web-'));
  fs.writeFileSync(path.join(profile, 'pulse-client.conf'), 'autospawn = no\n');
  const env = {...process.env, XDG_RUNTIME_DIR: profile, PULSE_CLIENTCONFIG: path.join(profile, 'pulse-client.conf'),
               PULSE_SERVER: `unix:${path.join(profile, 'no-sound-server')}`};
  return {profile, env};
}

// Starts Xvfb on display `number`; resolves to the process once it accepts connections, or to
// null when the number is taken (its lock held by another server).
function xServerOn(number, screen) {
  const child = childProcess.spawn('Xvfb', [`:${number}`, '-displayfd', '3', '-noreset', '-nolisten', 'tcp',
                                            '-screen', '0', screen], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  return new Promise((resolve) => {
    let said = '';
    child.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolve(child);
    });
    child.on('exit', () => resolve(null));
    child.on('error', () => resolve(null));
  });
}

// An X server of our own, on the first free display from a number this process picks (never :0,
// which a desktop would take); resolves to {display, stop}.
async function privateXServer(screen = '1920x1080x24') {
  const first = 100 + (process.pid % 400) * 2;
  for (let number = first; number < first + 50; number++) {
    if (fs.existsSync(`/tmp/.X${number}-lock`) || fs.existsSync(`/tmp/.X11-unix/X${number}`)) continue;
    const child = await xServerOn(number, screen);
    if (!child) continue;
    const exited = new Promise((resolve) => child.on('exit', resolve));
    process.on('exit', () => child.kill('SIGKILL'));
    return {display: `:${number}`, stop: async () => { child.kill('SIGTERM'); await exited; }};
  }
  throw new Error(`no free X display from :${first}`);
}

// Chromium, headless: WebGL 2 through SwiftShader; its Web Audio renders muted, to no device.
async function launchChromium({autoplay}, profile, env) {
  const browser = await puppeteer.launch({
    executablePath: process.env.XMAS_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    protocolTimeout: PROTOCOL_LIMIT_MS,
    timeout: LAUNCH_LIMIT_MS,
    dumpio: Boolean(process.env.XMAS_BROWSER_LOG),
    userDataDir: profile,
    env,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           `--autoplay-policy=${autoplay}`, '--window-size=800,600', '--mute-audio'],
  });
  return {browser, stop: async () => {}};
}

// Firefox's preferences: WebGL on Mesa's software renderer, sound through a mock output that
// plays to nowhere on a clock of its own, and autoplay allowed or blocked as asked (blocked, the
// page answered by a script never fell back to its silent clock). Canvas read-backs are left exact.
function firefoxPrefs(autoplay) {
  const gesture = autoplay !== 'no-user-gesture-required';
  return {
    'webgl.force-enabled': true,
    'media.cubeb.force_mock_context': true,
    'media.autoplay.default': gesture ? 1 : 0,
    'media.autoplay.block-webaudio': gesture,
    'media.autoplay.blocking_policy': gesture ? 2 : 0,
    'privacy.fingerprintingProtection': false,
    'privacy.resistFingerprinting': false,
    'full-screen-api.warning.timeout': 0,
    'full-screen-api.transition-duration.enter': '0 0',
    'full-screen-api.transition-duration.leave': '0 0',
    'browser.shell.checkDefaultBrowser': false,
  };
}

// Firefox, headed (its headless mode has no WebGL) on an X server of its own, over WebDriver BiDi.
async function launchFirefox({autoplay}, profile, env) {
  const x = await privateXServer();
  delete env.WAYLAND_DISPLAY;
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.XMAS_FIREFOX || '/usr/bin/firefox-esr',
      headless: false,
      protocolTimeout: PROTOCOL_LIMIT_MS,
      timeout: LAUNCH_LIMIT_MS,
      dumpio: Boolean(process.env.XMAS_BROWSER_LOG),
      userDataDir: profile,
      env: {...env, DISPLAY: x.display, MOZ_ENABLE_WAYLAND: '0', MOZ_CRASHREPORTER_DISABLE: '1'},
      extraPrefsFirefox: firefoxPrefs(autoplay),
      args: ['--width=800', '--height=600'],
    });
    return {browser, stop: x.stop};
  } catch (error) {
    await x.stop();
    throw error;
  }
}

// The browser `name` ('chromium' or 'firefox') as the page's viewer, in a profile folder of its
// own, sound allowed without a gesture unless `autoplay` names Chromium's stricter policy. It
// reaches no sound server of the machine's and starts none. Resolves to {browser, name, close}.
async function launch({browser: name = defaultBrowser, autoplay = 'no-user-gesture-required'} = {}) {
  if (!BROWSERS.includes(name)) throw new Error(`no browser called ${name}: ${BROWSERS.join(' or ')}`);
  const {profile, env} = privateProfile();
  let launched;
  try {
    launched = await (name === 'firefox' ? launchFirefox : launchChromium)({autoplay}, profile, env);
  } catch (error) {
    fs.rmSync(profile, {recursive: true, force: true});
    throw error;
  }
  const close = async () => {
    await launched.browser.close();
    await launched.stop();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser: launched.browser, name, close};
}

// Runs in the page before its scripts: every AudioContext stays suspended until the viewer's own
// click or key (a trusted input event), whatever the browser's policy lets through. The policy
// alone cannot be relied on: each call the tests make into the page (an evaluate, a wait) counts
// as a gesture in Chromium, and one that lands while the page waits lets a refused start go on.
function refuseSoundUntilInput() {
  let input = false;
  for (const type of ['pointerdown', 'mousedown', 'keydown', 'touchstart'])
    window.addEventListener(type, (event) => { if (event.isTrusted) input = true; }, true);
  const Context = window.AudioContext;
  class RefusedContext extends Context {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    // As a browser that refuses: the promise waits, and the context stays suspended.
    resume() { return input ? super.resume() : new Promise(() => {}); }
  }
  window.AudioContext = RefusedContext;
  window.webkitAudioContext = RefusedContext;
}

// A new 800x600 tab; `watch` (a function or a list of them) runs in each page it loads before the
// page's own scripts. The pages' uncaught errors gather in `page.errors`, their console lines in
// `page.lines`.
async function tab(browser, watch = null) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  page.errors = [];
  page.lines = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => page.lines.push(message.text()));
  for (const script of [].concat(watch ?? [])) await page.evaluateOnNewDocument(script);
  return page;
}

// A new tab (see `tab`) at `url` + `file` + `query`.
async function open(browser, url, query = '', watch = null, file = 'index.html') {
  const page = await tab(browser, watch);
  await page.goto(url + file + query);
  return page;
}

// Waits until `predicate` holds in the page; a limit only catches a hang.
function until(page, predicate, arg, seconds = 120) {
  return page.waitForFunction(predicate, {timeout: seconds * 1000, polling: 50}, arg);
}

// Waits until the page's title is `title`; a title starting with "failed" throws at once. A wait
// is one protocol call, so a long one is taken in slices shorter than the protocol's limit.
async function untilTitle(page, title, seconds) {
  const settled = (wanted) => document.title === wanted || document.title.startsWith('failed');
  for (let left = seconds; ; left -= TITLE_SLICE_S) {
    try {
      await until(page, settled, title, Math.min(left, TITLE_SLICE_S));
      break;
    } catch (error) {
      if (error.name !== 'TimeoutError' || left <= TITLE_SLICE_S)
        throw new Error(`${page.url()}: title still "${await page.title()}" after ${seconds} s (${error.message})`);
    }
  }
  const now = await page.title();
  if (now !== title) throw new Error(`${page.url()}: ${now}`);
}

// The canvas's pixels as RGB, top row first.
async function canvasRgb(page, selector = '#canvas') {
  const data = await page.$eval(selector, (canvas) => canvas.toDataURL('image/png'));
  return require('./png').decode(Buffer.from(data.slice(data.indexOf(',') + 1), 'base64'));
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

module.exports = {webDir, BROWSERS, serve, byteRange, launch, refuseSoundUntilInput, tab, open, until, untilTitle, canvasRgb, sleep};
