// compare.js -- per-pixel comparison of two RGB frames: the mean difference and the worst region
'use strict';

const REGION = 32;  // side of the square regions the worst one is picked from

// {mean, channels: [red, green, blue] means, worst: {x, y, mean}} over all channels; x and y are
// the region's top-left corner, top row 0.
function compareFrames(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('frames of different sizes');
  const {width, height} = a;
  let total = 0;
  const channels = [0, 0, 0];
  const columns = Math.ceil(width / REGION), rows = Math.ceil(height / REGION);
  const regionSums = new Float64Array(columns * rows), regionCounts = new Float64Array(columns * rows);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 3;
      const r = Math.abs(a.rgb[at] - b.rgb[at]), g = Math.abs(a.rgb[at + 1] - b.rgb[at + 1]), bl = Math.abs(a.rgb[at + 2] - b.rgb[at + 2]);
      const d = r + g + bl;
      total += d;
      channels[0] += r, channels[1] += g, channels[2] += bl;
      const region = Math.floor(y / REGION) * columns + Math.floor(x / REGION);
      regionSums[region] += d;
      regionCounts[region] += 3;
    }
  let worst = 0;
  for (let r = 1; r < regionSums.length; r++)
    if (regionSums[r] / regionCounts[r] > regionSums[worst] / regionCounts[worst]) worst = r;
  return {
    mean: total / (width * height * 3),
    channels: channels.map((sum) => sum / (width * height)),
    worst: {x: (worst % columns) * REGION, y: Math.floor(worst / columns) * REGION, mean: regionSums[worst] / regionCounts[worst]},
  };
}

// An RGB image of |a - b| scaled up fourfold, to look at where two frames part.
function differenceImage(a, b) {
  const rgb = Buffer.alloc(a.rgb.length);
  for (let i = 0; i < rgb.length; i++) rgb[i] = Math.min(255, 4 * Math.abs(a.rgb[i] - b.rgb[i]));
  return {width: a.width, height: a.height, rgb};
}

module.exports = {compareFrames, differenceImage, REGION};
