'use strict';
// The art of the scripted world's sample zone: the ground tilemap, the background colour, the
// images of the characters and the zone objects, the wolves' spritesheet (standing, walking,
// falling and lying dead), the paperdoll look of the own character, a rider on a saddled horse
// beside it, the crafting stations' sheets and the farm plots' crop sheet. The files come from
// tools/make-zone-art.js and are served from the --assets folder.
const { horseSpritesheet, horseRideLayers, kPersonCollider } = require('../character-art');
const { spritesheet } = require('./records');
const { cropSpritesheet, stationSpritesheet, kStationKinds } = require('../station-art');
const { wolfSpritesheet } = require('../creature-art');

const kArt = {
  ground_tilemap: 'data/ground/mistvale.json',
  background_color: '#2e4a2a',
  player: 'img/sample/player.png',
  npc: 'img/sample/wolf.png',
  object: 'img/sample/board.png',
  portal: 'img/sample/portal.png',
  door: 'img/sample/door.png',
};
const kHorse = 'horse_bay';
// The wolves' sheet: they stand, walk, fall and lie dead by it.
const kWolfSheet = 'wolf_grey';
const kCropSheet = 'crop_carrot';
// The players' sheets: the feet a player figure stands on, by which the client sorts it among
// the zone's things, seats a rider on the horse and measures distances to it. A figure drawn from
// its layered look stands on the layers' feet; one drawn from img/sample/player.png on that
// picture's, whose legs end 57 rows down. The figures are drawn from the look or the image, so
// the sheets have no animations.
const kPersonSheet = 'person';
const kPlainPersonSheet = 'person_plain';
const kPlainPersonCollider = { ...kPersonCollider, y: 57 - kPersonCollider.height };

// Another player, riding, so that the mounted paperdoll shows.
const kRider = {
  id: 'c-rider-1', name: 'Wren', type: 'player', zone_id: 'mistvale', x: 600, y: 250,
  vital_hp: 100, vital_hp_max: 100,
  is_layered: true,
  layered_appearance: {
    body: 'male', race: 'human', skin: 'skin_2', skinTint: '#c68642', hair: 'short', hairColor: 'auburn',
    hairTint: '#a0461e',
    layers: [{ slot: 'chest', key: 'tunic_plain', tint: '#b03a2e' }, { slot: 'legs_feet', key: 'boots_leather', tint: '' }],
  },
  spritesheet_id: kPersonSheet,
  spritesheet: { selected: 'idle_left' },
  mounted: true,
  mount_spritesheet_id: kHorse,
  mount_ride_layers: horseRideLayers(),
};

// The spritesheets the sample characters and stations use, as the registry result carries them.
function sampleSpritesheets() {
  return [
    spritesheet(horseSpritesheet(kHorse)), spritesheet(cropSpritesheet(kCropSheet)), spritesheet(wolfSpritesheet(kWolfSheet)),
    ...kStationKinds.map((kind) => spritesheet(stationSpritesheet(kind))),
    feetSheet(kPersonSheet, kPersonCollider), feetSheet(kPlainPersonSheet, kPlainPersonCollider),
  ];
}

// A player figure's sheet: its feet, and nothing to animate.
function feetSheet(id, feet) {
  return spritesheet({ id, title: 'Person', frame_ms: 0, colliders: [{ type: 'rect', ...feet }] });
}

// A player's record drawn from the sample picture, or from `look` when it has one.
function playerFigure(record, look) {
  if (!look) return { ...record, image_filepath: kArt.player, spritesheet_id: kPlainPersonSheet };
  return { ...record, image_filepath: kArt.player, spritesheet_id: kPersonSheet, is_layered: true, layered_appearance: look };
}

// The world-state record `name` with the sample art added; `who` is the connected character
// (its id and, when its record has one, its layered look).
function withSampleArt(name, value, who) {
  if (value === undefined) return value;
  switch (name) {
    case 'Zones':
      return value.map((zone) => ({ ...zone, ground_tilemap: kArt.ground_tilemap, background_color: kArt.background_color }));
    case 'Characters': {
      const characters = value.map((c) => {
        if (c.type === 'player') return playerFigure(c, c.id === who.characterId ? who.look : undefined);
        return { ...c, image_filepath: kArt.npc, spritesheet_id: kWolfSheet };
      });
      return [...characters, structuredClone(kRider)];
    }
    case 'ZoneObjects':
      return value.map((o) => ({ ...o, image_filepath: kArt.object }));
    default:
      return value;
  }
}

module.exports = { withSampleArt, sampleSpritesheets, playerFigure, kArt, kCropSheet, kWolfSheet };
