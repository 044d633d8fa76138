'use strict';
// The scripted world's belongings: the own character's bag (at server slot positions) and
// equipment, a merchant with stock and prices, and a lootable wolf corpse, with answers to the
// item requests shaped like the results the client reads. One ItemWorld per server run; every
// connection of a character sees the same bag.
//
// Requests answered (payloads arrive as JSON text, the merchant's in a one-element array):
//   requestMoveInventoryItem   resultMoveInventoryItem {success, moves}; an item already in the
//                              target slot changes places with the moved one
//   requestEquipItem           an occupied slot without "force": resultsV1 with a
//                              resultEquipmentAction "slot_occupied"; else the bag and
//                              resultCharacterEquipmentUpdate "set" (the replaced item goes back to the bag)
//   requestUnequipItem         resultCharacterEquipmentUpdate "clear" and the bag
//                              (both updates carry the character's look, vitals, stats and totals after the change)
//   requestCharacterInventoryItemDrop  the bag without the item
//   requestUseConsumable       resultUseConsumable with a cooldown end (wall clock) for its group;
//                              the bag with one fewer
//   requestStudyItem           resultStudyItem and the bag without the scroll
//   requestLootCorpse          resultLootCorpse of the wolf corpse
//   requestLootCorpseItem      resultLootCorpseItemTaken and the bag with the item (the grey
//                              wolf's corpse is combat.js's, which hands its loot to giveLoot)
//   requestCharacterBuyMerchantInventoryItem / ...Sell...  the bag and the merchant's stock; a sale
//                              also tells the gold earned (resultsV1 "uiViewLastTargetCharacterSell"),
//                              a refused trade says why (resultsV1 "noticeMessage")
// The bag and the stock go out as setCharacterInventoryItems {character_id, inventory_items}.

const { payloadOf } = require('./payload');
const { itemDef, inventoryEntry, equipmentChange } = require('./records');
const { kArt, kWolfSheet, pictureFigure } = require('./sampleZone');

// The own character's vitals: the scripted world never wounds it but for death.
const kOwnVitals = { hp: 100, mp: 40, sp: 60 };

const kMerchantId = 'npc-merchant-1';
const kCorpseId = 'npc-wolf-2';
// The currency's item id, which the client counts gold by.
const kGoldId = '379d4175-cfcd-11ef-942b-0242ac110002';
const kPotionCooldownMs = 12000;
const kFoodCooldownMs = 8000;

