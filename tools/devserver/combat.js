'use strict';
// Fighting and walking in the scripted world, per connection: "requestUseAbility" on the grey
// wolf answers with the ability's cast ("resultUseAbility") and the wolf's vitals
// ("resultUpdateCharacterVitalsById"); each use takes 10 hp, and at 0 the wolf dies and its
// corpse can be looted ("requestLootCorpse" gives "resultLootCorpse", "requestLootCorpseItem" puts
// the item into the bag). "requestCharacterWalkTo"
// is echoed as "resultCharacterWalkTo" and, once the walk would have ended, the position
// ("resultMoveCharacter"). A use on anything else fails with "Invalid target.".

const { payloadOf } = require('./payload');

const kWolfId = 'npc-wolf-1';
const kWolfHp = 30;
const kDamage = 10;
const kStepsPerSecond = 30;
const kAbilities = { strike: 'Strike', melee1: 'melee1' };

class Combat {
  // `takeLoot(entry)` puts a looted corpse entry into the own bag and returns the item it became.
  constructor(socket, characterId, takeLoot) {
    this.socket = socket;
    this.characterId = characterId;
    this.takeLoot = takeLoot;
    this.wolfHp = kWolfHp;
    this.walkTimer = null;
    this.walks = 0;
    this.position = { x: 480, y: 320 };  // where the scripted world puts the player
    this.loot = [{
      id: 'loot-w1', item_id: 'wolf_pelt', quantity: 1,
      item: { id: 'wolf_pelt', name: 'Wolf Pelt', type: 'material', image_filepath: 'img/items/wolf_pelt.png' },
    }];
  }

  send(name, value) {
    this.socket.emit(name, JSON.stringify(value));
  }

  // True when the request was one of these.
  handle(name, args) {
    if (name === 'requestUseAbility') {
      this.useAbility(payloadOf(args[0]));
      return true;
    }
    if (name === 'requestCharacterWalkTo') {
      this.walk(payloadOf(args[0]));
      return true;
    }
    if (name === 'requestLootCorpse' && payloadOf(args[0]).corpse_id === kWolfId) {
      if (this.wolfHp > 0) return true;
      this.send('resultLootCorpse', { corpse_id: kWolfId, corpse_name: 'Grey Wolf', inventory_items: this.loot });
      return true;
    }
    if (name === 'requestLootCorpseItem' && payloadOf(args[0]).corpse_id === kWolfId) {
      this.lootItem(payloadOf(args[0]).inventory_item_id);
      return true;
    }
    return false;
  }

  lootItem(entryId) {
    const entry = this.wolfHp <= 0 && this.loot.find((e) => e.id === entryId);
    if (!entry || !this.takeLoot) return;
    this.loot = this.loot.filter((e) => e !== entry);
    this.send('resultLootCorpseItemTaken', {
      corpse_id: kWolfId, inventory_item_id: entry.id, item_value: entry.item.value || 0, item_type: entry.item.type,
      quantity: entry.quantity, item_name: entry.item.name,
    });
    this.takeLoot(entry);
  }

  useAbility(body) {
    const abilityId = Object.keys(kAbilities).find((id) => kAbilities[id] === body.ability || id === body.ability);
    if (!abilityId || body.recipient_character_id !== kWolfId || this.wolfHp <= 0) {
      this.send('resultUseAbility', { failed: 'Invalid target.' });
      return;
    }
    this.send('resultUseAbility', {
      character_id: this.characterId, ability_id: abilityId, target_x: body.x, target_y: body.y,
      recipient_character_id: kWolfId,
    });
    this.wolfHp = Math.max(0, this.wolfHp - kDamage);
    this.send('resultUpdateCharacterVitalsById', [{
      character_id: kWolfId, zone_id: 'mistvale', vital_hp: this.wolfHp, attacker_id: this.characterId, ability_id: abilityId,
    }]);
  }

  walk(body) {
    if (body.character_id !== this.characterId || typeof body.x !== 'number' || typeof body.y !== 'number') return;
    const uuid = `walk-${++this.walks}`;
    const speed = typeof body.speed === 'number' && body.speed > 0 ? body.speed : 7;
    this.socket.emit('resultCharacterWalkTo', JSON.stringify({
      uuid, options: { character_id: this.characterId, x: body.x, y: body.y, speed, notes: body.notes || '' },
    }));
    if (this.walkTimer) clearTimeout(this.walkTimer);
    const from = this.position;
    const ms = (Math.hypot(body.x - from.x, body.y - from.y) / speed / kStepsPerSecond) * 1000;
    this.position = { x: body.x, y: body.y };
    this.walkTimer = setTimeout(() => {
      this.walkTimer = null;
      this.socket.emit('resultMoveCharacter', JSON.stringify([{
        character_id: this.characterId, zone_id: 'mistvale', x: body.x, y: body.y, reason: 'walk_end',
      }]));
    }, Math.min(ms, 10000));
  }

  stop() {
    if (this.walkTimer) clearTimeout(this.walkTimer);
  }
}

module.exports = { Combat, kWolfId };
