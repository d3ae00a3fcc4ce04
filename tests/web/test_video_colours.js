// test_video_colours.js -- the capture program's videos show the colours of its PNG frames, decoded by ffmpeg and played in a browser's <video>
// usage: node test_video_colours.js CAPTURE_EXE OUT_DIR DECODER[,DECODER...] [SCALE[,SCALE...]]
//   DECODER: ffmpeg, chromium or firefox
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {serve, launch, tab} = require('./browser');
const png = require('./png');

// Moments whose pictures are mostly saturated colour, each the start of a short clip.
const MOMENTS = [
  {name: 'city', ms: 74792},
  {name: 'pink shell', ms: 116278},
  {name: 'red gift', ms: 147515},
];
const CONTAINERS = ['mp4', 'mkv', 'webm'];
const FPS = 25;
const CLIP_FRAMES = 5;
const COMPARED_FRAME = 2;  // the middle one: no encoder treats it as a first or last frame
const LIMIT = 1.5;         // levels: the mean signed difference a channel may have
// A compared pixel is saturated (its channels at least this far apart) in a flat patch (its
// eight neighbours within FLAT levels of it in every channel), so that the encoder's halved
// chroma resolution, which smears colour across edges, does not enter the figure.
const SATURATION = 64;
const FLAT = 6;
const LEAST_PIXELS = 1000;  // fewer saturated pixels than this and a moment proves nothing

const RUN_LIMIT_MS = 600000;  // only catches a capture or a decoding that hangs: each takes seconds

// The standard output of `program`; throws when it fails.
function run(program, args) {
  const result = childProcess.spawnSync(program, args, {stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28,
                                                        timeout: RUN_LIMIT_MS, killSignal: 'SIGKILL'});
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')}: exit ${result.status}\n${result.stderr}`);
  return result.stdout;
}

function clipRange(moment) {
  return ['--start', String(moment.ms), '--end', String(moment.ms + CLIP_FRAMES * 1000 / FPS), '--fps', String(FPS)];
}

// The capture program's PNG of the compared frame of each moment's clip.
function referenceFrames(capture, out) {
  const frames = {};
  for (const moment of MOMENTS) {
    const dir = path.join(out, `png-${moment.ms}`);
    fs.rmSync(dir, {recursive: true, force: true});
    run(capture, ['--png', dir, ...clipRange(moment)]);
    const at = moment.ms + COMPARED_FRAME * 1000 / FPS;
    frames[moment.ms] = png.decode(fs.readFileSync(path.join(dir, `${String(at).padStart(6, '0')}.png`)));
  }
  return frames;
}

// The indices of the saturated pixels in flat patches of `frame`.
function saturatedPixels(frame) {
  const {width, height, rgb} = frame, chosen = [];
  const flat = (at, other) => Math.abs(rgb[at] - rgb[other]) <= FLAT && Math.abs(rgb[at + 1] - rgb[other + 1]) <= FLAT &&
                              Math.abs(rgb[at + 2] - rgb[other + 2]) <= FLAT;
  for (let y = 1; y < height - 1; y++)
    for (let x = 1; x < width - 1; x++) {
      const at = (y * width + x) * 3;
      const spread = Math.max(rgb[at], rgb[at + 1], rgb[at + 2]) - Math.min(rgb[at], rgb[at + 1], rgb[at + 2]);
      if (spread < SATURATION) continue;
      let even = true;
      for (let dy = -1; dy <= 1 && even; dy++)
        for (let dx = -1; dx <= 1 && even; dx++) even = flat(at, ((y + dy) * width + x + dx) * 3);
      if (even) chosen.push(y * width + x);
    }
  return chosen;
}

// Where a decoder is known to part from the matrix: Firefox's own conversion (libyuv, whose
// factors are signed 8-bit numbers of 64ths) holds the factor of Cb in blue to 2.0 where
// BT.709's is 2.112, so its blue moves by 0.112 Cb: 3 levels darker on the city's blue, 1 level
// lighter on the reds. Its blue is held to the rendered frame moved by that much.
const BLUE_FACTORS = {firefox: 2.0};
const BT709_BLUE_FACTOR = 1.8556 * 255 / 224;