const kItems = Object.fromEntries(Object.entries({
  copper_ore: { id: 'copper_ore', name: 'Copper Ore', type: 'ore', value: 4, is_stackable: true, image_filepath: 'img/items/copper_ore.png' },
  health_potion: {
    id: 'health_potion', name: 'Health Potion', type: 'consumable', consumable_type: 'potion', value: 30,
    is_stackable: true, restore_hp: 50, image_filepath: 'img/items/health_potion.png',
  },
  bread: {
    id: 'bread', name: 'Bread', type: 'consumable', consumable_type: 'food', value: 5, is_stackable: true,
    restore_sp: 20, image_filepath: 'img/items/bread.png',
  },
  iron_sword: {
    id: 'iron_sword', name: 'Iron Sword', type: 'equipment', equipment_slot: 'main_hand', value: 120,
    bonus_str: 2, weapon_power: 6, image_filepath: 'img/items/iron_sword.png',
  },
  rusty_dagger: {
    id: 'rusty_dagger', name: 'Rusty Dagger', type: 'equipment', equipment_slot: 'main_hand', value: 8,
    image_filepath: 'img/items/rusty_dagger.png',
  },
  leather_cap: {
    id: 'leather_cap', name: 'Leather Cap', type: 'equipment', equipment_slot: 'head', value: 40, armor: 1,
    image_filepath: 'img/items/leather_cap.png',
  },
  wooden_shield: {
    id: 'wooden_shield', name: 'Wooden Shield', type: 'equipment', equipment_slot: 'off_hand', value: 60, armor: 2,
    image_filepath: 'img/items/wooden_shield.png',
  },
  silver_ring: {
    id: 'silver_ring', name: 'Silver Ring', type: 'equipment', equipment_slot: 'accessory', value: 90,
    image_filepath: 'img/items/silver_ring.png',
  },
  scroll_of_strike: {
    id: 'scroll_of_strike', name: 'Scroll of Strike', type: 'knowledge', value: 25,
    image_filepath: 'img/items/scroll_of_strike.png',
  },
  wolf_pelt: { id: 'wolf_pelt', name: 'Wolf Pelt', type: 'material', value: 12, is_stackable: true, image_filepath: 'img/items/wolf_pelt.png' },
  smith_hammer: {
    id: 'smith_hammer', name: "Smith's Hammer", type: 'equipment', equipment_slot: 'main_hand', tool_type: 'hammer',
    max_uses: 100, value: 40, weapon_power: 3, image_filepath: 'img/items/smith_hammer.png',
  },
  curio: { id: 'curio', name: 'Odd Curio', type: 'material', value: 45, image_filepath: 'img/items/odd_curio.png' },
  hearty_stew: {
    id: 'hearty_stew', name: 'Hearty Stew', type: 'consumable', consumable_type: 'food', value: 12, is_stackable: true,
    restore_sp: 40, image_filepath: 'img/items/hearty_stew.png',
  },
  iron_ingot: { id: 'iron_ingot', name: 'Iron Ingot', type: 'material', value: 6, is_stackable: true, image_filepath: 'img/items/iron_ingot.png' },
  copper_bar: { id: 'copper_bar', name: 'Copper Bar', type: 'material', value: 10, is_stackable: true, image_filepath: 'img/items/copper_bar.png' },
  copper_nails: { id: 'copper_nails', name: 'Copper Nails', type: 'material', value: 1, is_stackable: true, image_filepath: 'img/items/copper_nails.png' },
  iron_dagger: {
    id: 'iron_dagger', name: 'Iron Dagger', type: 'equipment', equipment_slot: 'main_hand', value: 30, weapon_power: 4,
    image_filepath: 'img/items/iron_dagger.png',
  },
  steel_sword: {
    id: 'steel_sword', name: 'Steel Sword', type: 'equipment', equipment_slot: 'main_hand', value: 200, weapon_power: 9,
    image_filepath: 'img/items/steel_sword.png',
  },
  gold: { id: kGoldId, name: 'Gold', type: 'currency', value: 1, is_stackable: true, image_filepath: 'img/items/gold_coin.png' },
}).map(([key, item]) => [key, itemDef(item)]));

function entry(id, key, quantity, slot) {
  return inventoryEntry(id, kItems[key], quantity, slot);
}

// An equipped item as the equipment records hold it; a tool keeps the uses it has left.
function equipped(id, item, usesRemaining = null) {
  return { id, item_id: item.id, uses_remaining: usesRemaining, item, hit_sound_playlist_id: '' };
}

function startingBag() {
  return [
    entry('inv-1', 'copper_ore', 3, 0),
    entry('inv-2', 'health_potion', 5, 1),
    entry('inv-3', 'bread', 2, 2),
    entry('inv-4', 'iron_sword', 1, 3),
    entry('inv-5', 'leather_cap', 1, 4),
    entry('inv-8', 'iron_ingot', 12, 5),
    entry('inv-6', 'scroll_of_strike', 1, 6),
    entry('inv-7', 'silver_ring', 1, 7),
    entry('inv-gold', 'gold', 100, 9),
  ];
}

function startingEquipment() {
  return { main_hand: equipped('eq-1', kItems.rusty_dagger) };
}

function startingStock() {
  return [
    entry('stock-1', 'health_potion', 10),
    entry('stock-2', 'bread', 20),
    entry('stock-3', 'iron_sword', 1),
    entry('stock-4', 'wooden_shield', 2),
    entry('stock-5', 'curio', 1),
    entry('stock-6', 'smith_hammer', 3),
  ];
}

