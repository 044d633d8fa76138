'use strict';
// The ground's say in a walk: water cannot be walked into. A walk towards or across it ends at
// the last point on dry ground along the way, as the game server stops a walker at an obstacle.

const { isWater } = require('../zone-ground');

const kProbe = 2;  // world units between the points tried along a walk

// Where a walk in `zoneId` from `from` to `to` ends: {x, y, blocked}.
function walkEnd(zoneId, from, to) {
  const length = Math.hypot(to.x - from.x, to.y - from.y);
  const steps = Math.ceil(length / kProbe);
  let last = { x: from.x, y: from.y };
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const at = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
    if (isWater(zoneId, at.x, at.y)) return { x: Math.round(last.x), y: Math.round(last.y), blocked: true };
    last = at;
  }
  return { x: to.x, y: to.y, blocked: false };
}

module.exports = { walkEnd };
