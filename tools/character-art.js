// Draws the development server's sample character layers: two body types, elf ears, three hair
// styles, underwear, a tunic, a dress and leather boots, with the layer manifest that places
// them, and a saddled horse with its spritesheet and ride manifest. Tinted layers are drawn in
// greys: skin and clothing are multiplied by their colour, hair is mapped through a ramp from
// its grey level, so that the colours chosen in the client show. Deterministic.
'use strict';
const fs = require('fs');
const path = require('path');

// The client draws a figure's name plate at the top of its frame, its health bar reaching 8 rows
// into it, and a rider's 12 rows higher, over a horse whose frame's top is at the rider's
// position: so the frames leave rows free above the figures, the horse's enough to seat its rider
// below that plate, and a person's as many, so that mounting keeps the feet where the hooves are.
const kHorseHeadroom = 16;
const kPersonHeadroom = kHorseHeadroom;
const kW = 32;  // a person's figure
const kFigureH = 48;
const kH = kPersonHeadroom + kFigureH;  // a person's frame
// A figure without a spritesheet of its own stands in a cell 64 pixels wide: the client centres
// its name plate, hit box and loading marker on that cell, so a person's frame is drawn this far
// into it (the frames' "ox").
const kCellW = 64;
const kPersonOffsetX = (kCellW - kW) / 2;
const kHorseW = 64;
const kHorseFigureH = 48;
const kHorseH = kHorseHeadroom + kHorseFigureH;
const kDirections = ['down', 'left', 'right', 'up'];  // sheet rows
const kWalkFrames = 4;  // sheet columns 1..4; column 0 stands
const kRiderCut = kPersonHeadroom + 35;  // rows of a person's frame shown on horseback
const kRiderAnchor = [16, kPersonHeadroom + 34];
// The feet a person and a horse stand on, relative to their positions: the client places a rider's
// horse by them, and the development server keeps them out of water.
const kPersonCollider = { x: kPersonOffsetX + 10, y: kPersonHeadroom + 40, width: 12, height: 8 };
// The box a person is drawn in from the layers, relative to their position: the cell, its frames'
// full height.
const kPersonCell = { width: kCellW, height: kH };
const kHorseCollider = { x: 20, y: kHorseHeadroom + 40, width: 30, height: 8 };

// A frame's pixels: null or [r, g, b] (alpha 255).
function frameCanvas(w, h) {
  return { w, h, px: new Array(w * h).fill(null) };
}
function put(c, x, y, rgb) {
  if (x >= 0 && y >= 0 && x < c.w && y < c.h) c.px[y * c.w + x] = rgb;
}
function get(c, x, y) {
  return x >= 0 && y >= 0 && x < c.w && y < c.h ? c.px[y * c.w + x] : null;
}
function grey(v) {
  return [v, v, v];
}

// Fills the pixels whose centre lies inside `inside(x, y)`; colour(x, y) gives the pixel.
function fill(c, inside, colour) {
  for (let y = 0; y < c.h; y++) {
    for (let x = 0; x < c.w; x++) {
      if (inside(x + 0.5, y + 0.5)) put(c, x, y, colour(x, y));
    }
  }
}
function ellipse(cx, cy, rx, ry) {
  return (x, y) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;
}
function rect(x0, y0, x1, y1) {
  return (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1;
}
// A segment from (ax, ay) to (bx, by) with rounded ends of radius r.
function capsule(ax, ay, bx, by, r) {
  return (x, y) => {
    const dx = bx - ax;
    const dy = by - ay;
    const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy || 1)));
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r;
  };
}
// Rows y0..y1 whose half width goes linearly from h0 to h1 around cx.
function trapezoid(cx, y0, y1, h0, h1) {
  return (x, y) => y >= y0 && y < y1 && Math.abs(x - cx) <= h0 + ((h1 - h0) * (y - y0)) / (y1 - y0);
}
function any(...shapes) {
  return (x, y) => shapes.some((s) => s(x, y));
}

