'use strict';
// The sample world's crafting stations, its farm plot, its crops and the copper vein a player
// mines. A station's or plot's picture is drawn centred on it, and the client hit-tests that box; a
// station's spritesheet gives that box as its collider, which the development server keeps walkers
// out of (plots have none: they are walked over). The plot is a tilled bed in a wooden frame. The crops are one sheet with a frame per
// growth state, in animations named as the client names the states ("empty", "seedling",
// "growing", "harvestable"); the client stands a frame on the bed's middle. Deterministic. Used by
// tools/make-zone-art.js and the development server (sampleZone.js, stations.js).

const { noise } = require('./zone-ground');

const kPlot = { path: 'img/sample/farm_plot.png', w: 80, h: 56 };
const kCrops = { path: 'img/sample/crops.png', w: 64, h: 36 };
const kCropStates = ['empty', 'seedling', 'growing', 'harvestable'];
const kVein = { path: 'img/sample/copper_vein.png', w: 48, h: 40 };

const kWood = [124, 84, 44];
const kLeaf = [86, 170, 64];
const kLeafDark = [58, 128, 44];

function grain(x, y) {
  return ((x * 7 + y * 13) ^ (x * y)) % 5 === 0;
}

function plotPixel(x, y) {
  const edge = Math.min(x, y, kPlot.w - 1 - x, kPlot.h - 1 - y);
  if (edge < 3) return edge === 0 ? [92, 60, 30] : kWood;
  const row = (y - 3) % 10;
  if (row < 2) return [70, 46, 28];  // a furrow
  return grain(x, y) ? [120, 84, 54] : [98, 66, 42];
}

// One plant of a state, `dx` from its stem and `up` above the frame's bottom; null where it is not.
const kPlants = {
  empty: (dx, up) => {
    if (dx >= -1 && dx <= 0 && up < 20) return [110, 74, 38];  // a marker stake ...
    if (dx >= -5 && dx <= 4 && up >= 14 && up < 22) return [214, 196, 150];  // ... with its label
    return null;
  },
  seedling: (dx, up) => {
    if (dx === 0 && up < 8) return kLeafDark;
    if (Math.hypot(Math.abs(dx) - 3, (up - 7) * 1.5) < 2.6) return kLeaf;
    return null;
  },
  growing: (dx, up) => {
    if (Math.abs(dx) <= 0.5 && up < 14) return kLeafDark;
    for (const [lx, ly] of [[-4, 6], [4, 9], [-3, 12], [3, 15]]) {
      if (Math.hypot(dx - lx, (up - ly) * 1.6) < 3.2) return kLeaf;
    }
    return null;
  },
  harvestable: (dx, up) => {
    if (up < 5 && Math.abs(dx) < 4 - up * 0.4) return [236, 128, 36];  // the root's shoulder
    if (up >= 4 && up < 30 && Math.abs(dx) < 1 + (up - 4) * 0.3) {
      return (up + Math.abs(dx)) % 4 < 2 ? kLeaf : kLeafDark;  // a fan of feathery leaves
    }
    return null;
  },
};

// Three plants in a row across a frame.
function cropPixel(state, x, y) {
  const up = kCrops.h - 1 - y;
  for (const stem of [12, 32, 52]) {
    if (state === 'empty' && stem !== 12) continue;
    const c = kPlants[state](x - stem, up);
    if (c) return c;
  }
  return null;
}

function veinPixel(x, y) {
  const dx = (x - 23.5) / 23, dy = (y - 26) / 15;
  if (y < 6 || dx * dx + dy * dy > 1) return null;
  const streak = Math.abs(Math.sin(x * 0.35 + y * 0.6)) < 0.18 && Math.abs(dx) < 0.8;
  if (streak) return [214, 120, 60];
  return grain(x, y) ? [104, 100, 98] : [132, 128, 124];
}