function startingCorpse() {
  return [entry('loot-1', 'wolf_pelt', 2), entry('loot-2', 'copper_ore', 1)];
}

// The payload as the client sent it: JSON text, the merchant's wrapped in a one-element array.

class ItemWorld {
  constructor() {
    this.bag = startingBag();
    this.equipment = startingEquipment();
    this.stock = startingStock();
    this.corpse = startingCorpse();
    this.nextId = 100;
    this.now = () => Date.now();
  }

  // The characters of the world state with the current bag and equipment on the own character,
  // and the merchant and the corpse beside it.
  withItems(name, value, who) {
    if (name !== 'Characters' || !Array.isArray(value)) return value;
    const characters = value.map((c) => (c.id === who.characterId
      ? { ...c, inventory_items: structuredClone(this.bag), equipment: structuredClone(this.equipment) }
      : c));
    characters.push(pictureFigure({
      id: kMerchantId, name: 'Hollis the Trader', type: 'npc_merchant', zone_id: 'mistvale', x: 400, y: 400,
      vital_hp: 100, vital_hp_max: 100, inventory_items: structuredClone(this.stock),
    }));
    characters.push({
      id: kCorpseId, name: 'Old Wolf', type: 'npc_monster', zone_id: 'mistvale', x: 560, y: 420, vital_hp: 0,
      is_dead: true, image_filepath: kArt.npc, spritesheet_id: kWolfSheet,
    });
    return characters;
  }

  handles(name) {
    return typeof this[name] === 'function' && name.startsWith('request');
  }

  answer(socket, who, name, args) {
    this[name](socket, who, payloadOf(args[0]));
  }

  sendBag(socket, who) {
    socket.emit('setCharacterInventoryItems', JSON.stringify({ character_id: who.characterId, inventory_items: this.bag }));
  }

  // A line for the player's chat, as the server tells why it refused a request.
  notice(socket, message) {
    socket.emit('resultsV1', JSON.stringify([{ action: 'noticeMessage', message }]));
  }

  sendStock(socket) {
    socket.emit('setCharacterInventoryItems', JSON.stringify({ character_id: kMerchantId, inventory_items: this.stock }));
  }

  find(id) {
    return this.bag.find((e) => e.id === id);
  }

  freeSlot() {
    for (let slot = 0; slot < 200; slot++) {
      if (!this.bag.some((e) => e.slot_index === slot)) return slot;
    }
    return undefined;
  }

  // Adds quantity of an item to the bag: onto a stack of it, else into the first free slot; the
  // entry it went into.
  give(itemId, item, quantity) {
    const stack = item.is_stackable && this.bag.find((e) => e.item_id === itemId);
    if (stack) {
      stack.quantity += quantity;
      return stack;
    }
    const added = inventoryEntry(`inv-${this.nextId++}`, itemDef(item), quantity, this.freeSlot());
    this.bag.push(added);
    return added;
  }

  // Gathered or picked up goods into the bag (as this world's item when it knows it); the stack
  // they went onto, holding the quantity added.
  gather(itemId, quantity, item = undefined) {
    return { ...structuredClone(this.give(itemId, kItems[itemId] || item, quantity)), quantity };
  }

  // A quest's rewards into the bag; the bag after them.
  payOut(gold, rewards) {
    if (gold > 0) this.give(kGoldId, kItems.gold, gold);
    for (const r of rewards) this.give(r.item_id, kItems[r.item_id], r.qty);
    return structuredClone(this.bag);
  }

  // How many of an item the bag holds, over all its stacks.
  count(itemId) {
    return this.bag.reduce((n, e) => n + (e.item_id === itemId ? e.quantity : 0), 0);
  }

