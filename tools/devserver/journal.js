'use strict';
// The own character's records on request: "requestQuestLog" is answered with "resultQuestLog"
// (the quests the character holds, as quests.js keeps them) and "requestCollectionJournal" with
// "resultCollectionJournal" (items, a quest and a recipe, one item obtained three times).

const kCollection = [
  { entry_type: 'item', entry_id: 'copper_ore', entry_name: 'Copper Ore', obtained_count: 3, first_obtained_at: '2026-01-02T10:00:00Z' },
  { entry_type: 'item', entry_id: 'bread', entry_name: 'Bread', obtained_count: 1, first_obtained_at: '2026-01-02T11:00:00Z' },
  { entry_type: 'quest', entry_id: 'q-ore', entry_name: 'Ore for the Smith', obtained_count: 1, first_obtained_at: '2026-01-03T09:00:00Z' },
  { entry_type: 'recipe', entry_id: 'stew', entry_name: 'Hearty Stew', obtained_count: 1, first_obtained_at: '2026-01-04T12:00:00Z' },
];

function handlesJournal(name) {
  return name === 'requestQuestLog' || name === 'requestCollectionJournal';
}

// `questLog()` gives the log of the connection's quests.
function answerJournal(socket, name, questLog) {
  if (name === 'requestQuestLog') socket.emit('resultQuestLog', JSON.stringify(questLog()));
  else socket.emit('resultCollectionJournal', JSON.stringify(kCollection));
}

module.exports = { handlesJournal, answerJournal };
