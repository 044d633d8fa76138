'use strict';
// The ground's say in a walk: water and the boxes of solid things (the crafting stations) cannot be
// walked into. A walker stands on its feet, the box of its collider (a person's unless told), and
// walks in steps of at most kProbe along the straight line to its target. A step that would put
// that box into water or a solid box goes on along whichever axis is still free (the walker slides
// along the shore or the box's side, as the game server moves a walker past an obstacle), and only
// a step that is blocked along both axes stops the walk there, at the last point where the box is
// all on clear ground. Points are never rounded, so a walk from a stop along the shore or the box's
// side moves. A walker that stands where it could not walk (set down there) may walk out.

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

// The way a walk in `zoneId` from `from` towards `to` goes: {path, stopped}. `path` holds `from`,
// each point where the walk's course turns (where it starts or stops sliding) and where it ends;
// `stopped` is true when it was blocked along both axes before it had taken all its steps. A
// sliding walk takes as many steps as the straight one, each along the free axis alone, so it ends
// short of `to` on the blocked axis. `ground` as for clearAt.
function walkPath(zoneId, from, to, ground = {}) {
  const steps = Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / kProbe);
  // Steps taken along each axis; a point is placed from them, so that a walk that takes every step
  // along an axis ends exactly on the target's coordinate.
  const along = (a, b, n) => (n === steps ? b : a + ((b - a) * n) / steps);
  const pointAt = (nx, ny) => ({ x: along(from.x, to.x, nx), y: along(from.y, to.y, ny) });
  // The courses a step may take, in the order tried: straight on, then (for a walk that is not
  // along an axis already) along x alone and along y alone.
  const courses = [[1, 1]];
  if (to.x !== from.x && to.y !== from.y) courses.push([1, 0], [0, 1]);
  const path = [{ x: from.x, y: from.y }];
  let nx = 0, ny = 0, course = -1, stopped = false;
  let at = path[0];
  for (let i = 1; i <= steps; i++) {
    // From where it could not walk, the walker goes straight on, out of it.
    const taken = !clearAt(zoneId, at, ground) ? 0
      : courses.findIndex(([cx, cy]) => clearAt(zoneId, pointAt(nx + cx, ny + cy), ground));
    if (taken < 0) {
      stopped = true;
      break;
    }
    if (course >= 0 && taken !== course) path.push(at);
    course = taken;
    nx += courses[taken][0];
    ny += courses[taken][1];
    at = pointAt(nx, ny);
  }
  path.push(at);
  return { path, stopped };
}

// Where a walk in `zoneId` from `from` to `to` ends: {x, y, blocked}, blocked when it does not reach
// `to`; `ground` as for clearAt.
function walkEnd(zoneId, from, to, ground = {}) {
  const { path } = walkPath(zoneId, from, to, ground);
  const end = path[path.length - 1];
  return { x: end.x, y: end.y, blocked: end.x !== to.x || end.y !== to.y };
}

module.exports = { walkEnd, walkPath, clearAt };
