'use strict';
// The quests of the scripted world. The quest giver Old Maren, 150 units to the left of the own
// character's start, offers "Wolves at the Gate": kill the grey wolf and bring two wolf pelts.
// "requestInteractQuestNPC" with her id answers "resultQuestDialogue": the offer until it is
// accepted, its progress after, and its completion once both objectives are done (the wolf dead,
// two pelts in the bag). "requestAcceptQuest" answers "resultAcceptQuest", "requestTurnInQuest"
// "resultTurnInQuest": the pelts are handed over, the rewards paid into the bag and the whole bag
// after them sent with the turn-in (the client takes that list as its bag); any other NPC id gets
// the "none" dialogue. Each change of an objective's count goes out as "resultQuestProgress".
// A quest turned in enters the character's collection.
// The character also holds "Ore for the Smith", done but not yet handed to the smith of another
// zone. The world state's quests and the quest log ("requestQuestLog", journal.js) are this state,
// which is the character's: a new connection of it takes it over (`rejoin`).
// Marker updates carry the markers of the zone the player stands in (none away from Mistvale), and
// one goes out at every entry into a zone, the first at sign-in, since the client forgets its
// markers at each zone change.

const { payloadOf } = require('./payload');
const { pictureFigure } = require('./sampleZone');

const kGiverId = 'npc-sage-1';
const kGiverZone = 'mistvale';
const kQuest = {
  id: 'q-wolves', title: 'Wolves at the Gate', type: 'primary', prerequisite_quest_id: null, giver_npc_id: kGiverId,
  turnin_npc_id: kGiverId, reward_gold: 25, reward_knowledge_id: null,
  dialogue_offer: 'Wolves have been prowling at the gate each night. Drive off the grey wolf and bring me two pelts.',
  dialogue_progress: 'The gate is not safe yet. Come back when the grey wolf lies still and you carry two pelts.',
  dialogue_complete: 'The gate is quiet again. Take this, with my thanks.',
  is_repeatable: false,
};
// What turning the quest in pays, as the bag takes it and as the turn-in reports it.
const kRewardGold = 25;
const kRewardItems = [{ item_id: 'health_potion', name: 'Health Potion', qty: 1 }, { item_id: 'copper_ore', name: 'Copper Ore', qty: 3 }];

const kObjectives = [
  { id: 'o-wolf', type: 'kill', target_id: 'npc_wolf', target_name: 'Grey Wolf', quantity_required: 1, sort_order: 1 },
  { id: 'o-pelt', type: 'collect', target_id: 'wolf_pelt', target_name: 'Wolf Pelt', quantity_required: 2, sort_order: 2 },
];

// The side quest the character finished before the sample world begins; its smith is elsewhere.
const kOreQuest = {
  id: 'q-ore', title: 'Ore for the Smith', type: 'side', prerequisite_quest_id: null, giver_npc_id: 'npc-smith-1',
  turnin_npc_id: 'npc-smith-1', reward_gold: 10, reward_knowledge_id: null,
  dialogue_offer: 'Bring me five lumps of copper ore.', dialogue_progress: 'Still short of ore, are we?',
  dialogue_complete: 'Fine ore. Here is your pay.', is_repeatable: false,
  reward_item_1_id: null, reward_item_1_qty: null, reward_item_2_id: null, reward_item_2_qty: null,
  objectives: [{ id: 'o-ore', type: 'gather', target_id: 'copper_ore', target_name: 'Copper Ore', quantity_required: 5, sort_order: 1 }],
};
const kOreQuestState = { id: 'pq-q-ore', quest_id: kOreQuest.id, status: 'complete', progress: [{ objective_id: 'o-ore', current_count: 5, is_complete: true }] };

// The quest's definition as the client keeps it: its objectives and the two reward items.
function questDef() {
  const items = Object.fromEntries(kRewardItems.flatMap((r, i) => [[`reward_item_${i + 1}_id`, r.item_id], [`reward_item_${i + 1}_qty`, r.qty]]));
  return { ...kQuest, ...items, objectives: kObjectives };
}

// The quest giver among the world state's characters.
function questGiver() {
  return pictureFigure({
    id: kGiverId, name: 'Old Maren', type: 'npc_questgiver', zone_id: kGiverZone, x: 330, y: 330,
    vital_hp: 100, vital_hp_max: 100,
  });
}

class Quests {
  // `wolfDead` tells whether the connection's grey wolf has died; `carried(itemId)` counts an item
  // in the bag; `handIn(itemId, quantity)` takes it out; `payOut(gold, items)` puts the rewards into
  // the bag and returns the bag after them; `collect(entry)` adds a collection entry.
  constructor(socket, { wolfDead, carried, handIn, payOut, collect }) {
    this.socket = socket;
    this.wolfDead = wolfDead;
    this.carried = carried;
    this.handIn = handIn;
    this.payOut = payOut;
    this.collect = collect;
    this.state = 'offer';  // then 'active', then 'turned_in'
    this.reported = null;  // the counts last sent as progress
    this.zoneId = kGiverZone;  // where the player stands, whose markers the updates carry
  }

  rejoin(socket) {
    this.socket = socket;
  }

  // The player is now in `zoneId`: its markers go out.
  enterZone(zoneId) {
    this.zoneId = zoneId;
    this.sendMarkers();
  }

  send(name, value) {
    this.socket.emit(name, JSON.stringify(value));
  }

