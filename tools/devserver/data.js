'use strict';
// Test accounts and characters of the development server, as plain data.
// Every start (and every test reset) works on a fresh deep copy, so nothing a test does lasts.

const creationOptions = {
  name: { min_length: 2, max_length: 24, pattern: '^[A-Za-z][A-Za-z0-9_ ]*$' },
  appearance: {
    body_types: ['male', 'female'],
    races: [{ key: 'human', label: 'Human' }, { key: 'elf', label: 'Elf' }],
    skin_tones: [
      { key: 'skin_1', color: '#f1c27d' }, { key: 'skin_2', color: '#c68642' }, { key: 'skin_3', color: '#8d5524' },
    ],
    hair_styles: { male: ['short', 'bald'], female: ['long', 'braid'] },
    hair_colors: [
      { key: 'black', color: '#1b1b1b' }, { key: 'dark_brown', color: '#4a2c17' },
      { key: 'auburn', color: '#a0461e' }, { key: 'blond', color: '#e0b85a' },
    ],
    defaults: { body_type: 'male', race: 'human', skin_tone: 'skin_1', hair_style: 'short', hair_color: 'black' },
  },
  // Slots and keys name pieces of the character layer manifest (tools/character-art.js).
  starter_layers: [
    { slot: 'chest', key: 'tunic_plain', key_female: 'dress_plain', tint: '#6a4c9c' },
    { slot: 'legs_feet', key: 'boots_leather', tint: '' },
  ],
  stats: { keys: ['str', 'dex', 'sta', 'int', 'wis', 'cha'], min: 8, max: 18, total: 75 },
  skills: { keys: ['mining', 'foraging', 'smithing'], min: 0, max: 5, total: 6 },
};

// The paperdoll look of a character made with these appearance choices, as the character
// records carry it in "layered_appearance": the chosen colours and the starter layers.
function layeredLook(appearance) {
  const options = creationOptions.appearance;
  const colour = (list, key) => (list.find((o) => o.key === key) || {}).color || '';
  const female = appearance.body_type === 'female';
  return {
    body: appearance.body_type,
    race: appearance.race,
    skin: appearance.skin_tone,
    skinTint: colour(options.skin_tones, appearance.skin_tone),
    hair: appearance.hair_style === 'bald' ? '' : appearance.hair_style,
    hairColor: appearance.hair_color,
    hairTint: colour(options.hair_colors, appearance.hair_color),
    layers: creationOptions.starter_layers.map((layer) => ({
      slot: layer.slot,
      key: female && layer.key_female ? layer.key_female : layer.key,
      tint: layer.tint,
    })),
  };
}

function sample(id, name, zone, lastPlayed, appearance) {
  return { id, name, zone: { name: zone }, last_played_at: lastPlayed, is_layered: true,
    layered_appearance: layeredLook(appearance) };
}

const accounts = [
  {
    username: 'ayla',
    password: 'correct horse',
    verified: true,
    banned: false,
    characters: [
      sample('c-1001', 'Ayla', 'Mistvale', '2024-05-01T18:22:00Z',
        { body_type: 'female', race: 'elf', skin_tone: 'skin_1', hair_style: 'long', hair_color: 'auburn' }),
      sample('c-1002', 'Brisk', 'Saltmarsh', '',
        { body_type: 'male', race: 'human', skin_tone: 'skin_3', hair_style: 'short', hair_color: 'black' }),
      // An id that needs percent-encoding in a path.
      sample('ab/c', 'Slash', 'Mistvale', '',
        { body_type: 'female', race: 'human', skin_tone: 'skin_2', hair_style: 'braid', hair_color: 'blond' }),
    ],
  },
  { username: 'dara', password: 'dara pass', verified: true, banned: false, characters: [] },
  { username: 'brann', password: 'brann pass', verified: true, banned: true, characters: [] },
  { username: 'cato', password: 'cato pass', verified: false, banned: false, characters: [] },
];

const maxCharacters = 4;
const assetVersion = 'dev-1';

function freshAccounts() {
  return structuredClone(accounts);
}

module.exports = { freshAccounts, maxCharacters, assetVersion, creationOptions, layeredLook };
