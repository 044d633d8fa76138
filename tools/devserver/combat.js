'use strict';
// Fighting and walking in the scripted world, per connection: "requestUseAbility" on the grey
// wolf answers with the ability's cast ("resultUseAbility") and the wolf's vitals
// ("resultUpdateCharacterVitalsById"); each use takes 10 hp, and at 0 the wolf dies and its
// corpse can be looted ("requestLootCorpse" gives "resultLootCorpse", "requestLootCorpseItem" puts
// the item into the bag). "requestCharacterWalkTo" is echoed as "resultCharacterWalkTo" and, once
// the walk would have ended, the position ("resultMoveCharacter"); a walk that meets water or a
// crafting station slides along it on the free axis, each straight stretch of it echoed in turn
// as it starts (after the point where it turns, "resultUpdateCharacterPositionById"), and one
// blocked along both axes ends beside it with the reason "collision" (ground.js);
// "requestStopMovement" ends a walk under way where the walker has got to, and says where that
// is. A use on anything else fails with "Invalid target.". Mending Light on the own character
// costs its mana and, once the cast is over, heals it ("resultUpdateCharacterVitalsById"); the
// mana comes back a little every second. Without the mana it fails with "Not enough mana.". The
// wolf, the walker and the own vitals are the character's: a new connection of it takes them
// over (`rejoin`).
//
// Test control (with --test-controls), under /__test/game:
//   POST /place  {"x", "y"}: every connected player's walk ends and they stand at (x, y), which
//                "resultMoveCharacter" tells the client (reason "teleport")
//   POST /pace-walks  {"ms"}: every connected player's walks move on the test's clock from now on,
//                which this moves by ms (0 or more); a walk due by then ends as it would have
//                on its own. A walk then gets as far as the test says, however busy the machine.

const { payloadOf } = require('./payload');
const { itemDef, inventoryEntry, ability } = require('./records');
const { kAbilities: kAbilityDefs } = require('./world');
const { walkPath } = require('./ground');

const kWolfId = 'npc-wolf-1';
const kWolfHp = 30;
const kDamage = 10;
const kStepsPerSecond = 30;
const kLongestWalkMs = 10000;
const kAbilities = { strike: 'Strike', melee1: 'melee1' };
// The own character's vitals at their fullest, and the mana it gets back each second.
const kOwnMax = { hp: 100, mp: 40, sp: 60 };
const kManaPerSecond = 2;
const kHomeZone = 'mistvale';
const kStart = { x: 480, y: 320 };  // where the scripted world puts the player

// Whether the stretch from a to b and the one from c to d head the same way (a stretch of no
// length heads no way).
function sameDirection(a, b, c, d) {
  const ux = b.x - a.x, uy = b.y - a.y, vx = d.x - c.x, vy = d.y - c.y;
  const lengths = Math.hypot(ux, uy) * Math.hypot(vx, vy);
  return lengths > 0 && Math.abs(ux * vy - uy * vx) <= 1e-9 * lengths && ux * vx + uy * vy > 0;
}

