'use strict';
// The art of the scripted world's sample zone: the ground tilemap, the background colour, the
// images of the characters and the zone objects, the wolves' spritesheet (standing, walking,
// falling and lying dead), the paperdoll look of the own character, a rider on a saddled horse
// beside it, the crafting stations' sheets, the farm plots' crop sheet and the sheets of the
// figures drawn from the paperdoll look or the sample picture. The files come from
// tools/make-zone-art.js and are served from the --assets folder.
const { horseSpritesheet, horseRideLayers, kPersonCollider, kPersonCell } = require('../character-art');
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
// The sheets of the people: the players, the trader and the quest giver. Their feet are the
// collider, by which the client sorts a figure among the zone's things, seats a rider on the horse
// and measures distances and picks clicks from it. Their one frame is the box the figure is drawn
// in, whose middle the client's camera follows and its effects aim at; the figures are drawn from
// the look or the picture, not from the sheet, so it is never cut from an image. A figure drawn
// from its layered look stands on the layers' feet in the layers' cell; one drawn from
// img/sample/player.png (64 x 58, tools/make-zone-art.js) on that picture's, whose legs end 57
// rows down, in the whole picture.
const kPersonSheet = 'person';
const kPlainPersonSheet = 'person_plain';
const kPlainPersonCollider = { ...kPersonCollider, y: 57 - kPersonCollider.height };
const kPlainPersonCell = { width: 64, height: 58 };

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
    figureSheet(kPersonSheet, kPersonCollider, kPersonCell), figureSheet(kPlainPersonSheet, kPlainPersonCollider, kPlainPersonCell),
  ];
}

// A person's sheet: their feet, and one standing frame of the box they are drawn in, which every
// animation the client looks for falls back to, so that nothing of theirs animates.
function figureSheet(id, feet, cell) {
  return spritesheet({
    id, title: 'Person', frame_ms: 0, colliders: [{ type: 'rect', ...feet }],
    animations: [{ title: 'idle_down', steps: [{ step: 1, x: 0, y: 0, ...cell }] }],
  });
}

// A character's record drawn from the sample picture, on that picture's sheet.
function pictureFigure(record) {
  return { ...record, image_filepath: kArt.player, spritesheet_id: kPlainPersonSheet };
}

// A player's record drawn from the sample picture, or from `look` when it has one.
function playerFigure(record, look) {
  if (!look) return pictureFigure(record);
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

module.exports = { withSampleArt, sampleSpritesheets, playerFigure, pictureFigure, kArt, kCropSheet, kWolfSheet };