// One picture a station kind, named as the development server names the kinds: an anvil, a
// furnace, a cooking fire under a pot and an alchemy table with a flask.
const kStations = {
  smithing: {
    title: 'Anvil', path: 'img/sample/anvil.png', w: 64, h: 48, paint: (x, y) => {
      if (y >= 8 && y < 20 && x >= 4 && x < 60) return y < 11 ? [150, 150, 160] : [92, 92, 102];
      if (y >= 20 && y < 34 && x >= 22 && x < 42) return [78, 78, 88];
      if (y >= 34 && y < 46 && x >= 12 && x < 52) return [96, 64, 34];
      return null;
    },
  },
  smelting: {
    title: 'Furnace', path: 'img/sample/furnace.png', w: 64, h: 64, paint: (x, y) => {
      if (y >= 36 && y < 54 && x >= 20 && x < 44) return noise(x, y, 5) < 0.5 ? [250, 150, 40] : [220, 70, 20];
      if (y >= 8 && y < 62 && x >= 6 && x < 58) return noise(x, y, 7) < 0.15 ? [70, 60, 56] : [120, 104, 96];
      if (y < 8 && x >= 24 && x < 40) return [90, 80, 76];
      return null;
    },
  },
  cooking: {
    title: 'Cooking fire', path: 'img/sample/cooking_fire.png', w: 48, h: 48, paint: (x, y) => {
      if (y >= 4 && y < 8 && x >= 6 && x < 42 && (x < 9 || x >= 39)) return [60, 60, 66];  // the tripod's top
      if (y >= 8 && y < 26 && Math.hypot((x - 23.5) / 13, (y - 14) / 12) < 1) return [70, 70, 78];  // the pot
      if ((x - y + 1 === 6 || x + y === 47 - 6) && y >= 4 && y < 44) return [60, 60, 66];  // the tripod's legs
      const flame = Math.hypot((x - 23.5) / 9, (y - 36) / 10) < 1 - noise(x, y, 17) * 0.3;
      if (flame && y < 40) return y < 32 ? [255, 220, 90] : [240, 120, 30];
      if (y >= 38 && y < 46 && x >= 8 && x < 40 && Math.abs((x - 24) * 0.3 - (y - 42)) < 3) return [110, 70, 36];  // the logs
      if (y >= 38 && y < 46 && x >= 8 && x < 40 && Math.abs((x - 24) * 0.3 + (y - 42)) < 3) return [96, 60, 30];
      return null;
    },
  },
  alchemy: {
    title: 'Alchemy station', path: 'img/sample/alchemy.png', w: 48, h: 56, paint: (x, y) => {
      if ((x - 24) ** 2 + (y - 16) ** 2 < 100) return [90, 200, 120];
      if (y < 8 && x >= 21 && x < 27) return [200, 220, 230];
      if (y >= 28 && y < 34 && x >= 2 && x < 46) return [124, 84, 44];
      if (y >= 34 && ((x >= 6 && x < 11) || (x >= 37 && x < 42))) return [96, 64, 34];
      return null;
    },
  },
};

// The spritesheet of a station kind: no animations (the picture is drawn whole) and one collider,
// the picture's box about the station's centre. The client sorts the station by the collider's
// bottom, the picture's; the development server stops walkers at its edge.
function stationSpritesheet(kind) {
  const { title, path, w, h } = kStations[kind];
  return {
    id: `station_${kind}`,
    title,
    image_path: path,
    frame_ms: 1000,
    colliders: [{ type: 'rect', x: -w / 2, y: -h / 2, width: w, height: h }],
  };
}

function pixels(w, h, paint) {
  const rgba = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = paint(x, y);
      if (c) rgba.set([...c, 255], (y * w + x) * 4);
    }
  }
  return rgba;
}

function drawStationArt(writePng) {
  for (const { path, w, h, paint } of Object.values(kStations)) writePng(path, w, h, pixels(w, h, paint));
  writePng(kPlot.path, kPlot.w, kPlot.h, pixels(kPlot.w, kPlot.h, plotPixel));
  const sheetW = kCrops.w * kCropStates.length;
  writePng(kCrops.path, sheetW, kCrops.h, pixels(sheetW, kCrops.h, (x, y) =>
    cropPixel(kCropStates[Math.floor(x / kCrops.w)], x % kCrops.w, y)));
  writePng(kVein.path, kVein.w, kVein.h, pixels(kVein.w, kVein.h, veinPixel));
}

// The crops' spritesheet, as the registry result carries it: one single-frame animation a state.
function cropSpritesheet(id) {
  return {
    id,
    title: 'Carrot crop',
    image_path: kCrops.path,
    frame_ms: 1000,
    animations: kCropStates.map((title, i) => ({
      title,
      steps: [{ step: 1, x: i * kCrops.w, y: 0, width: kCrops.w, height: kCrops.h }],
    })),
  };
}

const kStationKinds = Object.keys(kStations);

module.exports = { drawStationArt, cropSpritesheet, stationSpritesheet, kStationKinds, kPlotImage: kPlot.path, kVeinImage: kVein.path };