  // Takes quantity of an item out of the bag, from its stacks in bag order; false (and nothing
  // taken) when the bag holds fewer.
  handIn(itemId, quantity) {
    if (this.count(itemId) < quantity) return false;
    let left = quantity;
    for (const e of this.bag.filter((other) => other.item_id === itemId)) {
      const taken = Math.min(left, e.quantity);
      this.take(e.id, taken);
      left -= taken;
      if (left === 0) break;
    }
    return true;
  }

  // Adds quantity of an item this world knows by its id (a crafted good).
  make(itemId, quantity) {
    this.give(itemId, kItems[itemId], quantity);
  }

  take(id, quantity) {
    const e = this.find(id);
    if (!e) return false;
    e.quantity -= quantity;
    if (e.quantity <= 0) this.bag = this.bag.filter((other) => other !== e);
    return true;
  }

  requestMoveInventoryItem(socket, who, body) {
    const moved = this.find(body.inventory_item_id);
    const to = body.to_slot;
    if (!moved || !Number.isInteger(to) || to < 0 || to >= 200) {
      socket.emit('resultMoveInventoryItem', JSON.stringify({ success: false, reason: 'invalid_slot', message: 'You cannot put that there.', moves: [] }));
      return;
    }
    const moves = [];
    const other = this.bag.find((e) => e !== moved && e.slot_index === to);
    if (other) {
      other.slot_index = moved.slot_index;
      moves.push({ inventory_item_id: other.id, slot_index: other.slot_index === undefined ? null : other.slot_index });
    }
    moved.slot_index = to;
    moves.push({ inventory_item_id: moved.id, slot_index: to });
    socket.emit('resultMoveInventoryItem', JSON.stringify({ success: true, reason: '', message: '', moves }));
  }

  requestEquipItem(socket, who, body) {
    const e = this.find(body.inventory_item_id);
    if (!e || !e.item.equipment_slot) return;
    let slot = e.item.equipment_slot;
    if (slot === 'accessory') slot = this.equipment.accessory_1 ? 'accessory_2' : 'accessory_1';
    const current = this.equipment[slot];
    if (current && body.force !== true) {
      const message = {
        status: 'slot_occupied', action: 'equip', slot_name: slot, message: `${current.item.name} is already equipped.`,
        item_name: e.item.name, swapped_item_name: current.item.name,
        current_item: { name: current.item.name }, new_item: { name: e.item.name }, inventory_item_id: e.id,
      };
      socket.emit('resultsV1', JSON.stringify([{ action: 'resultEquipmentAction', message }]));
      return;
    }
    this.bag = this.bag.filter((other) => other !== e);
    if (current) this.bag.push({ ...inventoryEntry(current.id, current.item, 1, e.slot_index), uses_remaining: current.uses_remaining });
    this.equipment[slot] = equipped(e.id, e.item, e.uses_remaining);
    this.sendBag(socket, who);
    socket.emit('resultCharacterEquipmentUpdate', JSON.stringify({
      character_id: who.characterId, action: 'set', slot_name: slot, slot_data: this.equipment[slot],
      ...equipmentChange(who.look, kOwnVitals, this.equipment),
    }));
  }

  requestUnequipItem(socket, who, body) {
    const current = this.equipment[body.slot_name];
    if (!current) return;
    delete this.equipment[body.slot_name];
    this.bag.push({ ...inventoryEntry(current.id, current.item, 1, this.freeSlot()), uses_remaining: current.uses_remaining });
    this.sendBag(socket, who);
    socket.emit('resultCharacterEquipmentUpdate', JSON.stringify({
      character_id: who.characterId, action: 'clear', slot_name: body.slot_name, slot_data: null,
      ...equipmentChange(who.look, kOwnVitals, this.equipment),
    }));
  }

  requestCharacterInventoryItemDrop(socket, who, body) {
    const e = this.find(body.inventory_item_id);
    if (!e) return;
    this.bag = this.bag.filter((other) => other !== e);
    this.sendBag(socket, who);
  }