// Light from the upper left: a grey level that falls off to the right of cx.
function shaded(base, cx, spread = 8) {
  return (x) => grey(Math.max(0, Math.min(255, Math.round(base - ((x + 0.5 - cx) / spread) * 22))));
}

// Every empty pixel next to a drawn one becomes the outline colour.
function outline(c, rgb) {
  const edge = [];
  for (let y = 0; y < c.h; y++) {
    for (let x = 0; x < c.w; x++) {
      if (get(c, x, y)) continue;
      if (get(c, x - 1, y) || get(c, x + 1, y) || get(c, x, y - 1) || get(c, x, y + 1)) edge.push([x, y]);
    }
  }
  for (const [x, y] of edge) put(c, x, y, rgb);
}

// The frame `c` with `rows` empty rows above it.
function withHeadroom(c, rows) {
  const out = frameCanvas(c.w, c.h + rows);
  c.px.forEach((v, i) => { out.px[rows * c.w + i] = v; });
  return out;
}

function mirrored(c) {
  const out = frameCanvas(c.w, c.h);
  for (let y = 0; y < c.h; y++) for (let x = 0; x < c.w; x++) put(out, c.w - 1 - x, y, get(c, x, y));
  return out;
}

// Where a person's parts are in one frame. `step` is 0 standing, else 1..4 of the walk.
function pose(body, direction, step) {
  const swing = step === 0 ? 0 : [1, 0, -1, 0][step - 1];
  const bob = step === 2 || step === 4 ? 1 : 0;
  const female = body === 'female';
  const side = direction === 'left' || direction === 'right';
  const p = {
    side,
    back: direction === 'up',
    female,
    swing,
    head: { cx: 16, cy: 13 + bob, rx: 6, ry: 7 },
    shoulder: female ? 6 : 7,
    waist: female ? 4 : 5,
    hip: female ? 6 : 5,
    neckY: 19 + bob,
    waistY: (female ? 30 : 32) + bob,
    hipY: 34 + bob,
  };
  if (side) {
    // Drawn facing left; the right-facing row is its mirror.
    p.head.cx = 15;
    p.arms = [[16, 23 + bob, 16 - 4 * swing, 34 + bob]];
    p.legs = [[16, 33 + bob, 16 + 4 * swing, 45], [16, 33 + bob, 16 - 4 * swing, 45]];
  } else {
    const lift = (s) => (step === 0 ? 0 : s === swing ? 2 : 0);
    p.arms = [[16 - p.shoulder - 1, 22 + bob, 16 - p.shoulder - 1, 34 + bob - lift(-1)],
      [16 + p.shoulder, 22 + bob, 16 + p.shoulder, 34 + bob - lift(1)]];
    p.legs = [[13.5, 33 + bob, 13.5, 45 - lift(1)], [18.5, 33 + bob, 18.5, 45 - lift(-1)]];
  }
  return p;
}

function torsoShape(p, from, to) {
  if (p.side) return trapezoid(16, from, to, 3.5, 3.5);
  return (x, y) => {
    if (y < from || y >= to) return false;
    let half;
    if (y < p.waistY) half = p.shoulder + ((p.waist - p.shoulder) * (y - p.neckY)) / (p.waistY - p.neckY);
    else half = p.waist + ((p.hip - p.waist) * (y - p.waistY)) / (p.hipY - p.waistY);
    return Math.abs(x - 16) <= half;
  };
}

// The pieces. Each draws one frame of its layer for a pose.
const kSkinOutline = grey(96);
const kHairOutline = grey(30);

function drawBody(c, p) {
  const h = p.head;
  const legs = p.legs.map((l) => capsule(...l, 2));
  // On the side view the far leg is a shade darker.
  if (p.side) fill(c, legs[1], () => grey(185));
  fill(c, any(torsoShape(p, p.neckY + 1, p.hipY + 1), rect(14, p.neckY - 1, 18, p.neckY + 2)), shaded(235, 16));
  fill(c, p.side ? legs[0] : any(...legs), shaded(225, 16));
  fill(c, any(...p.arms.map((a) => capsule(...a, 1.6))), shaded(215, 16));
  fill(c, ellipse(h.cx, h.cy, h.rx, h.ry), shaded(240, h.cx, 6));
  outline(c, kSkinOutline);
  if (p.back) return;
  const eye = grey(60);
  if (p.side) {
    put(c, h.cx - 4, h.cy, eye);
    put(c, h.cx - h.rx - 1, h.cy + 1, grey(220));  // the nose
  } else {
    put(c, h.cx - 3, h.cy, eye);
    put(c, h.cx + 2, h.cy, eye);
    put(c, h.cx - 1, h.cy + 4, grey(150));
    put(c, h.cx, h.cy + 4, grey(150));
  }
}

