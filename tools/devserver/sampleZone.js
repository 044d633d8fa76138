'use strict';
// The art of the scripted world's sample zone: the ground tilemap, the background colour and
// the images of the characters and the zone object. The files come from tools/make-zone-art.js
// and are served from the --assets folder.

const kArt = {
  ground_tilemap: 'data/ground/mistvale.json',
  background_color: '#2e4a2a',
  player: 'img/sample/player.png',
  npc: 'img/sample/wolf.png',
  object: 'img/sample/board.png',
};

// The world-state record `name` with the sample art added.
function withSampleArt(name, value) {
  if (value === undefined) return value;
  switch (name) {
    case 'Zones':
      return value.map((zone) => ({ ...zone, ground_tilemap: kArt.ground_tilemap, background_color: kArt.background_color }));
    case 'Characters':
      return value.map((c) => ({ ...c, image_filepath: c.type === 'player' ? kArt.player : kArt.npc }));
    case 'ZoneObjects':
      return value.map((o) => ({ ...o, image_filepath: kArt.object }));
    default:
      return value;
  }
}

module.exports = { withSampleArt, kArt };
