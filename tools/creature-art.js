'use strict';
// The sample world's grey wolf as a spritesheet, so that it can stand, walk, fall and lie dead:
// one row of 40 x 36 frames (standing and mid-stride facing right, the same facing left, three
// frames of the fall and the body lying on its side), with its animations named as the client
// names them ("idle_<direction>", "walk_<direction>", "death", "dead"), and its feet as the
// collider. Deterministic. Used by tools/make-zone-art.js (the image) and the development server
// (the sheet record).

const kW = 40;
const kFigureH = 28;
// The client draws the name plate at the top of a frame, its health bar reaching 8 rows into it:
// the frames leave rows free above the wolf's ears.
const kHeadroom = 8;
const kH = kHeadroom + kFigureH;
const kImage = 'img/sample/wolf_sheet.png';
// The feet it stands on, under its legs at the frame's bottom: the client sorts it among the
// zone's things, aims at it and measures distances to it from their middle.
const kFeet = { x: 8, y: kH - 6, width: 26, height: 6 };
const kBody = [120, 120, 126];
const kHead = [104, 104, 110];
const kLeg = [90, 90, 96];

// The standing wolf facing right; `stride` moves its legs apart.
function standing(x, y, stride) {
  if (y >= 6 && y < 18 && x >= 6 && x < 34) return kBody;
  if (y >= 2 && y < 12 && x >= 30 && x < 40) return kHead;
  const legs = stride ? [6, 16, 24, 33] : [8, 14, 26, 31];
  if (y >= 18 && y < 28 && legs.some((l) => x >= l && x < l + 3)) return kLeg;
  return null;
}

// The wolf sinking to the ground: `drop` rows lower, its legs folding under it and its head
// dropping further than its body; at `lying` it lies stretched out, greyed, legs out to the side.
function sinking(x, y, drop, lying) {
  const ground = 27;
  const top = 6 + drop, headTop = 2 + Math.round(drop * 1.4);
  if (lying) {
    if (y === 21 && x >= 33 && x < 37) return [50, 50, 54];  // the closed eye
    if (y >= 14 && y < 23 && x >= 4 && x < 32) return [100, 100, 106];
    if (y >= 17 && y < 26 && x >= 30 && x < 40) return [88, 88, 94];
    if (y >= 16 && y < 19 && x >= 0 && x < 4) return [88, 88, 94];  // the tail
    if (y >= 23 && y <= ground && [10, 15, 24, 29].some((l) => x >= l - (y - 23) && x < l - (y - 23) + 2)) return [80, 80, 86];
    return null;
  }
  if (y >= top && y < top + 12 && x >= 6 && x < 34) return kBody;
  if (y >= headTop && y < headTop + 10 && x >= 30 && x < 40) return kHead;
  if (y >= top + 12 && y <= ground && [8, 14, 26, 31].some((l) => x >= l && x < l + 3)) return kLeg;
  return null;
}

const kFrames = [
  (x, y) => standing(x, y, false),
  (x, y) => standing(x, y, true),
  (x, y) => standing(kW - 1 - x, y, false),
  (x, y) => standing(kW - 1 - x, y, true),
  (x, y) => sinking(x, y, 3, false),
  (x, y) => sinking(x, y, 6, false),
  (x, y) => sinking(x, y, 9, false),
  (x, y) => sinking(x, y, 0, true),
];

const frame = (col) => ({ x: col * kW, y: 0, width: kW, height: kH });

function wolfSpritesheet(id) {
  const titles = {
    idle_right: [0], walk_right: [0, 1], idle_left: [2], walk_left: [2, 3],
    idle_down: [0], walk_down: [0, 1], idle_up: [2], walk_up: [2, 3],
    death: [4, 5, 6, 7], dead: [7],
  };
  return {
    id,
    title: 'Grey wolf',
    image_path: kImage,
    frame_ms: 160,
    colliders: [{ type: 'rect', ...kFeet }],
    animations: Object.entries(titles).map(([title, cols]) => ({
      title, steps: cols.map((col, i) => ({ step: i + 1, ...frame(col) })),
    })),
  };
}

function drawWolf(writePng) {
  const w = kW * kFrames.length;
  const rgba = new Uint8Array(w * kH * 4);
  kFrames.forEach((paint, col) => {
    for (let y = 0; y < kH; y++) {
      for (let x = 0; x < kW; x++) {
        const c = y >= kHeadroom ? paint(x, y - kHeadroom) : null;
        if (c) rgba.set([...c, 255], (y * w + col * kW + x) * 4);
      }
    }
  });
  writePng(kImage, w, kH, rgba);
}

module.exports = { wolfSpritesheet, drawWolf };