function drawEars(c, p) {
  const h = p.head;
  const ear = (x, y, dir) => {
    for (let i = 0; i < 4; i++) {
      put(c, x + dir * i, y - i, grey(225));
      if (i < 3) put(c, x + dir * i, y - i + 1, grey(200));
    }
  };
  if (p.side) ear(h.cx + 2, h.cy + 1, 1);
  else {
    ear(h.cx - h.rx, h.cy + 1, -1);
    ear(h.cx + h.rx - 1, h.cy + 1, 1);
  }
  outline(c, kSkinOutline);
}

function drawUnderwear(c, p) {
  const cloth = [214, 206, 188];
  fill(c, any(torsoShape(p, p.hipY - 3, p.hipY + 1), ...p.legs.map((l) => capsule(l[0], l[1], l[0], l[1] + 3, 2.2))),
    () => cloth);
  if (p.female) fill(c, torsoShape(p, p.neckY + 5, p.neckY + 8), () => cloth);
  outline(c, [120, 110, 96]);
}

function drawBoots(c, p) {
  const trousers = [92, 84, 74];
  const leather = [88, 54, 30];
  fill(c, any(torsoShape(p, p.hipY - 3, p.hipY + 1), ...p.legs.map((l) => capsule(...l, 2.3))), (x) =>
    x < 16 ? trousers : trousers.map((v) => v - 12));
  fill(c, any(...p.legs.map((l) => capsule(l[2], l[3] - 3, l[2] + (p.side ? -1.5 : 0), l[3], 2.3))), () => leather);
  outline(c, [40, 28, 20]);
}

function drawTunic(c, p) {
  const sleeves = p.arms.map((a) => capsule(a[0], a[1], a[0] + (a[2] - a[0]) * 0.5, a[1] + (a[3] - a[1]) * 0.5, 2.2));
  fill(c, any(torsoShape(p, p.neckY, p.hipY + 3), ...sleeves), shaded(235, 16, 7));
  fill(c, torsoShape(p, p.waistY, p.waistY + 2), () => grey(120));  // the belt
  if (!p.side && !p.back) fill(c, rect(15, p.neckY, 17, p.neckY + 4), () => grey(170));  // the collar
  outline(c, grey(80));
}

function drawDress(c, p) {
  const sleeves = p.arms.map((a) => capsule(a[0], a[1], a[0] + (a[2] - a[0]) * 0.3, a[1] + (a[3] - a[1]) * 0.3, 2.2));
  const skirt = p.side ? trapezoid(16, p.waistY, 42, 4, 6 + Math.abs(p.swing)) : trapezoid(16, p.waistY, 42, p.waist, 9);
  fill(c, any(torsoShape(p, p.neckY, p.waistY + 1), skirt, ...sleeves), shaded(235, 16, 7));
  fill(c, torsoShape(p, p.waistY - 1, p.waistY + 1), () => grey(150));  // the sash
  for (let x = 0; x < kW; x++) if (get(c, x, 41)) put(c, x, 41, grey(190));  // the hem
  outline(c, grey(80));
}

