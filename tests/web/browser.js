// browser.js -- headless Chromium on SwiftShader, driven over its DevTools pipe, and a page server on 127.0.0.1
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.XMAS_CHROMIUM || '/usr/bin/chromium';

const CONTENT_TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                       '.png': 'image/png'};

// Serves the files of `root` on 127.0.0.1 at a free port; resolves to {server, url}.
function serve(root) {
  root = path.resolve(root);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: `http://127.0.0.1:${server.address().port}`})));
}

// A Chromium of our own with a private profile; messages go over fds 3 and 4, NUL-separated.
class Browser {
  constructor() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-chromium-'));
    this.child = childProcess.spawn(CHROMIUM, [
      '--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
      '--mute-audio', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', `--user-data-dir=${this.profile}`, 'about:blank',
    ], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    this.child.stderr.on('data', () => {});
    // A test stopped from outside takes its browser with it.
    process.on('exit', () => this.child.kill('SIGKILL'));
    for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
    this.nextId = 1;
    this.pending = new Map();
    this.events = [];
    this.waiters = [];
    this.buffer = '';
    this.exited = new Promise((resolve) => this.child.on('exit', resolve));
    this.child.stdio[4].on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer += chunk.toString('utf8');
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const {resolve, reject} = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method === 'Runtime.consoleAPICalled' || message.method === 'Runtime.exceptionThrown') {
        const p = message.params;
        const text = p.args ? p.args.map((a) => a.value).join(' ') : JSON.stringify(p.exceptionDetails);
        this.events.push(text);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }

  // A new tab of `width` x `height` CSS pixels; resolves to its session.
  async open(width = 800, height = 600) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId, targetId);
    await page.send('Runtime.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 5000))]);
    } catch (error) { /* it may be gone already */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }

  // Loads `url` and waits until the title is `title` or starts with "failed"; a generous limit
  // only catches a page that hangs.
  async load(url, title, limitMs) {
    await this.send('Page.navigate', {url});
    const started = Date.now();
    for (;;) {
      let now = '';
      try { now = await this.evaluate('document.title'); } catch (error) { /* between documents */ }
      if (now === title) return;
      if (now.startsWith('failed')) throw new Error(`${url}: ${now}`);
      if (Date.now() - started > limitMs) throw new Error(`${url}: title still "${now}" after ${limitMs} ms`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // The canvas's pixels as RGB, top row first.
  async canvasRgb(selector = '#canvas') {
    const data = await this.evaluate(`document.querySelector('${selector}').toDataURL('image/png')`);
    return require('./png').decode(Buffer.from(data.slice(data.indexOf(',') + 1), 'base64'));
  }

  async screenshot(file) {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  close() { return this.browser.send('Target.closeTarget', {targetId: this.targetId}); }
}

module.exports = {serve, Browser};
