'use strict';
// The ground's say in a walk: water cannot be walked into. A walker stands on its feet, the box
// of its collider (a person's unless told), and a walk towards or across water ends at the last
// point along the way where that box is all on dry ground, as the game server stops a walker at
// an obstacle. The end is that point itself, never rounded, so a walk from it along the shore
// moves. A walker that stands in water (set down there) may walk out of it.

const { boxInWater } = require('../zone-ground');
const { kPersonCollider } = require('../character-art');

const kProbe = 1;  // at most this many world units between the points tried along a walk

// Whether a walker with feet `feet` standing at `at` in `zoneId` is on dry ground.
function dryAt(zoneId, at, feet = kPersonCollider) {
  return !boxInWater(zoneId, at.x + feet.x, at.y + feet.y, feet.width, feet.height);
}

// Where a walk in `zoneId` from `from` to `to` ends: {x, y, blocked}.
function walkEnd(zoneId, from, to, feet = kPersonCollider) {
  const steps = Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / kProbe);
  let last = { x: from.x, y: from.y };
  let wasDry = dryAt(zoneId, last, feet);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const at = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
    const dry = dryAt(zoneId, at, feet);
    if (wasDry && !dry) return { x: last.x, y: last.y, blocked: true };
    wasDry = dry;
    last = at;
  }
  return { x: to.x, y: to.y, blocked: false };
}

module.exports = { walkEnd, dryAt };
