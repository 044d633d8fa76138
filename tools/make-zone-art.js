#!/usr/bin/env node
// Draws the development server's sample zone art: the ground tile atlas and its tilemap, plain
// figures for the player, an NPC and a zone object, the portal and the door, the character layers
// with their manifest and a saddled horse (tools/character-art.js), the grey wolf's spritesheet
// (tools/creature-art.js), the main menu's row pictures, the sample items' icons
// (tools/item-art.js), the crafting stations, the farm plot with its crops and the copper vein
// (tools/station-art.js), the quest markers (tools/marker-art.js), the clock's season and
// time-of-day icons, the sample abilities' icons, the second zone's ground, the death screen's
// picture and the two weather particles (PNG bytes at the .webp paths the client asks for: its
// decoder sniffs); then has tools/make-zone-sounds make the sample sounds beside them.
// Deterministic: running it again writes the same bytes.
// Usage: node tools/make-zone-art.js <output folder>
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const png = require('./png');
const characterArt = require('./character-art');
const itemArt = require('./item-art');
const stationArt = require('./station-art');
const markerArt = require('./marker-art');
const { kTile, noise, groundCells } = require('./zone-ground');
const creatureArt = require('./creature-art');

const out = process.argv[2];
if (!out) {
  console.error('usage: make-zone-art.js <output folder>');
  process.exit(2);
}