// Hair is drawn on grey levels near 0.66 (the ramp's pure colour), lighter on top.
function hairShade(x, y, h) {
  const v = 168 + (y < h.cy - 4 ? 40 : 0) - ((x + 0.5 - h.cx) / 6) * 18;
  return grey(Math.round(Math.max(60, Math.min(250, v))));
}
function hairCap(p) {
  const h = p.head;
  const top = ellipse(h.cx, h.cy - 1, h.rx + 1, h.ry);
  if (p.back) return (x, y) => top(x, y) && y < h.cy + 5;
  if (p.side) return (x, y) => top(x, y) && (y < h.cy - 2 || (x > h.cx - 1 && y < h.cy + 4));
  return (x, y) => top(x, y) && (y < h.cy - 3 || ((x < h.cx - 4 || x > h.cx + 4) && y < h.cy + 1));
}
const hairStyles = {
  short: (p) => hairCap(p),
  long: (p) => {
    const h = p.head;
    const fall = p.back ? rect(h.cx - h.rx - 1, h.cy, h.cx + h.rx + 1, 30)
      : p.side ? rect(h.cx, h.cy - 2, h.cx + h.rx + 1, 30)
        : any(rect(h.cx - h.rx - 1, h.cy - 2, h.cx - h.rx + 2, 29), rect(h.cx + h.rx - 2, h.cy - 2, h.cx + h.rx + 1, 29));
    return any(hairCap(p), fall);
  },
  braid: (p) => {
    const h = p.head;
    const x = p.back ? h.cx : p.side ? h.cx + 4 : h.cx + 6;
    const links = [];
    for (let y = h.cy + 3; y < 36; y += 3) links.push(ellipse(x + (p.back ? 0 : 0.5), y, 1.7, 1.8));
    return any(hairCap(p), ...links);
  },
};
function drawHair(style) {
  return (c, p) => {
    fill(c, hairStyles[style](p), (x, y) => hairShade(x, y, p.head));
    outline(c, kHairOutline);
  };
}

const kPieces = [
  { name: 'body', kind: 'body', perBody: true, draw: drawBody },
  { name: 'underwear', kind: 'underwear', perBody: true, draw: drawUnderwear, noRide: true },
  // Heads are alike on both bodies: these share one image.
  { name: 'ears_elf', kind: 'ears', draw: drawEars, shared: true },
  { name: 'hair_short', kind: 'hair', draw: drawHair('short'), shared: true },
  { name: 'hair_long', kind: 'hair', draw: drawHair('long'), shared: true },
  { name: 'hair_braid', kind: 'hair', draw: drawHair('braid'), shared: true },
  { name: 'tunic_plain', kind: 'chest', draw: drawTunic },
  { name: 'dress_plain', kind: 'chest', draw: drawDress },
  { name: 'boots_leather', kind: 'legs_feet', draw: drawBoots, noRide: true },
];
const kBodies = ['male', 'female'];

function sheetOf(w, h, columns, rows, drawFrame) {
  const rgba = new Uint8Array(w * columns * h * rows * 4);
  const stride = w * columns;
  for (let row = 0; row < rows; row++) {
    for (let col = 0; col < columns; col++) {
      const c = drawFrame(row, col);
      for (let y = 0; y < h; y++) {
        for (let x = 0; x < w; x++) {
          const v = get(c, x, y);
          if (v) rgba.set([...v, 255], ((row * h + y) * stride + col * w + x) * 4);
        }
      }
    }
  }
  return rgba;
}

function personFrame(draw, body, row, col) {
  const direction = kDirections[row];
  const facing = direction === 'right' ? 'left' : direction;
  const c = frameCanvas(kW, kFigureH);
  draw(c, pose(body, facing, col));
  return withHeadroom(direction === 'right' ? mirrored(c) : c, kPersonHeadroom);
}

// Frame rectangles of every animation of a sheet laid out by direction rows and walk columns,
// each drawn `ox` pixels right of the owner's position when given.
function animations(w, h, cut = h, ox = 0) {
  const out = {};
  const frame = (col, row) => ({ x: col * w, y: row * h, w, h: cut, ...(ox ? { ox } : {}) });
  kDirections.forEach((direction, row) => {
    out[`idle_${direction}`] = [frame(0, row)];
    out[`walk_${direction}`] = [];
    for (let col = 1; col <= kWalkFrames; col++) out[`walk_${direction}`].push(frame(col, row));
  });
  return out;
}

