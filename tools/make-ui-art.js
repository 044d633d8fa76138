#!/usr/bin/env node
// Draws the UI art of assets_ui that is ours: the panel frame (a nine-slice source whose corner
// size is a third of its width), the login background placeholder and the brass HUD pictures
// (radar ring and studs, clock knob, unit frame pieces, the equipment panel's two bodies).
// Deterministic: running it again writes the same bytes. Usage: node tools/make-ui-art.js [output folder]
'use strict';
const path = require('path');
const { writePng } = require('./png');

const out = process.argv[2] || path.join(__dirname, '..', 'assets_ui');

const mix = (a, b, t) => Math.round(a + (b - a) * t);

// Panel frame, 48 by 48: dark translucent fill, a brass double border with rounded corners
// and a small rivet set into the border at each corner, within its outer 6 pixels, where
// nothing a panel holds is placed. The corners are 16 pixels (48 / 3).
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
      for (const [rx, ry] of [[4, 4], [43, 4], [4, 43], [43, 43]]) {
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

// --- Brass HUD art -------------------------------------------------------------------------

// Paints w x h pixels with paint(x, y) -> [r, g, b, a] or null (transparent).
function picture(w, h, paint) {
  const rgba = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = paint(x + 0.5, y + 0.5);
      if (c) rgba.set(c.map((v) => Math.max(0, Math.min(255, Math.round(v)))), (y * w + x) * 4);
    }
  }
  return rgba;
}
function write(rel, w, h, paint) {
  writePng(path.join(out, rel), w, h, picture(w, h, paint));
}

// Polished brass lit from the top left: `light` -1 (facing away) .. 1 (facing the light).
const kBrassDark = [74, 54, 30], kBrass = [176, 140, 84], kBrassLight = [240, 214, 156];
function brass(light, alpha = 255) {
  const t = Math.max(-1, Math.min(1, light));
  const c = t < 0 ? kBrass.map((v, i) => v + (kBrassDark[i] - v) * -t)
                  : kBrass.map((v, i) => v + (kBrassLight[i] - v) * t);
  return [...c, alpha];
}
const smooth = (d) => Math.max(0, Math.min(1, d));  // coverage of an edge d pixels inside
const kLight = [-Math.SQRT1_2, -Math.SQRT1_2];

