'use strict';
// The ground of the sample zones, cell by cell, shared by the art that draws it
// (tools/make-zone-art.js) and the development server that keeps walkers out of its water.
// Tile ids 1..4: grass, dark grass, path, water; each cell is kTile world units square.

const kTile = 32;
const kWater = 4;
const kMistvaleCells = 64;
const kSunreachCells = 32;

// A small repeatable noise in 0..1 for pixel (x, y) and a seed.
function noise(x, y, seed) {
  let h = (x * 374761393 + y * 668265263 + seed * 2147483647) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177) >>> 0;
  return ((h ^ (h >>> 16)) >>> 0) / 4294967295;
}

// Mistvale: grass with darker patches, two crossing paths and a pond south of the path.
function mistvaleTile(col, row) {
  const pond = (col - 22) ** 2 + (row - 16) ** 2 < 20;
  const path = Math.abs(row - 11) <= 1 || Math.abs(col - 15) <= 1;
  return pond ? kWater : path ? 3 : noise(col, row, 3) < 0.3 ? 2 : 1;
}

// Sunreach: sandy paths with patches of grass and a pool.
function sunreachTile(col, row) {
  const pool = (col - 20) ** 2 + (row - 8) ** 2 < 9;
  return pool ? kWater : noise(col, row, 5) < 0.15 ? 1 : 3;
}

const kZones = {
  mistvale: { cells: kMistvaleCells, tile: mistvaleTile },
  sunreach: { cells: kSunreachCells, tile: sunreachTile },
};

// Every cell of a zone's ground, row by row, as its tilemap lists them.
function groundCells(zoneId) {
  const { cells, tile } = kZones[zoneId];
  const out = [];
  for (let row = 0; row < cells; row++) {
    for (let col = 0; col < cells; col++) out.push(tile(col, row));
  }
  return out;
}

// Whether the world point (x, y) of a zone lies in its water.
function isWater(zoneId, x, y) {
  const zone = kZones[zoneId];
  if (!zone) return false;
  const col = Math.floor(x / kTile), row = Math.floor(y / kTile);
  if (col < 0 || row < 0 || col >= zone.cells || row >= zone.cells) return false;
  return zone.tile(col, row) === kWater;
}

// Whether any of the w x h box at (x, y) of a zone lies in its water; a box that only touches a
// water cell's edge does not.
function boxInWater(zoneId, x, y, w, h) {
  const first = (v) => Math.floor(v / kTile), last = (v) => Math.ceil(v / kTile) - 1;
  for (let row = first(y); row <= last(y + h); row++) {
    for (let col = first(x); col <= last(x + w); col++) {
      if (isWater(zoneId, col * kTile, row * kTile)) return true;
    }
  }
  return false;
}

module.exports = { kTile, noise, groundCells, isWater, boxInWater };
