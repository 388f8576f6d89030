// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// Just enough PNG for comparing screenshots: 8-bit RGB or RGBA, not
// interlaced (what Chromium and the game's captures write).
const zlib = require('node:zlib');

function readPng(buffer) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
        throw new Error('unsupported PNG: depth ' + depth + ', colour type ' + colour);
      }
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) pixels[(y * width + x) * 3 + k] = line[x * channels + k];
    }
    previous = line;
  }
  return { width, height, pixels };
}

// How far two pictures of one size are apart: pixels that differ at all,
// those that differ by more than a rounding step or three, and the largest
// difference of one colour channel.
function compareImages(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { sizes: [a.width, a.height, b.width, b.height], differing: Infinity, beyondRounding: Infinity, maxChannel: 255 };
  }
  let differing = 0, beyondRounding = 0, maxChannel = 0;
  for (let i = 0; i < a.pixels.length; i += 3) {
    let worst = 0;
    for (let k = 0; k < 3; ++k) worst = Math.max(worst, Math.abs(a.pixels[i + k] - b.pixels[i + k]));
    if (worst > 0) ++differing;
    if (worst > 3) ++beyondRounding;
    maxChannel = Math.max(maxChannel, worst);
  }
  return { differing, beyondRounding, maxChannel, pixels: a.width * a.height };
}

module.exports = { readPng, compareImages };
