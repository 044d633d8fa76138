#!/usr/bin/env node
// Draws the development server's sample zone art: the ground tile atlas and its tilemap, plain
// figures for the player, an NPC and a zone object, the character layers with their manifest and
// a saddled horse (tools/character-art.js), the main menu's row pictures and the two weather
// particles (PNG bytes at the .webp paths the client asks for: its decoder sniffs). Deterministic: running it again
// writes the same bytes. Usage: node tools/make-zone-art.js <output folder>
'use strict';
const fs = require('fs');
const path = require('path');
const png = require('./png');
const characterArt = require('./character-art');

const out = process.argv[2];
if (!out) {
  console.error('usage: make-zone-art.js <output folder>');
  process.exit(2);
}

function writePng(rel, w, h, rgba) {
  png.writePng(path.join(out, rel), w, h, rgba);
}

// A small repeatable noise in 0..1 for pixel (x, y) and a seed.
function noise(x, y, seed) {
  let h = (x * 374761393 + y * 668265263 + seed * 2147483647) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177) >>> 0;
  return ((h ^ (h >>> 16)) >>> 0) / 4294967295;
}

function image(w, h, paint) {
  const rgba = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = paint(x, y);
      if (!c) continue;
      rgba.set(c.length === 4 ? c : [...c, 255], (y * w + x) * 4);
    }
  }
  return rgba;
}

const kTile = 32;
// Tile ids 1..4: grass, dark grass, path, water; each 32 x 32 in one row of the atlas.
const kTileColours = [
  [88, 140, 64],
  [66, 116, 52],
  [170, 146, 98],
  [58, 104, 160],
];
const atlas = image(kTile * kTileColours.length, kTile, (x, y) => {
  const base = kTileColours[Math.floor(x / kTile)];
  const n = noise(x, y, 7) * 0.24 - 0.12;
  return base.map((v) => Math.max(0, Math.min(255, Math.round(v * (1 + n)))));
});
writePng('img/ground/mistvale_atlas.png', kTile * kTileColours.length, kTile, atlas);

const kCells = 64;
const cells = [];
for (let row = 0; row < kCells; row++) {
  for (let col = 0; col < kCells; col++) {
    const pond = (col - 22) ** 2 + (row - 16) ** 2 < 20;
    const path = Math.abs(row - 11) <= 1 || Math.abs(col - 15) <= 1;
    cells.push(pond ? 4 : path ? 3 : noise(col, row, 3) < 0.3 ? 2 : 1);
  }
}
const tilemap = {
  version: 1,
  width: kCells,
  height: kCells,
  tile_size: kTile,
  frame_ms: 0,
  frames: 1,
  origin: { x: 0, y: 0, z: 0 },
  atlas: 'img/ground/mistvale_atlas.png',
  manifest_hash: 'sample',
  tile_xy: { 1: [0, 0], 2: [32, 0], 3: [64, 0], 4: [96, 0] },
  cells,
  animated: [],
};
fs.mkdirSync(path.join(out, 'data/ground'), { recursive: true });
fs.writeFileSync(path.join(out, 'data/ground/mistvale.json'), JSON.stringify(tilemap));

// A standing figure, 32 x 48: head, tunic, legs.
writePng('img/sample/player.png', 32, 48, image(32, 48, (x, y) => {
  const dx = x - 15.5;
  if (y < 14 && dx * dx + (y - 7) ** 2 < 36) return [232, 196, 160];
  if (y >= 14 && y < 34 && Math.abs(dx) < 9) return [150, 40, 40];
  if (y >= 34 && y < 47 && Math.abs(dx) < 7 && Math.abs(dx) > 1) return [60, 50, 40];
  return null;
}));
// A grey four-legged animal, 40 x 28.
writePng('img/sample/wolf.png', 40, 28, image(40, 28, (x, y) => {
  if (y >= 6 && y < 18 && x >= 6 && x < 34) return [120, 120, 126];
  if (y >= 2 && y < 12 && x >= 30 && x < 40) return [104, 104, 110];
  if (y >= 18 && y < 28 && [8, 14, 26, 31].some((l) => x >= l && x < l + 3)) return [90, 90, 96];
  return null;
}));
// A notice board on two posts, 48 x 64.
writePng('img/sample/board.png', 48, 64, image(48, 64, (x, y) => {
  if (y < 36 && x >= 2 && x < 46) return noise(x, y, 11) < 0.1 ? [230, 220, 190] : [124, 84, 44];
  if (y >= 36 && ((x >= 8 && x < 13) || (x >= 35 && x < 40))) return [96, 64, 34];
  return null;
}));

// The main menu's row pictures, 48 x 48: a figure, a bag, a spark and a book on a dark tile.
function menuPicture(rel, inside) {
  writePng(rel, 48, 48, image(48, 48, (x, y) => {
    const edge = Math.min(x, y, 47 - x, 47 - y);
    if (edge < 2) return [176, 140, 84];
    return inside(x - 23.5, y - 23.5) || [40, 34, 44];
  }));
}
menuPicture('img/ui/ui_character_mockup.png', (dx, dy) => {
  if (dx * dx + (dy + 10) ** 2 < 49) return [232, 196, 160];
  if (dy > -2 && dy < 16 && Math.abs(dx) < 10 - Math.max(0, dy - 10)) return [150, 40, 40];
  return null;
});
menuPicture('img/ui/ui_inventory_mockup.png', (dx, dy) => {
  if (dy > -6 && dy < 15 && Math.abs(dx) < 13) return dy < -1 ? [150, 104, 58] : [124, 84, 44];
  if (dy > -13 && dy <= -6 && Math.abs(Math.hypot(dx, dy + 6) - 6) < 1.6) return [96, 64, 34];
  return null;
});
menuPicture('img/ui/ui_abilities_mockup.png', (dx, dy) => {
  const a = Math.atan2(dy, dx), r = Math.hypot(dx, dy);
  const star = 7 + 9 * Math.abs(Math.cos(a * 2));
  if (r < star) return r < 5 ? [255, 244, 200] : [90, 170, 240];
  return null;
});
menuPicture('img/ui/ui_questlog_mockup.png', (dx, dy) => {
  if (Math.abs(dy) < 13 && Math.abs(dx) < 15) {
    if (Math.abs(dx) < 1) return [96, 64, 34];
    if (Math.abs(dx) > 3 && Math.abs(dx) < 12 && Math.abs(dy) < 9 && (Math.floor(dy) & 3) === 0)
      return [120, 110, 96];
    return [230, 220, 190];
  }
  return null;
});

// Weather particles: a pale blue streak of rain, 4 x 16, and a six-armed snow flake, 12 x 12.
writePng('img/particles/rain_drop.webp', 4, 16, image(4, 16, (x, y) => {
  const a = Math.round(255 * (1 - Math.abs(x - 1.5) / 2) * Math.min(1, (y + 1) / 10));
  return [190, 214, 255, a];
}));
writePng('img/particles/snow_flake.webp', 12, 12, image(12, 12, (x, y) => {
  const dx = x - 5.5, dy = y - 5.5, r = Math.hypot(dx, dy);
  if (r > 5.6) return null;
  const a = Math.atan2(dy, dx);
  const arm = Math.abs(Math.sin(a * 3)) * r < 0.9 || r < 1.6;
  return arm ? [255, 255, 255, 255] : null;
}));

characterArt.drawPeople(out, writePng);
characterArt.drawHorses(out, writePng);