// The client faces eight ways but looks the ride art up by the exact name, so the ride manifest
// and the riders' seated frames also carry the diagonals: each shows its side's row, as the
// client's own fallback for a sheet would ("walk_downleft" is "walk_left").
function withDiagonals(byName) {
  const out = { ...byName };
  for (const [name, value] of Object.entries(byName)) {
    const cut = name.lastIndexOf('_');
    const side = name.slice(cut + 1);
    if (side !== 'left' && side !== 'right') continue;
    for (const vertical of ['down', 'up']) out[`${name.slice(0, cut)}_${vertical}${side}`] = value;
  }
  return out;
}

function drawPeople(out, writePng) {
  const pieces = {};
  for (const piece of kPieces) {
    for (const body of kBodies) {
      // Body pieces are named after their body type and hold that body only.
      const key = piece.perBody ? `${piece.name}_${body}` : piece.name;
      const image = `img/characters/layers/${piece.shared ? piece.name : `${piece.name}_${body}`}.png`;
      if (!piece.shared || body === kBodies[0]) {
        writePng(image, kW * (kWalkFrames + 1), kH * kDirections.length,
          sheetOf(kW, kH, kWalkFrames + 1, kDirections.length, (row, col) => personFrame(piece.draw, body, row, col)));
      }
      const record = { image, animations: animations(kW, kH, kH, kPersonOffsetX) };
      if (!piece.noRide) {
        const seated = animations(kW, kH, kRiderCut);
        const idle = withDiagonals(Object.fromEntries(Object.entries(seated).filter(([name]) => name.startsWith('idle_'))));
        record.ride = { image, anchor: kRiderAnchor, animations: idle };
      }
      pieces[key] ??= { kind: piece.kind, bodies: {} };
      pieces[key].bodies[body] = record;
    }
  }
  const manifest = { version: 1, collider: kPersonCollider, pieces };
  fs.mkdirSync(path.join(out, 'img/characters/layers'), { recursive: true });
  fs.writeFileSync(path.join(out, 'img/characters/layers/manifest.json'), JSON.stringify(manifest));
}

// The horse, drawn facing left for the side rows. `step` as for people.
const kCoat = [150, 92, 50];
const kMane = [52, 36, 26];
const kHoof = [42, 38, 36];
function horsePose(direction, step) {
  return {
    direction,
    swing: step === 0 ? 0 : [1, 0, -1, 0][step - 1],
    bob: step === 2 || step === 4 ? 1 : 0,
    lift: (s) => (step !== 0 && s === (step === 1 ? 1 : step === 3 ? -1 : 0) ? 2 : 0),
  };
}
// Where the rider sits in a horse figure, and the seat's height above the figure's top.
function saddlePoint(direction, step) {
  const bob = step === 2 || step === 4 ? 1 : 0;
  return direction === 'left' ? [37, 18 + bob] : direction === 'right' ? [kHorseW - 37, 18 + bob] : [32, 16 + bob];
}

function coatShade(cx) {
  return (x) => kCoat.map((v) => Math.round(v * (1.08 - ((x + 0.5 - cx) / 30) * 0.25)));
}

function horseHeadFront(c, h) {
  fill(c, any(capsule(32, 10 + h.bob, 32, 25 + h.bob, 4.2), ellipse(32, 11 + h.bob, 5, 5)), coatShade(32));
  fill(c, ellipse(32, 25 + h.bob, 3.2, 2.5), () => [110, 70, 50]);
  fill(c, any(capsule(28, 3 + h.bob, 29, 8 + h.bob, 1.2), capsule(36, 3 + h.bob, 35, 8 + h.bob, 1.2)), () => kCoat);
  fill(c, rect(31, 5 + h.bob, 34, 12 + h.bob), () => kMane);  // the forelock
  put(c, 29, 12 + h.bob, [20, 16, 14]);
  put(c, 35, 12 + h.bob, [20, 16, 14]);
}

