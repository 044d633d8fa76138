'use strict';
// The own character's records on request: "requestQuestLog" is answered with "resultQuestLog"
// (the progress of the scripted quests: "q-wolves" in progress, "q-ore" complete) and
// "requestCollectionJournal" with "resultCollectionJournal" (items, a quest and a recipe, one
// item obtained three times). The client applies the log only to quests it already holds, so a
// test that wants them listed sends their definitions first.

const kQuestLog = [
  { quest_id: 'q-wolves', status: 'active', objectives: [{ id: 'o-wolves', current_count: 2, is_complete: false }] },
  { quest_id: 'q-ore', status: 'complete', objectives: [{ id: 'o-ore', current_count: 5, is_complete: true }] },
];

const kCollection = [
  { entry_type: 'item', entry_id: 'copper_ore', entry_name: 'Copper Ore', obtained_count: 3, first_obtained_at: '2026-01-02T10:00:00Z' },
  { entry_type: 'item', entry_id: 'bread', entry_name: 'Bread', obtained_count: 1, first_obtained_at: '2026-01-02T11:00:00Z' },
  { entry_type: 'quest', entry_id: 'q-ore', entry_name: 'Ore for the Smith', obtained_count: 1, first_obtained_at: '2026-01-03T09:00:00Z' },
  { entry_type: 'recipe', entry_id: 'stew', entry_name: 'Hearty Stew', obtained_count: 1, first_obtained_at: '2026-01-04T12:00:00Z' },
];

function handlesJournal(name) {
  return name === 'requestQuestLog' || name === 'requestCollectionJournal';
}

function answerJournal(socket, name) {
  if (name === 'requestQuestLog') socket.emit('resultQuestLog', JSON.stringify(kQuestLog));
  else socket.emit('resultCollectionJournal', JSON.stringify(kCollection));
}

module.exports = { handlesJournal, answerJournal };
