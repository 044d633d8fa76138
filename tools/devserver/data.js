'use strict';
// Test accounts and characters of the development server, as plain data.
// Every start (and every test reset) works on a fresh deep copy, so nothing a test does lasts.

const accounts = [
  {
    username: 'ayla',
    password: 'correct horse',
    verified: true,
    banned: false,
    characters: [
      { id: 'c-1001', name: 'Ayla', zone: { name: 'Mistvale' }, last_played_at: '2024-05-01T18:22:00Z', is_layered: false },
      { id: 'c-1002', name: 'Brisk', zone: { name: 'Saltmarsh' }, last_played_at: '', is_layered: false },
      // An id that needs percent-encoding in a path.
      { id: 'ab/c', name: 'Slash', zone: { name: 'Mistvale' }, last_played_at: '', is_layered: false },
    ],
  },
  { username: 'dara', password: 'dara pass', verified: true, banned: false, characters: [] },
  { username: 'brann', password: 'brann pass', verified: true, banned: true, characters: [] },
  { username: 'cato', password: 'cato pass', verified: false, banned: false, characters: [] },
];

const maxCharacters = 4;
const assetVersion = 'dev-1';

const creationOptions = {
  name: { min_length: 2, max_length: 24, pattern: '^[A-Za-z][A-Za-z0-9_ ]*$' },
  appearance: {
    body_types: ['male', 'female'],
    races: [{ key: 'human', label: 'Human' }, { key: 'elf', label: 'Elf' }],
    skin_tones: [{ key: 'skin_1', color: '#f1c27d' }, { key: 'skin_2', color: '#c68642' }],
    hair_styles: { male: ['short', 'bald'], female: ['long', 'braid'] },
    hair_colors: [{ key: 'black', color: '#1b1b1b' }, { key: 'dark_brown', color: '#4a2c17' }],
    defaults: { body_type: 'male', race: 'human', skin_tone: 'skin_1', hair_style: 'short', hair_color: 'black' },
  },
  starter_layers: [{ slot: 'torso', key: 'tunic_plain', key_female: 'dress_plain', tint: '' }],
  stats: { keys: ['str', 'dex', 'sta', 'int', 'wis', 'cha'], min: 8, max: 18, total: 75 },
  skills: { keys: ['mining', 'foraging', 'smithing'], min: 0, max: 5, total: 6 },
};

function freshAccounts() {
  return structuredClone(accounts);
}

module.exports = { freshAccounts, maxCharacters, assetVersion, creationOptions };
