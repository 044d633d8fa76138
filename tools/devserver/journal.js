'use strict';
// The own character's records on request: "requestQuestLog" is answered with "resultQuestLog"
// (the quests the character holds, as quests.js keeps them) and "requestCollectionJournal" with
// "resultCollectionJournal" (items, a quest and a recipe, one item obtained three times, and what
// the character has obtained since). One CollectionJournal per server run keeps each character's
// collection; the world state's "Collection" is the same list, and every entry obtained goes out
// as "resultCollectionNewEntry".

const kCollection = [
  { entry_type: 'item', entry_id: 'copper_ore', entry_name: 'Copper Ore', obtained_count: 3, first_obtained_at: '2026-01-02T10:00:00Z' },
  { entry_type: 'item', entry_id: 'bread', entry_name: 'Bread', obtained_count: 1, first_obtained_at: '2026-01-02T11:00:00Z' },
  { entry_type: 'quest', entry_id: 'q-ore', entry_name: 'Ore for the Smith', obtained_count: 1, first_obtained_at: '2026-01-03T09:00:00Z' },
  { entry_type: 'recipe', entry_id: 'stew', entry_name: 'Hearty Stew', obtained_count: 1, first_obtained_at: '2026-01-04T12:00:00Z' },
];

class CollectionJournal {
  constructor() {
    this.collections = new Map();  // character id -> entries
  }

  entries(characterId) {
    if (!this.collections.has(characterId)) this.collections.set(characterId, structuredClone(kCollection));
    return this.collections.get(characterId);
  }

  // Counts one more of {entry_type, entry_id, entry_name} for the character and tells its client.
  obtain(socket, characterId, { entry_type, entry_id, entry_name }) {
    const entries = this.entries(characterId);
    let entry = entries.find((e) => e.entry_type === entry_type && e.entry_id === entry_id);
    const isNew = !entry;
    if (isNew) {
      entry = { entry_type, entry_id, entry_name, obtained_count: 0, first_obtained_at: new Date().toISOString() };
      entries.push(entry);
    }
    entry.obtained_count += 1;
    socket.emit('resultCollectionNewEntry', JSON.stringify({ ...entry, is_new: isNew }));
  }
}

function handlesJournal(name) {
  return name === 'requestQuestLog' || name === 'requestCollectionJournal';
}

// `questLog()` gives the log of the connection's quests, `collection()` the character's entries.
function answerJournal(socket, name, questLog, collection) {
  if (name === 'requestQuestLog') socket.emit('resultQuestLog', JSON.stringify(questLog()));
  else socket.emit('resultCollectionJournal', JSON.stringify(collection()));
}

module.exports = { CollectionJournal, handlesJournal, answerJournal };