// The mean shift per channel that decoder `name`'s known rounding gives `pixels` of `reference`.
function expectedShift(name, reference, pixels) {
  if (!(name in BLUE_FACTORS)) return [0, 0, 0];
  let sum = 0;
  for (const pixel of pixels) {
    const [r, g, b] = reference.rgb.subarray(pixel * 3, pixel * 3 + 3);
    sum += (-0.114572 * r - 0.385428 * g + 0.5 * b) * 224 / 255;  // BT.709 Cb, limited range, less 128
  }
  return [0, 0, (BLUE_FACTORS[name] - BT709_BLUE_FACTOR) * sum / pixels.length];
}

// The mean of decoded minus rendered over `pixels`, per channel; `decoded` holds one RGB sample
// per rendered pixel.
function signedDifference(decoded, reference, pixels) {
  const sums = [0, 0, 0];
  for (const pixel of pixels)
    for (let c = 0; c < 3; c++) sums[c] += decoded[pixel * 3 + c] - reference.rgb[pixel * 3 + c];
  return sums.map((sum) => sum / pixels.length);
}

// `rgb` of a frame `scale` times the rendered size reduced to the centre pixel of each block.
function blockCentres(rgb, width, height, scale) {
  const out = Buffer.alloc(width * height * 3), bigWidth = width * scale, centre = scale >> 1;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const from = ((y * scale + centre) * bigWidth + x * scale + centre) * 3;
      rgb.copy(out, (y * width + x) * 3, from, from + 3);
    }
  return out;
}