function drawHorse(c, h) {
  const b = h.bob;
  if (h.direction === 'left') {
    const legs = [[25, 45, 1], [28, 45, -1], [45, 45, -1], [48, 45, 1]];
    legs.forEach(([x, y, s], i) => {
      const dark = i % 2 === 1;
      fill(c, capsule(x, 29 + b, x + 4 * s * h.swing, y, 1.9), () => (dark ? kCoat.map((v) => v - 30) : kCoat));
      fill(c, capsule(x + 4 * s * h.swing, y - 1, x + 4 * s * h.swing, y, 1.9), () => kHoof);
    });
    fill(c, capsule(52, 21 + b, 57, 36 + b, 2.2), () => kMane);  // the tail
    fill(c, any(ellipse(37, 25 + b, 15, 8), capsule(25, 22 + b, 16, 11 + b, 4.2)), coatShade(37));
    fill(c, capsule(15, 10 + b, 8, 17 + b, 3.4), coatShade(15));
    fill(c, capsule(17, 5 + b, 18, 8 + b, 1.2), () => kCoat);  // the ear
    fill(c, capsule(25, 16 + b, 17, 6 + b, 1.6), () => kMane);
    put(c, 12, 11 + b, [20, 16, 14]);
  } else if (h.direction === 'down') {
    for (const [x, s] of [[28, 1], [36, -1]]) {
      const end = 45 - h.lift(s);
      fill(c, capsule(x, 30 + b, x, end, 2), () => kCoat.map((v) => v - 10));
      fill(c, capsule(x, end - 1, x, end, 2), () => kHoof);
    }
    fill(c, ellipse(32, 26 + b, 10, 9), coatShade(32));
    horseHeadFront(c, h);
  } else {
    for (const [x, s] of [[27, 1], [37, -1]]) {
      const end = 45 - h.lift(s);
      fill(c, capsule(x, 30 + b, x, end, 2.2), () => kCoat.map((v) => v - 10));
      fill(c, capsule(x, end - 1, x, end, 2.2), () => kHoof);
    }
    fill(c, any(ellipse(32, 24 + b, 11, 10), capsule(32, 6 + b, 32, 14 + b, 3.5)), coatShade(32));
    fill(c, capsule(32, 3 + b, 32, 16 + b, 1.5), () => kMane);
    fill(c, capsule(32, 26 + b, 32, 40 + b, 2.4), () => kMane);  // the tail
  }
  outline(c, [40, 26, 18]);
}

const kBlanket = [150, 44, 44];
const kLeather = [96, 60, 30];
const kStrap = [58, 38, 24];

function drawSaddle(c, h) {
  const [sx, sy] = saddlePoint(h.direction, 0);
  const y = sy + h.bob;
  if (h.direction === 'left') {
    fill(c, rect(sx - 7, y, sx + 7, y + 8), (x, yy) => (yy === y + 7 || x === sx - 7 || x === sx + 6 ? [200, 170, 80] : kBlanket));
    fill(c, any(ellipse(sx, y, 6, 2.5), rect(sx - 6, y - 1, sx + 6, y + 2)), () => kLeather);
    fill(c, rect(sx - 1, y + 8, sx + 1, y + 16), () => kStrap);  // the girth
  } else {
    fill(c, rect(sx - 8, y - 1, sx + 8, y + 3), () => kBlanket);
    fill(c, rect(sx - 6, y - 2, sx + 6, y + 1), () => kLeather);
  }
  outline(c, [40, 26, 18]);
}

function drawBridle(c, h) {
  const b = h.bob;
  if (h.direction === 'left') {
    fill(c, any(capsule(9, 14 + b, 13, 16 + b, 0.8), capsule(17, 8 + b, 14, 16 + b, 0.8), capsule(13, 10 + b, 17, 9 + b, 0.8)),
      () => kStrap);
    put(c, 9, 16 + b, [190, 190, 200]);  // the bit
  } else if (h.direction === 'down') {
    fill(c, any(rect(28, 20 + b, 37, 21 + b), rect(28, 9 + b, 37, 10 + b), rect(28, 9 + b, 29, 21 + b), rect(36, 9 + b, 37, 21 + b)),
      () => kStrap);
  }
}