  // Each objective's progress now: the wolf's death and the pelts in the bag, capped at the need.
  progress() {
    const counts = { 'o-wolf': this.wolfDead() ? 1 : 0, 'o-pelt': this.carried('wolf_pelt') };
    return kObjectives.map((o) => {
      const count = Math.min(o.quantity_required, counts[o.id]);
      return { objective_id: o.id, current_count: count, is_complete: count >= o.quantity_required };
    });
  }

  done() {
    return this.progress().every((p) => p.is_complete);
  }

  // The player quests the character holds, as the world state and a zone entry list them.
  playerQuests() {
    const held = [structuredClone(kOreQuestState)];
    if (this.state === 'active') {
      held.push({ id: `pq-${kQuest.id}`, quest_id: kQuest.id, status: this.done() ? 'complete' : 'active', progress: this.progress() });
    } else if (this.state === 'turned_in') {
      const done = kObjectives.map((o) => ({ objective_id: o.id, current_count: o.quantity_required, is_complete: true }));
      held.push({ id: `pq-${kQuest.id}`, quest_id: kQuest.id, status: 'turned_in', progress: done });
    }
    return held;
  }

  // The marker over Maren: what she has for the character now, as her zone's markers.
  markers() {
    if (this.state === 'turned_in') return {};
    if (this.state === 'offer') return { [kGiverId]: 'available' };
    return { [kGiverId]: this.done() ? 'turn_in' : 'in_progress' };
  }

  sendMarkers() {
    this.send('resultQuestMarkerUpdate', { type: 'markers', markers: this.zoneId === kGiverZone ? this.markers() : {} });
  }

  // "resultWorldState_Quests": the held quests, their definitions and Maren's marker.
  worldState() {
    return {
      player_quests: this.playerQuests(),
      quest_definitions: [structuredClone(kOreQuest), ...(this.state === 'offer' ? [] : [questDef()])],
      quest_markers: this.markers(),
    };
  }

  // "resultQuestLog": one entry per held quest, its objectives read by their "id".
  log() {
    return this.playerQuests().map((q) => ({
      quest_id: q.quest_id, status: q.status,
      objectives: q.progress.map((p) => ({ id: p.objective_id, current_count: p.current_count, is_complete: p.is_complete })),
    }));
  }

  // Sends "resultQuestProgress" for each objective of the active quest whose count changed since
  // the last report, and when the quest becomes done or undone, its marker (and once done, the
  // completion notice); called after every request, since a kill, a loot or a sale may change one.
  reportProgress() {
    if (this.state !== 'active') return;
    const now = this.progress();
    const wasDone = this.reported.every((p) => p.is_complete);
    for (const entry of now) {
      const before = this.reported.find((p) => p.objective_id === entry.objective_id);
      if (before.current_count === entry.current_count && before.is_complete === entry.is_complete) continue;
      this.send('resultQuestProgress', { quest_id: kQuest.id, ...entry });
    }
    this.reported = now;
    const done = now.every((p) => p.is_complete);
    if (done === wasDone) return;
    if (done) this.send('resultQuestMarkerUpdate', { type: 'quest_complete', quest_id: kQuest.id, quest_title: kQuest.title });
    this.sendMarkers();
  }

  dialogue() {
    const done = this.done();
    const status = this.state === 'offer' ? 'offer' : this.state === 'turned_in' ? 'none' : done ? 'complete' : 'progress';
    if (status === 'none') return { npc_id: kGiverId, status };
    const text = { offer: kQuest.dialogue_offer, progress: kQuest.dialogue_progress, complete: kQuest.dialogue_complete };
    return {
      npc_id: kGiverId, status, quest_id: kQuest.id, quest_title: kQuest.title, quest_type: kQuest.type,
      dialogue: text[status], objectives: kObjectives, progress: this.state === 'offer' ? [] : this.progress(),
      reward_gold: kRewardGold, reward_items: kRewardItems.map(({ name, qty }) => ({ name, qty })),
    };
  }

  handle(name, args) {
    const body = payloadOf(args[0]);
    if (name === 'requestInteractQuestNPC') {
      this.send('resultQuestDialogue', body.npc_id === kGiverId ? this.dialogue() : { npc_id: body.npc_id || '', status: 'none' });
      return true;
    }
    if (name === 'requestAcceptQuest') {
      if (body.quest_id !== kQuest.id || this.state !== 'offer') return true;
      this.state = 'active';
      this.reported = this.progress();
      this.send('resultAcceptQuest', {
        quest_state: this.playerQuests().find((q) => q.quest_id === kQuest.id), quest_def: questDef(),
        message: `Quest accepted: ${kQuest.title}`,
      });
      this.sendMarkers();
      return true;
    }
    if (name === 'requestTurnInQuest') {
      if (body.quest_id !== kQuest.id || this.state !== 'active' || !this.done()) return true;
      this.state = 'turned_in';
      const pelts = kObjectives.find((o) => o.id === 'o-pelt').quantity_required;
      this.handIn('wolf_pelt', pelts);
      const bag = this.payOut(kRewardGold, kRewardItems);
      this.send('resultTurnInQuest', {
        quest_id: kQuest.id, quest_title: kQuest.title, is_repeatable: false, message: `Quest complete: ${kQuest.title}`,
        rewards: [
          { type: 'gold', amount: kRewardGold },
          ...kRewardItems.map((r) => ({ type: 'item', item_id: r.item_id, item_name: r.name, amount: r.qty })),
        ],
        inventory_items: bag,
      });
      this.collect({ entry_type: 'quest', entry_id: kQuest.id, entry_name: kQuest.title });
      this.sendMarkers();
      return true;
    }
    return false;
  }
}

module.exports = { Quests, questGiver, kGiverId };
