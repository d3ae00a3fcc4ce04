// browser.mjs -- the web tests' fixture: the built page served on 127.0.0.1 and a headless Chromium of their own
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ogg': 'audio/ogg',
};

// The folder `make web` fills; XMAS_WEB_DIR names another.
export const webDir = process.env.XMAS_WEB_DIR || path.resolve(import.meta.dirname, '../../build-web');

// Serves `dir` as a static host would, on a free port of 127.0.0.1; resolves to {url, close}.
export function serve(dir = webDir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Chromium as the page's viewer: WebGL 2 through SwiftShader, sound allowed without a gesture
// unless `autoplay` names another policy, in a profile folder of its own. It reaches no sound
// server of the machine's and starts none: its Web Audio renders muted, to no device.
export async function launch({autoplay = 'no-user-gesture-required'} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-web-'));
  fs.writeFileSync(path.join(profile, 'pulse-client.conf'), 'autospawn = no\n');
  const env = {...process.env, XDG_RUNTIME_DIR: profile, PULSE_CLIENTCONFIG: path.join(profile, 'pulse-client.conf'),
               PULSE_SERVER: `unix:${path.join(profile, 'no-sound-server')}`};
  const browser = await puppeteer.launch({
    executablePath: process.env.XMAS_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    protocolTimeout: 900000,  // a wait in the page is one protocol call: the long run's lasts minutes
    userDataDir: profile,
    env,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           `--autoplay-policy=${autoplay}`, '--window-size=800,600', '--mute-audio'],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Opens the page at `query` in a 800x600 tab; `watch` runs in the page before its own scripts.
export async function open(browser, url, query = '', watch = null) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  if (watch) await page.evaluateOnNewDocument(watch);
  await page.goto(url + 'index.html' + query);
  page.errors = errors;
  return page;
}

// Waits until `predicate` holds in the page; a limit only catches a hang.
export function until(page, predicate, arg, seconds = 120) {
  return page.waitForFunction(predicate, {timeout: seconds * 1000, polling: 50}, arg);
}

export function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