  requestUseConsumable(socket, who, body) {
    const e = this.find(body.inventory_item_id);
    if (!e || e.item.type !== 'consumable') return;
    const potion = e.item.consumable_type === 'potion';
    const until = this.now() + (potion ? kPotionCooldownMs : kFoodCooldownMs);
    this.take(e.id, 1);
    socket.emit('resultUseConsumable', JSON.stringify({
      success: true, message: `You use the ${e.item.name}.`,
      ...(potion ? { potion_cooldown_until: until } : { food_cooldown_until: until }),
    }));
    this.sendBag(socket, who);
  }

  requestStudyItem(socket, who, body) {
    const e = this.find(body.inventory_item_id);
    if (!e || e.item.type !== 'knowledge') return;
    this.take(e.id, 1);
    socket.emit('resultStudyItem', JSON.stringify({ success: true, message: `You study the ${e.item.name}.` }));
    this.sendBag(socket, who);
  }

  requestLootCorpse(socket, who, body) {
    if (body.corpse_id !== kCorpseId) return;
    socket.emit('resultLootCorpse', JSON.stringify({ corpse_id: kCorpseId, corpse_name: 'Old Wolf', inventory_items: this.corpse }));
  }

  requestLootCorpseItem(socket, who, body) {
    const e = body.corpse_id === kCorpseId && this.corpse.find((c) => c.id === body.inventory_item_id);
    if (!e) return;
    this.corpse = this.corpse.filter((c) => c !== e);
    this.give(e.item_id, e.item, e.quantity);
    socket.emit('resultLootCorpseItemTaken', JSON.stringify({
      corpse_id: kCorpseId, inventory_item_id: e.id, item_value: e.item.value || 0, item_type: e.item.type,
      quantity: e.quantity, item_name: e.item.name,
    }));
    this.sendBag(socket, who);
  }

  // A looted entry of another module's corpse into the bag, as this world's item when it knows it.
  giveLoot(socket, who, entry) {
    this.give(entry.item_id, kItems[entry.item_id] || entry.item, entry.quantity);
    this.sendBag(socket, who);
  }

  gold() {
    return this.bag.find((e) => e.item_id === kGoldId);
  }

  requestCharacterBuyMerchantInventoryItem(socket, who, body) {
    const row = body.target_id === kMerchantId && this.stock.find((s) => s.id === body.inventory_item_id);
    const quantity = Number.isInteger(body.quantity) ? body.quantity : 0;
    const gold = this.gold();
    if (!row || !row.item.value) return this.notice(socket, 'That is not for sale.');
    if (quantity < 1 || quantity > row.quantity) return this.notice(socket, `${row.item.name}: only ${row.quantity} left.`);
    const cost = row.item.value * quantity;
    if (!gold || gold.quantity < cost) return this.notice(socket, `You need ${cost} gold for that.`);
    this.take(gold.id, cost);
    row.quantity -= quantity;
    if (row.quantity <= 0) this.stock = this.stock.filter((s) => s !== row);
    this.give(row.item_id, row.item, quantity);
    this.sendBag(socket, who);
    this.sendStock(socket);
  }

  requestCharacterSellMerchantInventoryItem(socket, who, body) {
    const e = body.target_id === kMerchantId && this.find(body.inventory_item_id);
    const quantity = Number.isInteger(body.quantity) ? body.quantity : 0;
    if (!e || quantity < 1 || quantity > e.quantity) return this.notice(socket, 'You do not have that many.');
    if (!e.item.value || e.item.type === 'currency') return this.notice(socket, `Hollis will not buy the ${e.item.name}.`);
    this.take(e.id, quantity);
    const earned = e.item.value * quantity;
    const gold = this.gold();
    if (gold) gold.quantity += earned;
    else this.give(kGoldId, kItems.gold, earned);
    this.sendBag(socket, who);
    socket.emit('resultsV1', JSON.stringify([{ action: 'uiViewLastTargetCharacterSell', message: { goldEarned: earned } }]));
  }
}

module.exports = { ItemWorld, kMerchantId, kCorpseId };