function writePng(rel, w, h, rgba) {
  png.writePng(path.join(out, rel), w, h, rgba);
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

const tilemap = {
  version: 1,
  width: 64,
  height: 64,
  tile_size: kTile,
  frame_ms: 0,
  frames: 1,
  origin: { x: 0, y: 0, z: 0 },
  atlas: 'img/ground/mistvale_atlas.png',
  manifest_hash: 'sample',
  tile_xy: { 1: [0, 0], 2: [32, 0], 3: [64, 0], 4: [96, 0] },
  cells: groundCells('mistvale'),
  animated: [],
};
fs.mkdirSync(path.join(out, 'data/ground'), { recursive: true });
fs.writeFileSync(path.join(out, 'data/ground/mistvale.json'), JSON.stringify(tilemap));

// The second zone, Sunreach, beyond the portal: sandy paths with patches of grass and a pool, on
// the same atlas; a ground of its own so that the zone's art loads anew.
fs.writeFileSync(path.join(out, 'data/ground/sunreach.json'), JSON.stringify({
  ...tilemap, width: 32, height: 32, manifest_hash: 'sample-sunreach', cells: groundCells('sunreach'),
}));

// A standing figure, 32 x 48 (head, tunic, legs), in the middle of the 64-pixel cell on which the
// client centres the plate and hit box of a figure without a spritesheet, below 10 free rows: the
// client draws the plate at the image's top, its health bar reaching 8 rows into it.
writePng('img/sample/player.png', 64, 58, image(64, 58, (x, at) => {
  const dx = x - 31.5, y = at - 10;
  if (y < 14 && dx * dx + (y - 7) ** 2 < 36) return [232, 196, 160];
  if (y >= 14 && y < 34 && Math.abs(dx) < 9) return [150, 40, 40];
  if (y >= 34 && y < 47 && Math.abs(dx) < 7 && Math.abs(dx) > 1) return [60, 50, 40];
  return null;
}));
// A grey four-legged animal, 40 x 28, below 8 free rows for the plate, as the player's.
writePng('img/sample/wolf.png', 40, 36, image(40, 36, (x, at) => {
  const y = at - 8;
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

// The portal out of Mistvale, 48 x 64: a grey stone arch around a swirl of violet light.
writePng('img/sample/portal.png', 48, 64, image(48, 64, (x, y) => {
  const dx = x - 23.5, dy = y - 26;
  const inner = Math.hypot(dx / 15, Math.min(0, dy) / 20) < 1 && y < 62 && Math.abs(dx) < 15;
  const outer = Math.hypot(dx / 23, Math.min(0, dy) / 26) < 1 && Math.abs(dx) < 23.5;
  if (inner) {
    const swirl = Math.sin(Math.atan2(dy - 14, dx) * 3 + Math.hypot(dx, dy - 14) / 3);
    return swirl > 0.3 ? [200, 150, 255] : swirl > -0.4 ? [130, 70, 210] : [70, 30, 130];
  }
  if (outer) return noise(x, y, 13) < 0.2 ? [96, 96, 104] : [150, 150, 158];
  return null;
}));
// The door out of Sunreach, 48 x 64: planks with iron bands and a ring, in a sandstone frame.
writePng('img/sample/door.png', 48, 64, image(48, 64, (x, y) => {
  const frame = x < 5 || x >= 43 || y < 5;
  if (frame) return [196, 170, 120];
  if (Math.hypot(x - 34, y - 36) < 3 && Math.hypot(x - 34, y - 36) > 1.5) return [60, 60, 66];
  if (y === 16 || y === 17 || y === 48 || y === 49) return [70, 70, 78];
  return (x - 5) % 9 === 0 ? [90, 56, 30] : [134, 88, 48];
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

// The clock's icons, 32 x 32 on a round dark face: a sprout, a sun, a leaf and a flake for the
// seasons; the sun's height and the sky's colour for the times of day, a moon at night.
function roundIcon(rel, sky, inside) {
  writePng(rel, 32, 32, image(32, 32, (x, y) => {
    const dx = x - 15.5, dy = y - 15.5, r = Math.hypot(dx, dy);
    if (r > 15.5) return null;
    if (r > 14) return [60, 46, 30];
    return inside(dx, dy, r) || sky;
  }));
}
const kSeasonIcons = {
  spring: (dx, dy) => (Math.abs(dx) < 1.5 && dy > -2 && dy < 10) || Math.hypot(dx + 5, dy + 3) < 5 ||
    Math.hypot(dx - 5, dy + 6) < 5 ? [96, 200, 80] : null,
  summer: (dx, dy, r) => (r < 7 || (r < 11 && Math.abs(Math.sin(Math.atan2(dy, dx) * 4)) < 0.3) ? [255, 210, 60] : null),
  autumn: (dx, dy) => (Math.abs(dx + dy) < 2 && dx > -9 && dx < 7) ? [110, 70, 30]
    : (dx * dx / 64 + (dy + dx * 0.6) ** 2 / 20 < 1 ? [220, 120, 40] : null),
  winter: (dx, dy, r) => (r < 11 && Math.abs(Math.sin(Math.atan2(dy, dx) * 3)) * r < 1.2) || r < 2 ? [240, 248, 255] : null,
};
for (const [season, paint] of Object.entries(kSeasonIcons)) {
  roundIcon(`img/ui/icons/season_${season}.webp`, [36, 44, 60], paint);
}
const kTimeIcons = {
  dawn: { sky: [120, 90, 140], sun: [255, 170, 90], height: 6 },
  morning: { sky: [110, 170, 220], sun: [255, 230, 120], height: -2 },
  midday: { sky: [90, 160, 240], sun: [255, 250, 200], height: -6 },
  afternoon: { sky: [120, 160, 200], sun: [255, 200, 90], height: -1 },
  dusk: { sky: [90, 50, 90], sun: [240, 100, 60], height: 7 },
};
for (const [time, look] of Object.entries(kTimeIcons)) {
  roundIcon(`img/ui/icons/time-of-day_${time}.webp`, look.sky, (dx, dy) => {
    if (dy > 8) return [50, 80, 40];  // the ground
    return Math.hypot(dx, dy - look.height) < 6 ? look.sun : null;
  });
}
roundIcon('img/ui/icons/time-of-day_night.webp', [20, 24, 52], (dx, dy) =>
  Math.hypot(dx, dy) < 8 && Math.hypot(dx - 4, dy - 3) >= 7 ? [236, 232, 200] : null);

// The sample ability's icon, 32 x 32: a blade across a red ground.
writePng('img/icons/abilities/strike.webp', 32, 32, image(32, 32, (x, y) => {
  const edge = Math.min(x, y, 31 - x, 31 - y);
  if (edge < 2) return [176, 140, 84];
  const along = x + y, across = x - y;
  if (Math.abs(across) < 2.5 && along > 14 && along < 54) return [220, 224, 232];
  if (Math.abs(along - 14) < 2 && Math.abs(across) < 8) return [150, 110, 50];
  return [120, 30, 30];
}));

// Mending Light's icon, 32 x 32: a pale cross glowing gold on a deep blue ground.
writePng('img/icons/abilities/mending_light.webp', 32, 32, image(32, 32, (x, y) => {
  const edge = Math.min(x, y, 31 - x, 31 - y);
  if (edge < 2) return [176, 140, 84];
  const dx = x - 15.5, dy = y - 15.5;
  if ((Math.abs(dx) < 3 && Math.abs(dy) < 10) || (Math.abs(dy) < 3 && Math.abs(dx) < 10)) return [250, 246, 214];
  const glow = Math.max(0, 1 - Math.hypot(dx, dy) / 14);
  return [Math.round(30 + 200 * glow), Math.round(50 + 160 * glow), Math.round(110 - 40 * glow)];
}));

// The death screen's picture, 240 x 160: a grave under a dark red dusk, a sword stuck beside it.
writePng('img/ui/ui_death.png', 240, 160, image(240, 160, (x, y) => {
  const dx = x - 119.5;
  const stone = y >= 52 && y < 132 && Math.abs(dx) < 30 && (y >= 82 || Math.hypot(dx, y - 82) < 30);
  if (stone) return Math.abs(dx) < 4 && y > 66 && y < 112 || Math.abs(y - 82) < 4 && Math.abs(dx) < 16
    ? [70, 70, 78] : [128, 128, 136];
  if (x >= 176 && x < 180 && y >= 84 && y < 140) return [200, 204, 214];
  if (x >= 166 && x < 190 && y >= 80 && y < 85) return [176, 140, 84];
  if (x >= 176 && x < 180 && y >= 64 && y < 80) return [96, 64, 34];
  if (Math.hypot(x - 177.5, y - 62) < 4) return [176, 140, 84];
  if (y >= 132) return [46, 38, 30];
  const t = y / 132;
  return [Math.round(90 - 50 * t), Math.round(20 + 10 * t), Math.round(30 + 10 * t)];
}));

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
creatureArt.drawWolf(writePng);
itemArt.drawItemIcons(writePng);
stationArt.drawStationArt(writePng);
markerArt.drawMarkerIcons(writePng);

// The sounds need sox (tools/setup installs it).
childProcess.execFileSync(path.join(__dirname, 'make-zone-sounds'), [out], { stdio: 'inherit' });
