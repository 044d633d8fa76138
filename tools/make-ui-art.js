#!/usr/bin/env node
// Draws the UI art of assets_ui that is ours: the panel frame (a nine-slice source whose corner
// size is a third of its width) and the login background placeholder. Deterministic: running it
// again writes the same bytes. Usage: node tools/make-ui-art.js [output folder]
'use strict';
const path = require('path');
const { writePng } = require('./png');

const out = process.argv[2] || path.join(__dirname, '..', 'assets_ui');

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
