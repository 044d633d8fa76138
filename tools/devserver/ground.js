'use strict';
// The ground's say in a walk: water and the boxes of solid things (the crafting stations) cannot be
// walked into. A walker stands on its feet, the box of its collider (a person's unless told), and a
// walk towards or across water or a solid box ends at the last point along the way where that box
// is all on clear ground, as the game server stops a walker at an obstacle. The end is that point
// itself, never rounded, so a walk from it along the shore or the box's side moves. A walker that
// stands where it could not walk (set down there) may walk out.

const { boxInWater } = require('../zone-ground');
const { kPersonCollider } = require('../character-art');

const kProbe = 1;  // at most this many world units between the points tried along a walk

// Whether two boxes {x, y, width, height} share more than an edge.
function overlap(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether a walker with feet `feet` standing at `at` in `zoneId` is on clear ground: dry, and out
// of every box of `solids` (world boxes {x, y, width, height}).
function clearAt(zoneId, at, { feet = kPersonCollider, solids = [] } = {}) {
  const box = { x: at.x + feet.x, y: at.y + feet.y, width: feet.width, height: feet.height };
  return !boxInWater(zoneId, box.x, box.y, box.width, box.height) && !solids.some((solid) => overlap(box, solid));
}

// Where a walk in `zoneId` from `from` to `to` ends: {x, y, blocked}; `ground` as for clearAt.
function walkEnd(zoneId, from, to, ground = {}) {
  const steps = Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / kProbe);
  let last = { x: from.x, y: from.y };
  let wasClear = clearAt(zoneId, last, ground);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const at = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
    const clear = clearAt(zoneId, at, ground);
    if (wasClear && !clear) return { x: last.x, y: last.y, blocked: true };
    wasClear = clear;
    last = at;
  }
  return { x: to.x, y: to.y, blocked: false };
}

module.exports = { walkEnd, clearAt };