class Combat {
  // `takeLoot(entry)` puts a looted corpse entry into the own bag and returns the item it became;
  // `groundIn(zoneId)` gives what a walk in that zone stops at, as ground.js takes it: the boxes of
  // its solid things and the walker's feet.
  constructor(socket, characterId, takeLoot, groundIn) {
    this.socket = socket;
    this.characterId = characterId;
    this.takeLoot = takeLoot;
    this.groundIn = groundIn;
    this.wolfHp = kWolfHp;
    this.walkTimer = null;
    this.walks = 0;
    this.zoneId = kHomeZone;
    this.restAt = { ...kStart };
    // The walk under way: { uuid, speed, notes, path (its points, ground.js), ends (the time from
    // its start at which it reaches each of them), leg (the last stretch echoed), startMs, ms,
    // zoneId, reason }.
    this.walking = null;
    this.own = { ...kOwnMax };
    this.spellTimers = [];
    this.pacedMs = null;  // the test's walk clock, once /pace-walks has started it
    const pelt = itemDef({
      id: 'wolf_pelt', name: 'Wolf Pelt', type: 'material', value: 12, is_stackable: true, image_filepath: 'img/items/wolf_pelt.png',
    });
    this.loot = [inventoryEntry('loot-w1', pelt, 1)];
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
    if (name === 'requestStopMovement') {
      this.stopWalk();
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

  // The characters of the world state as the character has left them: the grey wolf's health,
  // where the character stands and its own vitals.
  asLeft(characters) {
    const at = this.position;
    return characters.map((c) => (c.id === kWolfId ? { ...c, vital_hp: this.wolfHp, is_dead: this.wolfHp <= 0 }
      : c.id === this.characterId
        ? { ...c, x: at.x, y: at.y, vital_hp: this.own.hp, vital_mp: this.own.mp, vital_sp: this.own.sp } : c));
  }

  // A new connection of the character takes the fight and the walker over: a walk under way goes
  // on, and the new connection is told where it ends. A character that left in another zone
  // comes back at the home zone's start, since the world a connection is greeted with is the
  // home zone's.
  rejoin(socket) {
    this.socket = socket;
    if (this.zoneId !== kHomeZone) this.arrive(kHomeZone, kStart);
    if (this.walking && this.pacedMs === null) this.followWalk();
    if (this.own.mp < kOwnMax.mp) this.refillMana();
  }

  // The walker stands at `at` in `zoneId`, set there by a zone change or a respawn, which tells
  // the client where.
  arrive(zoneId, at) {
    if (this.walkTimer) clearTimeout(this.walkTimer);
    this.walkTimer = null;
    this.walking = null;
    this.zoneId = zoneId;
    this.restAt = { x: at.x, y: at.y };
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
    if (body.ability === 'mend') {
      this.mend(body);
      return;
    }
    const abilityId = Object.keys(kAbilities).find((id) => kAbilities[id] === body.ability || id === body.ability);
    if (!abilityId || body.recipient_character_id !== kWolfId || this.wolfHp <= 0) {
      this.send('resultUseAbility', { failed: 'Invalid target.', stop_auto_attack: true });
      return;
    }
    // The use carries the ability it performs, as the game server sends it.
    const def = kAbilityDefs.find((a) => a.id === abilityId);
    this.send('resultUseAbility', {
      ...(def ? ability(def) : { name: '' }), character_id: this.characterId, ability_id: abilityId, target_x: body.x,
      target_y: body.y, recipient_character_id: kWolfId, release_delay_ms: null,
    });
    this.wolfHp = Math.max(0, this.wolfHp - kDamage);
    this.send('resultUpdateCharacterVitalsById', [{
      character_id: kWolfId, zone_id: 'mistvale', vital_hp: this.wolfHp, vital_mp: 0, vital_sp: 0, regen: false,
      attacker_id: this.characterId, ability_id: abilityId,
    }]);
  }

  ownVitals(extra = {}) {
    this.send('resultUpdateCharacterVitalsById', [{
      character_id: this.characterId, zone_id: 'mistvale', vital_hp: this.own.hp, vital_mp: this.own.mp, vital_sp: this.own.sp,
      ...extra,
    }]);
  }

  // Mending Light, on the own character alone: the mana goes at once, the heal lands when the
  // cast is over, and the mana comes back second by second.
  mend(body) {
    const def = kAbilityDefs.find((a) => a.id === 'mend');
    if (body.recipient_character_id !== this.characterId) {
      this.send('resultUseAbility', { failed: 'Invalid target.', stop_auto_attack: false });
      return;
    }
    if (this.own.mp < def.cost_vital_mp) {
      this.send('resultUseAbility', { failed: 'Not enough mana.', stop_auto_attack: false });
      return;
    }
    this.own.mp -= def.cost_vital_mp;
    this.send('resultUseAbility', {
      ...ability(def), character_id: this.characterId, ability_id: def.id, target_x: body.x, target_y: body.y,
      recipient_character_id: this.characterId, release_delay_ms: null,
    });
    this.ownVitals({ regen: false });
    this.later(def.spell_cast_duration, () => {
      this.own.hp = Math.min(kOwnMax.hp, this.own.hp + def.spell_hit_heal_min);
      this.ownVitals({ regen: false, attacker_id: this.characterId, ability_id: def.id });
    });
    this.refillMana();
  }

  // The mana comes back second by second until it is full.
  refillMana() {
    if (this.manaTimer) return;
    this.manaTimer = setInterval(() => {
      this.own.mp = Math.min(kOwnMax.mp, this.own.mp + kManaPerSecond);
      this.ownVitals({ regen: true });
      if (this.own.mp >= kOwnMax.mp) this.stopMana();
    }, 1000);
  }

  later(ms, action) {
    this.spellTimers.push(setTimeout(action, ms));
  }

  stopMana() {
    if (this.manaTimer) clearInterval(this.manaTimer);
    this.manaTimer = null;
  }

  // The time walks move by: real time, or the test's clock once it has started one.
  now() {
    return this.pacedMs === null ? Date.now() : this.pacedMs;
  }

  // Where the walker stands now: along the walk under way, else where the last one ended.
  get position() {
    const w = this.walking;
    if (!w) return this.restAt;
    const t = this.now() - w.startMs;
    const leg = w.ends.findIndex((end) => end > t);
    if (leg < 0) return w.path[w.path.length - 1];
    const from = w.path[leg - 1], to = w.path[leg];
    const f = (t - w.ends[leg - 1]) / (w.ends[leg] - w.ends[leg - 1]);
    return { x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f };
  }

  walk(body) {
    if (body.character_id !== this.characterId || typeof body.x !== 'number' || typeof body.y !== 'number') return;
    const speed = typeof body.speed === 'number' && body.speed > 0 ? body.speed : 7;
    const zoneId = this.zoneId;
    const { path, stopped } = walkPath(zoneId, this.position, body, this.groundIn(zoneId));
    // The time at which it reaches each point; a very long walk is hurried to end in time.
    const ends = [0];
    for (let i = 1; i < path.length; i++) {
      const length = Math.hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
      ends.push(ends[i - 1] + (length / speed / kStepsPerSecond) * 1000);
    }
    const hurry = Math.min(1, kLongestWalkMs / (ends[ends.length - 1] || 1));
    if (this.walkTimer) clearTimeout(this.walkTimer);
    // A walk that sets off from the stretch under way in another direction turns where the walker
    // is now, and the client, a little behind on that stretch, is told that point first, as at a
    // turn within a walk.
    const turnsAtStart = this.walking !== null && this.walking.leg > 0 &&
      !sameDirection(this.walking.path[this.walking.leg - 1], this.walking.path[this.walking.leg], path[0], path[1]);
    this.walking = {
      uuid: `walk-${++this.walks}`, speed, notes: body.notes || '', path, ends: ends.map((t) => t * hurry), leg: 0,
      startMs: this.now(), ms: ends[ends.length - 1] * hurry, zoneId, reason: stopped ? 'collision' : 'walk_end',
      turnsAtStart,
    };
    this.followWalk();
  }

  // Echoes the stretch of the walk under way the walker is on, when it has not been yet, and ends
  // the walk once it is over; on real time, comes back when the stretch is over.
  followWalk() {
    const w = this.walking;
    if (this.walkTimer) clearTimeout(this.walkTimer);
    this.walkTimer = null;
    const t = this.now() - w.startMs;
    if (t >= w.ms) {
      // A walk that ends where it starts (stopped at once) is still echoed before it ends.
      if (w.leg === 0) this.echoLeg(1);
      this.endWalk(w.reason, w.path[w.path.length - 1]);
      return;
    }
    const leg = w.ends.findIndex((end) => end > t);
    if (leg > w.leg) this.echoLeg(leg);
    if (this.pacedMs === null) this.walkTimer = setTimeout(() => this.followWalk(), w.ends[leg] - t);
  }

  // A stretch after the first starts where the one before it ended, which the client is told first
  // (it may be a little behind there, and a straight line from behind a turn could cut the corner
  // of what the walk turned along).
  echoLeg(leg) {
    const w = this.walking;
    w.leg = leg;
    if (leg > 1 || w.turnsAtStart) {
      const turn = w.path[leg - 1];
      this.socket.emit('resultUpdateCharacterPositionById', JSON.stringify({
        character_id: this.characterId, zone_id: w.zoneId, x: turn.x, y: turn.y, reason: 'slide',
      }));
    }
    this.socket.emit('resultCharacterWalkTo', JSON.stringify({
      uuid: w.uuid, options: { character_id: this.characterId, x: w.path[leg].x, y: w.path[leg].y, speed: w.speed, notes: w.notes },
    }));
  }

  // Moves the test's walk clock by `ms`, starting it at the present time on the first call.
  paceWalks(ms) {
    if (this.pacedMs === null) {
      this.pacedMs = Date.now();
      if (this.walkTimer) clearTimeout(this.walkTimer);
      this.walkTimer = null;
    }
    this.pacedMs += ms;
    if (this.walking) this.followWalk();
  }

  stopWalk() {
    if (this.walking) this.endWalk('stop');
  }

  // The walk is over at `at` (where the walker stands now unless given), which the client is told.
  endWalk(reason, at = this.position) {
    const zoneId = this.walking ? this.walking.zoneId : this.zoneId;
    if (this.walkTimer) clearTimeout(this.walkTimer);
    this.walkTimer = null;
    this.restAt = at;
    this.walking = null;
    this.socket.emit('resultMoveCharacter', JSON.stringify([{
      character_id: this.characterId, zone_id: zoneId, x: this.restAt.x, y: this.restAt.y, reason,
    }]));
  }

  stop() {
    if (this.walkTimer) clearTimeout(this.walkTimer);
    for (const timer of this.spellTimers) clearTimeout(timer);
    this.spellTimers = [];
    this.stopMana();
  }

  // Stands the walker at `at`, ending any walk under way.
  place(at) {
    this.endWalk('teleport', at);
  }
}

// The /place control; `connected` lists the connected clients' entries.
function walkControls(router, connected) {
  router.post('/place', (req, res) => {
    const b = req.body && typeof req.body === 'object' ? req.body : {};
    if (!Number.isFinite(b.x) || !Number.isFinite(b.y)) return res.status(400).json({ ok: false, error: 'x and y are required' });
    const clients = connected();
    for (const c of clients) c.socket.data.combat.place({ x: b.x, y: b.y });
    res.json({ ok: true, clients: clients.length });
  });
  router.post('/pace-walks', (req, res) => {
    const b = req.body && typeof req.body === 'object' ? req.body : {};
    if (!Number.isInteger(b.ms) || b.ms < 0) return res.status(400).json({ ok: false, error: 'ms must be an integer of 0 or more' });
    const clients = connected();
    for (const c of clients) c.socket.data.combat.paceWalks(b.ms);
    res.json({ ok: true, clients: clients.length });
  });
}

module.exports = { Combat, kWolfId, walkControls };