// Signed distance from (x, y) to a rounded rectangle (negative inside).
function roundedBox(x, y, w, h, r) {
  const qx = Math.abs(x - w / 2) - (w / 2 - r), qy = Math.abs(y - h / 2) - (h / 2 - r);
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

// A brass rim `rim` pixels wide around a dark recessed face, for nine-slice frames.
function framePiece(w, h, radius, rim, face) {
  return (x, y) => {
    const d = roundedBox(x, y, w, h, radius);
    if (d > 0) return null;
    const inside = -d;
    const alpha = 255 * smooth(inside + 0.5);
    if (inside < rim) {
      // Bevel: the outer half catches the light on the top and left, the inner half is shaded.
      const edgeLight = (y < h / 2 ? 0.45 : -0.45) * (inside < rim / 2 ? 1 : -1);
      const shine = x < w / 2 && y < h / 2 && inside < 1.5 ? 0.3 : 0;
      return brass(edgeLight + shine, alpha);
    }
    if (!face) return null;
    const t = (y - rim) / Math.max(1, h - 2 * rim);
    return [...face.map((v) => v * (1 - 0.35 * t)), 235];
  };
}

// The radar ring, 176 x 184, around a disc 148 across with its middle at (88, 96): a broad
// brass band with a groove and rivets; the disc and the corners stay transparent.
function radarRing() {
  const cx = 88, cy = 96, inner = 74, outer = 86;
  write('radar/ring.png', 176, 184, (x, y) => {
    const dx = x - cx, dy = y - cy, r = Math.hypot(dx, dy);
    if (r < inner - 1 || r > outer + 1) return null;
    const alpha = 255 * Math.min(smooth(r - (inner - 0.5)), smooth(outer + 0.5 - r));
    const n = [dx / r, dy / r];
    const facing = n[0] * kLight[0] + n[1] * kLight[1];
    // The outer half faces out towards the light, the inner half bends into the disc.
    const mid = (inner + outer) / 2;
    let light = r > mid ? facing * 0.8 : -facing * 0.7;
    if (Math.abs(r - mid) < 0.9) light = -0.9;  // the groove
    for (let k = 0; k < 12; k++) {
      const a = (k / 12) * 2 * Math.PI + Math.PI / 12;
      const rx = cx + Math.cos(a) * (outer - 3.5), ry = cy + Math.sin(a) * (outer - 3.5);
      const rd = Math.hypot(x - rx, y - ry);
      if (rd < 2) light = 0.9 - rd * 0.5;
    }
    return brass(light, alpha);
  });
}

// A round brass stud 16 x 16 with a dark engraved sign.
function radarStud(file, plus) {
  write(file, 16, 16, (x, y) => {
    const dx = x - 8, dy = y - 8, r = Math.hypot(dx, dy);
    if (r > 8) return null;
    const alpha = 255 * smooth(8 - r);
    const sign = Math.abs(dy) < 1.2 && Math.abs(dx) < 4.5 || plus && Math.abs(dx) < 1.2 && Math.abs(dy) < 4.5;
    if (sign) return [40, 28, 14, alpha];
    const dome = r < 6.5 ? -(dx + dy) / 13 : (dx + dy) / 16;
    return brass(dome, alpha);
  });
}

// The clock's knob, 32 x 32: a brass bezel around a dark face for a 24 x 24 icon.
function knob() {
  write('radar/knob.png', 32, 32, (x, y) => {
    const dx = x - 16, dy = y - 16, r = Math.hypot(dx, dy);
    if (r > 16) return null;
    const alpha = 255 * smooth(16 - r);
    if (r < 12.5) return [28, 24, 30, 240];
    const facing = (dx * kLight[0] + dy * kLight[1]) / r;
    return brass(r > 14.2 ? facing * 0.8 : -facing * 0.6, alpha);
  });
}

// A bar fill: a vertical gradient with a bright upper band, stretched over any width.
function fill(file, colour) {
  write(file, 16, 16, (x, y) => {
    const t = y / 16;
    const gain = t < 0.3 ? 1.35 - t : t > 0.8 ? 0.7 : 1.0 - (t - 0.3) * 0.5;
    return [...colour.map((v) => v * gain), 255];
  });
}

function frames() {
  // The player frame's housing (border 5) and the bars' capsule (border 13), the button (border 6).
  write('frames/housing.png', 24, 24, framePiece(24, 24, 4, 5, [30, 26, 32]));
  write('frames/capsule.png', 40, 28, framePiece(40, 28, 13, 4, null));
  write('frames/button.png', 24, 24, framePiece(24, 24, 5, 4, [52, 44, 40]));
  // A thin engraved line: light over dark.
  write('frames/divider.png', 16, 2, (x, y) => (y < 1 ? brass(0.5) : brass(-0.7)));
  // The empty groove a bar fills.
  write('frames/track.png', 16, 16, (x, y) => {
    const t = y / 16;
    return [18 + 16 * t, 14 + 12 * t, 16 + 12 * t, 255];
  });
  fill('frames/fill_hp.png', [176, 32, 32]);
  fill('frames/fill_mp.png', [40, 70, 190]);
  fill('frames/fill_sp.png', [170, 160, 40]);
  // The trailing loss segment: a pale warm amber.
  fill('frames/chip.png', [214, 170, 110]);
}

// A plain mannequin 128 x 256 for the equipment panel, brass outlined on a faint shadow.
// The two bodies differ in shoulders, waist and hips.
function body(file, shoulders, waist, hips) {
  // Half-widths of the figure along its height: [y, half-width] stations, linearly joined.
  const stations = [[52, 6], [56, 10], [66, shoulders], [92, shoulders - 4], [118, waist], [140, hips],
                    [152, hips - 2], [200, 14], [236, 11], [244, 15], [250, 15]];
  const halfWidth = (y) => {
    for (let i = 1; i < stations.length; i++) {
      const [y0, w0] = stations[i - 1], [y1, w1] = stations[i];
      if (y >= y0 && y <= y1) return w0 + (w1 - w0) * (y - y0) / (y1 - y0);
    }
    return -1;
  };
  write(file, 128, 256, (x, y) => {
    const dx = x - 64;
    const head = Math.hypot(dx / 15, (y - 32) / 19);
    let inside = head < 1 ? (1 - head) * 15 : -1;
    const hw = halfWidth(y);
    if (hw > 0) {
      // Legs part below the hips; arms hang beside the body down to the hips.
      const gap = y > 150 ? Math.min(4, (y - 150) / 6) : 0;
      const ax = Math.abs(dx);
      const leg = y > 150 ? Math.min(ax - gap, hw - ax) : hw - ax;
      inside = Math.max(inside, leg);
      if (y > 66 && y < 150) {
        const armCentre = shoulders + 7 + (y - 66) * 0.06, armHalf = 6 - (y - 66) * 0.03;
        inside = Math.max(inside, armHalf - Math.abs(ax - armCentre));
      }
    }
    if (inside < -1) return null;
    if (inside < 1.5) return brass(0.35, 255 * smooth(inside + 1));
    const shade = 0.5 + 0.5 * Math.cos((dx / 40) * Math.PI / 2);
    return [34 + 22 * shade, 30 + 18 * shade, 36 + 18 * shade, 150];
  });
}

panel();
loginBackground();
radarRing();
radarStud('radar/stud_plus.png', true);
radarStud('radar/stud_minus.png', false);
knob();
frames();
body('equipment/female.png', 24, 15, 25);
body('equipment/male.png', 30, 20, 21);
console.log('UI art written to ' + out);
