// serve.test.mjs -- the web tests' file server answers byte ranges, as a <video> that seeks asks for them
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const {serve, byteRange} = createRequire(import.meta.url)('./browser.js');

test('a Range header names the bytes of a 100-byte file', () => {
  const cases = [
    [undefined, null], ['', null], ['items=0-9', null], ['bytes=-', null],
    ['bytes=0-1,5-6', null],  // more than one range: the whole file, as HTTP allows
    ['bytes=0-9', {first: 0, last: 9}], ['bytes=90-', {first: 90, last: 99}], ['bytes=-10', {first: 90, last: 99}],
    ['bytes=95-200', {first: 95, last: 99}], ['bytes=-500', {first: 0, last: 99}], ['bytes=99-99', {first: 99, last: 99}],
    ['bytes=100-', {bad: true}], ['bytes=5-2', {bad: true}], ['bytes=-0', {bad: true}],
  ];
  for (const [header, wanted] of cases) assert.deepEqual(byteRange(header, 100), wanted, `Range: ${header}`);
});

test('the server answers the whole file, a part of it, or 416 for a range outside it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-serve-'));
  const bytes = Buffer.from(Array.from({length: 256}, (_, i) => i));
  fs.writeFileSync(path.join(dir, 'clip.webm'), bytes);
  const server = await serve(dir);
  try {
    const cases = [
      {range: null, status: 200, body: bytes, length: '256'},
      {range: 'bytes=10-19', status: 206, body: bytes.subarray(10, 20), length: '10', contentRange: 'bytes 10-19/256'},
      {range: 'bytes=250-', status: 206, body: bytes.subarray(250), length: '6', contentRange: 'bytes 250-255/256'},
      {range: 'bytes=300-400', status: 416, body: Buffer.alloc(0), contentRange: 'bytes */256'},
    ];
    for (const c of cases) {
      const response = await fetch(server.url + 'clip.webm', {headers: c.range ? {Range: c.range} : {}});
      const body = Buffer.from(await response.arrayBuffer());
      assert.equal(response.status, c.status, `${c.range}`);
      assert.deepEqual(body, c.body, `${c.range}`);
      assert.equal(response.headers.get('accept-ranges'), 'bytes');
      assert.equal(response.headers.get('content-type'), 'video/webm');
      if (c.length) assert.equal(response.headers.get('content-length'), c.length, `${c.range}`);
      if (c.contentRange) assert.equal(response.headers.get('content-range'), c.contentRange, `${c.range}`);
    }
    assert.equal((await fetch(server.url + 'missing.webm')).status, 404);
  } finally {
    await server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
