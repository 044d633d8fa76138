'use strict';
// The quest giver of the scripted world, Old Maren, 150 units to the left of the own character's start.
// "requestInteractQuestNPC" with her id answers "resultQuestDialogue": the offer of "Wolves at
// the Gate" until it is accepted, its progress after, and its completion once the grey wolf
// lies dead. "requestAcceptQuest" answers "resultAcceptQuest", "requestTurnInQuest"
// "resultTurnInQuest" with the rewards paid into the bag and the whole bag after them (the client
// takes that list as its bag); any other NPC id gets the "none" dialogue.

const { payloadOf } = require('./payload');

const kGiverId = 'npc-sage-1';
const kQuest = {
  id: 'q-wolves', title: 'Wolves at the Gate', type: 'primary', prerequisite_quest_id: null, giver_npc_id: kGiverId,
  turnin_npc_id: kGiverId, reward_gold: 25, reward_knowledge_id: null,
  dialogue_offer: 'Wolves have been prowling at the gate each night. Drive off the grey wolf and bring me two pelts.',
  dialogue_progress: 'The grey wolf still prowls. Come back when it lies still.',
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

// The quest's definition as the client keeps it: its objectives and the two reward items.
function questDef() {
  const items = Object.fromEntries(kRewardItems.flatMap((r, i) => [[`reward_item_${i + 1}_id`, r.item_id], [`reward_item_${i + 1}_qty`, r.qty]]));
  return { ...kQuest, ...items, objectives: kObjectives };
}

// The quest giver among the world state's characters.
function questGiver() {
  return {
    id: kGiverId, name: 'Old Maren', type: 'npc_questgiver', zone_id: 'mistvale', x: 330, y: 330,
    vital_hp: 100, vital_hp_max: 100, image_filepath: 'img/sample/player.png',
  };
}

class Quests {
  // `wolfDead` tells whether the connection's grey wolf has died; `payOut(gold, items)` puts the
  // rewards into the bag and returns the bag after them.
  constructor(socket, wolfDead, payOut) {
    this.socket = socket;
    this.wolfDead = wolfDead;
    this.payOut = payOut;
    this.state = 'offer';
  }

  send(name, value) {
    this.socket.emit(name, JSON.stringify(value));
  }

  dialogue() {
    const done = this.wolfDead();
    const status = this.state === 'offer' ? 'offer' : this.state === 'done' ? 'none' : done ? 'complete' : 'progress';
    if (status === 'none') return { npc_id: kGiverId, status };
    return {
      npc_id: kGiverId, status, quest_id: kQuest.id, quest_title: kQuest.title, quest_type: kQuest.type,
      dialogue: status === 'complete' ? kQuest.dialogue_complete : kQuest.dialogue_offer,
      objectives: kObjectives,
      progress: this.state === 'offer' ? [] : [{ objective_id: 'o-wolf', current_count: done ? 1 : 0, is_complete: done }],
      reward_gold: kRewardGold,
      reward_items: kRewardItems.map(({ name, qty }) => ({ name, qty })),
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
      this.send('resultAcceptQuest', {
        quest_state: { id: `pq-${kQuest.id}`, quest_id: kQuest.id, status: 'active', progress: [] }, quest_def: questDef(),
        message: `Quest accepted: ${kQuest.title}`,
      });
      return true;
    }
    if (name === 'requestTurnInQuest') {
      if (body.quest_id !== kQuest.id || this.state !== 'active' || !this.wolfDead()) return true;
      this.state = 'done';
      const bag = this.payOut(kRewardGold, kRewardItems);
      this.send('resultTurnInQuest', {
        quest_id: kQuest.id, quest_title: kQuest.title, is_repeatable: false, message: `Quest complete: ${kQuest.title}`,
        rewards: [
          { type: 'gold', amount: kRewardGold },
          ...kRewardItems.map((r) => ({ type: 'item', item_id: r.item_id, item_name: r.name, amount: r.qty })),
        ],
        inventory_items: bag,
      });
      return true;
    }
    return false;
  }
}

module.exports = { Quests, questGiver, kGiverId };
