#!/usr/bin/env node
// Draws the development server's sample zone art: the ground tile atlas and its tilemap, plain
// figures for the player, an NPC and a zone object, and the character layers with their
// manifest and a saddled horse (tools/character-art.js). Deterministic: running it again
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

characterArt.drawPeople(out, writePng);
characterArt.drawHorses(out, writePng);