function drawReins(c, h) {
  const b = h.bob;
  const [sx, sy] = saddlePoint(h.direction, 0);
  if (h.direction === 'left') fill(c, capsule(9, 16 + b, sx - 4, sy - 3 + b, 0.6), () => kStrap);
  else if (h.direction === 'down') {
    fill(c, any(capsule(28, 21 + b, 26, sy - 1 + b, 0.6), capsule(36, 21 + b, 38, sy - 1 + b, 0.6)), () => kStrap);
  }
}

// What lies over the rider: the saddle flap and stirrup at the side, the horse's head in front.
function drawFront(c, h) {
  const [sx, sy] = saddlePoint(h.direction, 0);
  const y = sy + h.bob;
  if (h.direction === 'left') {
    fill(c, rect(sx - 3, y + 1, sx + 3, y + 9), () => kLeather);
    fill(c, rect(sx - 2, y + 9, sx + 2, y + 11), () => [170, 170, 176]);
    outline(c, [40, 26, 18]);
  } else if (h.direction === 'down') {
    horseHeadFront(c, h);
    outline(c, [40, 26, 18]);
    drawBridle(c, h);
  }
}

function horseFrame(draw, row, col) {
  const direction = kDirections[row];
  const c = frameCanvas(kHorseW, kHorseFigureH);
  draw(c, horsePose(direction === 'right' ? 'left' : direction, col));
  return withHeadroom(direction === 'right' ? mirrored(c) : c, kHorseHeadroom);
}

const kHorseImages = {
  horse: 'img/characters/mounts/horse_bay.png',
  saddle: 'img/characters/mounts/saddle.png',
  bridle: 'img/characters/mounts/bridle.png',
  reins: 'img/characters/mounts/reins.png',
  front: 'img/characters/mounts/front.png',
};
const kHorseRide = 'data/mounts/horse_bay_ride.json';

// The horse's spritesheet record, as the game server sends it in its registry.
function horseSpritesheet(id) {
  const rects = animations(kHorseW, kHorseH);
  return {
    id,
    title: 'Bay horse',
    image_path: kHorseImages.horse,
    frame_ms: 140,
    colliders: [{ type: 'rect', ...kHorseCollider }],
    animations: Object.entries(rects).map(([title, frames]) => ({
      title,
      steps: frames.map((f, i) => ({ step: i + 1, x: f.x, y: f.y, width: f.w, height: f.h })),
    })),
  };
}

// The ride layers a mounted character carries for this horse.
function horseRideLayers() {
  return { meta: kHorseRide, saddle: kHorseImages.saddle, bridle: kHorseImages.bridle, reins: kHorseImages.reins,
    front: kHorseImages.front };
}

function drawHorses(out, writePng) {
  const draws = { horse: drawHorse, saddle: drawSaddle, bridle: drawBridle, reins: drawReins, front: drawFront };
  for (const [name, image] of Object.entries(kHorseImages)) {
    writePng(image, kHorseW * (kWalkFrames + 1), kHorseH * kDirections.length,
      sheetOf(kHorseW, kHorseH, kWalkFrames + 1, kDirections.length, (row, col) => horseFrame(draws[name], row, col)));
  }
  const rects = animations(kHorseW, kHorseH);
  const saddlePoints = {};
  for (const name of Object.keys(rects)) {
    const direction = name.slice(name.indexOf('_') + 1);
    saddlePoints[name] = rects[name].map((_, i) => {
      const [x, y] = saddlePoint(direction, name.startsWith('walk_') ? i + 1 : 0);
      return [x, kHorseHeadroom + y];
    });
  }
  const ride = {
    cell: kHorseW,
    animations: withDiagonals(rects),
    saddle_points: withDiagonals(saddlePoints),
    rider: { cell: kW, anchor: kRiderAnchor },
  };
  fs.mkdirSync(path.join(out, path.dirname(kHorseRide)), { recursive: true });
  fs.writeFileSync(path.join(out, kHorseRide), JSON.stringify(ride));
}

module.exports = {
  drawPeople, drawHorses, horseSpritesheet, horseRideLayers, kPersonCollider, kPersonCell, kHorseCollider,
};
