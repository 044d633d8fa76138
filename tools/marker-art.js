'use strict';
// The quest markers drawn over NPCs, 32 x 32 each on a round dark badge: an exclamation mark for
// a quest on offer, a question mark to turn one in (grey while it is still in progress), three
// dots to talk and a tick for a completed one. Deterministic. Used by tools/make-zone-art.js.

const kGold = [246, 200, 60];
const kGrey = [150, 150, 150];

// Strokes in a 32 x 32 cell centred on (0, 0): a segment from (ax, ay) to (bx, by) of half-width w.
function nearSegment(x, y, [ax, ay, bx, by], w) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy || 1)));
  return Math.hypot(x - ax - t * dx, y - ay - t * dy) <= w;
}

function questionMark(x, y) {
  const r = Math.hypot(x, y + 4);
  const hook = r > 4 && r < 7.5 && (y < -4 || x > 0);  // the curve, open at its lower left
  return hook || nearSegment(x, y, [1, 2, 0, 5], 1.8) || Math.hypot(x, y - 9.5) < 2.2;
}

const kMarkers = {
  exclamation: { colour: kGold, mark: (x, y) => nearSegment(x, y, [0, -9, 0, 3], 2.2) || Math.hypot(x, y - 9) < 2.3 },
  question: { colour: kGold, mark: questionMark },
  question_grayscale: { colour: kGrey, mark: questionMark },
  ellipsis: { colour: kGold, mark: (x, y) => [-7, 0, 7].some((cx) => Math.hypot(x - cx, y) < 2.6) },
  checked: { colour: kGold, mark: (x, y) => nearSegment(x, y, [-7, 0, -2, 6], 2) || nearSegment(x, y, [-2, 6, 8, -7], 2) },
};

function drawMarkerIcons(writePng) {
  for (const [name, { colour, mark }] of Object.entries(kMarkers)) {
    const rgba = new Uint8Array(32 * 32 * 4);
    for (let py = 0; py < 32; py++) {
      for (let px = 0; px < 32; px++) {
        const x = px - 15.5, y = py - 15.5, r = Math.hypot(x, y);
        if (r > 15.5) continue;
        const c = r > 14 ? [60, 46, 30] : mark(x, y) ? colour : [36, 30, 40];
        rgba.set([...c, 255], (py * 32 + px) * 4);
      }
    }
    writePng(`img/ui/icons/icon_${name}.webp`, 32, 32, rgba);
  }
}

module.exports = { drawMarkerIcons };
