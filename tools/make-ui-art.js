#!/usr/bin/env node
// Draws the UI art of assets_ui that is ours: the panel frame (a nine-slice source whose corner
// size is a third of its width) and the login background placeholder. Deterministic: running it
// again writes the same bytes. Usage: node tools/make-ui-art.js [output folder]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const out = process.argv[2] || path.join(__dirname, '..', 'assets_ui');

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// RGBA pixels (Uint8Array, rows of w * 4 bytes) to a PNG file.
function writePng(file, w, h, rgba) {
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (w * 4 + 1)] = 0;
    Buffer.from(rgba.buffer, y * w * 4, w * 4).copy(raw, y * (w * 4 + 1) + 1);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 6;  // RGBA
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, {level: 9})),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, png);
}

const mix = (a, b, t) => Math.round(a + (b - a) * t);

// Panel frame, 48 by 48: dark translucent fill, a brass double border with rounded corners
// and a small rivet in each corner. The corners are 16 pixels (48 / 3).
function panel() {
  const size = 48, rgba = new Uint8Array(size * size * 4);
  const radius = 6;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      // Distance to the rounded-rectangle edge (negative inside).
      const cx = Math.min(Math.max(x + 0.5, radius), size - radius);
      const cy = Math.min(Math.max(y + 0.5, radius), size - radius);
      const d = Math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
      const inset = -d;  // how far inside the outline this pixel is
      let c = [0, 0, 0, 0];
      if (inset > 0) {
        const shade = (y / size) * 0.25;
        c = [mix(34, 22, shade), mix(30, 20, shade), mix(40, 28, shade), 235];
        if (inset < 2) c = [176, 140, 84, 255];                    // outer brass line
        else if (inset < 3) c = [60, 44, 26, 255];                 // dark groove
        else if (inset < 4) c = [122, 96, 58, 255];                // inner brass line
        if (inset < 1) c[3] = Math.round(255 * inset);             // soft outer edge
      }
      for (const [rx, ry] of [[9, 9], [38, 9], [9, 38], [38, 38]]) {
        const r = Math.hypot(x + 0.5 - rx - 0.5, y + 0.5 - ry - 0.5);
        if (r < 2.2) c = r < 1.0 ? [236, 208, 150, 255] : [150, 116, 66, 255];
      }
      rgba.set(c, (y * size + x) * 4);
    }
  }
  writePng(path.join(out, 'panel.png'), size, size, rgba);
}

// Login background placeholder, 640 by 360: a dusk sky over layered hills, no detail that
// needs to be sharp, so it scales to any window.
function loginBackground() {
  const w = 640, h = 360, rgba = new Uint8Array(w * h * 4);
  const ridge = (x, base, amp, f1, f2) =>
      base + amp * (Math.sin(x * f1) * 0.6 + Math.sin(x * f2 + 1.3) * 0.4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const t = y / h;
      let c = [mix(54, 214, t), mix(64, 150, t), mix(112, 120, t)];
      const glow = Math.max(0, 1 - Math.hypot(x - 440, y - 250) / 220);
      c = c.map((v, i) => Math.min(255, Math.round(v + glow * [60, 40, 10][i])));
      if (y > ridge(x, 250, 22, 0.011, 0.027)) c = [88, 84, 110];
      if (y > ridge(x, 285, 16, 0.017, 0.041)) c = [58, 62, 80];
      if (y > ridge(x, 320, 10, 0.023, 0.052)) c = [34, 40, 50];
      rgba.set([...c, 255], (y * w + x) * 4);
    }
  }
  writePng(path.join(out, 'login', 'background-placeholder.png'), w, h, rgba);
}

panel();
loginBackground();
console.log('UI art written to ' + out);