// ffmpeg's decoding of the compared frame to RGB by the matrix and range the stream's tags
// name, rounded exactly: its default fast conversion darkens every channel by 1 to 1.7 levels
// whatever the matrix.
function ffmpegFrame(file, scale) {
  const convert = `select=eq(n\\,${COMPARED_FRAME}),scale=in_color_matrix=auto:in_range=auto:flags=accurate_rnd+full_chroma_int`;
  const rgb = run('ffmpeg', ['-v', 'error', '-i', file, '-vf', convert, '-frames:v', '1',
                             '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
  if (rgb.length !== 640 * scale * 480 * scale * 3) throw new Error(`${file}: ffmpeg gave ${rgb.length} bytes`);
  return blockCentres(rgb, 640, 480, scale);
}

// Runs in the page: loads `src` in a <video>, seeks to `seconds`, waits until the frame there is
// on show, draws it into a canvas and answers {rgb: the centre pixel of each `scale` x `scale`
// block as base64 RGB, shown: the frame's own time} or {failed: why}. 'seeked' alone does not
// promise the new frame: Chromium has drawn the frame before it then.
async function pageFrame(src, seconds, scale, limitMs) {
  const video = document.createElement('video');
  video.muted = true;
  video.preload = 'auto';
  document.body.appendChild(video);
  const presented = () => new Promise((resolve, reject) => {
    video.requestVideoFrameCallback((now, frame) => resolve(frame.mediaTime));
    setTimeout(() => reject(new Error(`no frame shown in ${limitMs} ms`)), limitMs);
  });
  try {
    const first = presented();
    await new Promise((resolve, reject) => {
      video.onloadeddata = resolve;
      video.onerror = () => reject(new Error(video.error ? `${video.error.code} ${video.error.message}` : 'error'));
      video.src = src;
    });
    await first;
    const sought = presented();
    await new Promise((resolve) => { video.onseeked = resolve; video.currentTime = seconds; });
    const shown = await sought;
    const canvas = document.createElement('canvas');
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(video, 0, 0);
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const width = canvas.width / scale, height = canvas.height / scale, centre = scale >> 1;
    let text = '';
    for (let y = 0; y < height; y++) {
      const row = new Uint8Array(width * 3);
      for (let x = 0; x < width; x++) {
        const from = ((y * scale + centre) * canvas.width + x * scale + centre) * 4;
        row[x * 3] = rgba[from], row[x * 3 + 1] = rgba[from + 1], row[x * 3 + 2] = rgba[from + 2];
      }
      text += String.fromCharCode.apply(null, row);
    }
    return {rgb: btoa(text), shown};
  } catch (error) {
    return {failed: `${src}: ${error.message}`};
  } finally {
    video.remove();
  }
}

const FRAME_LIMIT_MS = 60000;  // only catches a frame never shown

// The compared frame of `file` as the page's <video> shows it; throws when it shows another.
async function browserFrame(page, url, file, scale) {
  const seconds = (COMPARED_FRAME + 0.5) / FPS;
  const answer = await page.evaluate(pageFrame, url + path.basename(file), seconds, scale, FRAME_LIMIT_MS);
  if (answer.failed) throw new Error(answer.failed);
  if (Math.floor(answer.shown * FPS + 0.01) !== COMPARED_FRAME) throw new Error(`${file}: showed the frame at ${answer.shown} s`);
  const rgb = Buffer.from(answer.rgb, 'base64');
  if (rgb.length !== 640 * 480 * 3) throw new Error(`${file}: the page gave ${rgb.length} bytes`);
  return rgb;
}

// Each clip: every moment in every container at every scale.
function makeClips(capture, out, scales) {
  const clips = [];
  for (const scale of scales)
    for (const container of CONTAINERS)
      for (const moment of MOMENTS) {
        const file = path.join(out, `${moment.ms}-x${scale}.${container}`);
        run(capture, ['--video', file, '--scale', String(scale), ...clipRange(moment)]);
        clips.push({file, scale, container, moment});
      }
  return clips;
}

// A decoder: {name, frame(clip), close()}.
async function openDecoder(name, out) {
  if (name === 'ffmpeg') return {name, frame: (clip) => ffmpegFrame(clip.file, clip.scale), close: async () => {}};
  const server = await serve(out);
  const viewer = await launch({browser: name});
  const page = await tab(viewer.browser);
  fs.writeFileSync(path.join(out, 'index.html'), '<!doctype html><title>clips</title><body></body>\n');
  await page.goto(server.url + 'index.html');
  return {
    name,
    frame: (clip) => browserFrame(page, server.url, clip.file, clip.scale),
    close: async () => { await viewer.close(); await server.close(); },
  };
}

function signed(values) {
  return values.map((value) => (value >= 0 ? '+' : '') + value.toFixed(2)).join('/');
}

// 1 when each channel of `clip` as `decoder` shows it is within the limit of the rendered frame,
// moved by the decoder's known rounding.
async function checkClip(decoder, clip, reference, pixels) {
  const began = Date.now();
  const means = signedDifference(await decoder.frame(clip), reference, pixels);
  const expected = expectedShift(decoder.name, reference, pixels);
  const ok = means.every((mean, c) => Math.abs(mean - expected[c]) <= LIMIT);
  const known = expected.some((shift) => shift !== 0) ? `, its own rounding ${signed(expected)}` : '';
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${decoder.name.padEnd(8)} .${clip.container.padEnd(4)} x${clip.scale} ` +
              `${clip.moment.name.padEnd(10)} R/G/B ${signed(means)} over ${pixels.length} pixels${known} ` +
              `(bound ${LIMIT}), ${((Date.now() - began) / 1000).toFixed(1)} s`);
  return ok;
}

async function main() {
  const [capture, out, decoders, scaleList = '1,3'] = process.argv.slice(2);
  const scales = scaleList.split(',').map(Number);
  fs.rmSync(out, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  let passed = 0, failed = 0;
  try {
    const references = referenceFrames(capture, out), pixels = {};
    for (const moment of MOMENTS) {
      pixels[moment.ms] = saturatedPixels(references[moment.ms]);
      if (pixels[moment.ms].length < LEAST_PIXELS) throw new Error(`${moment.name}: ${pixels[moment.ms].length} saturated pixels`);
    }
    const clips = makeClips(capture, out, scales);
    for (const name of decoders.split(',')) {
      const decoder = await openDecoder(name, out);
      try {
        for (const clip of clips) {
          if (await checkClip(decoder, clip, references[clip.moment.ms], pixels[clip.moment.ms])) passed++;
          else failed++;
        }
      } finally {
        await decoder.close();
      }
    }
  } catch (error) {
    console.log(`FAIL ${error.message}`);
    failed++;
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
