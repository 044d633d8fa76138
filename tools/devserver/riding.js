'use strict';
// Riding in the scripted world: the player's own horse stands beside them; "requestMount" with
// its id seats them ("resultMountChanged") and starts the sprint meter ("resultSprintMeter"),
// "requestSprint" ({"on": bool}) switches sprinting ("resultSprintChanged" and a new meter), and
// "requestDismount" puts them down again. A ridden horse is no longer one of the zone's
// characters ("resultRemoveCharacter"); dismounted, it stands again where the rider got off
// ("resultAddCharacter"), beside them on clear ground (dry and out of the stations). The horse is
// the character's: a new connection of it finds the horse standing, beside the rider when they
// left riding. While they ride, their walks stop where the horse's hooves would meet water or a
// station (`footprint`).

const { horseRideLayers, kHorseCollider, kPersonCollider } = require('../character-art');
const { clearAt, walkEnd } = require('./ground');
const { payloadOf } = require('./payload');
const { character } = require('./records');

const kHorseSheet = 'horse_bay';
const kMeter = { max_ms: 10000, start_ms: 2000, drain: -1, refill: 0.5 };

const kHorseStart = { x: 430, y: 390 };
const kHorseZone = 'mistvale';
// Where a dismounted horse may stand, from the rider's position, in the order tried.
const kBeside = [{ x: 40, y: 0 }, { x: -40, y: 0 }, { x: 0, y: 40 }, { x: 0, y: -40 }];

// Where the horse stands when its rider gets off at `at`: the first place beside them where it is
// on clear ground and the rider can walk to it, else the rider's own place. `solids` are the
// zone's solid boxes (ground.js).
function dismountedAt(at, solids) {
  for (const side of kBeside) {
    const spot = { x: at.x + side.x, y: at.y + side.y };
    const horseClear = clearAt(kHorseZone, spot, { feet: kHorseCollider, solids });
    if (horseClear && !walkEnd(kHorseZone, at, spot, { solids }).blocked) return spot;
  }
  return { x: at.x, y: at.y };
}

// The horse's hooves under a rider, relative to the rider's position. The client draws a ridden
// horse with the bottom middle of its hooves at the bottom middle of the first collider of the
// rider's own spritesheet, or at the rider's position when that has none (`riderCollider` null).
function riddenHooves(riderCollider) {
  if (!riderCollider) return { ...kHorseCollider };
  const dx = (riderCollider.x + riderCollider.width / 2) - (kHorseCollider.x + kHorseCollider.width / 2);
  const dy = (riderCollider.y + riderCollider.height) - (kHorseCollider.y + kHorseCollider.height);
  return { ...kHorseCollider, x: kHorseCollider.x + dx, y: kHorseCollider.y + dy };
}

// The player's horse, an NPC mount, standing at `at` (beside the own character's start).
function ownHorse(characterId, at = kHorseStart) {
  return {
    id: `horse-${characterId}`, name: 'Bay Horse', type: 'npc_mount', zone_id: kHorseZone, x: at.x, y: at.y,
    vital_hp: 50, vital_hp_max: 50, spritesheet_id: kHorseSheet, mount_owner_id: characterId,
  };
}

// Handles the riding requests of one connection; false for any other request.
class Riding {
  // `riderAt()` is where the rider stands now: a dismounted horse stands beside it, out of the
  // boxes `solidsIn(zoneId)` lists for the horse's zone.
  constructor(socket, characterId, riderAt, solidsIn) {
    this.socket = socket;
    this.characterId = characterId;
    this.riderAt = riderAt;
    this.solidsIn = solidsIn;
    this.horseAt = { ...kHorseStart };
    this.mounted = false;
    this.sprinting = false;
    this.level = kMeter.max_ms;
    this.since = Date.now();
  }

  rejoin(socket) {
    this.socket = socket;
    if (!this.mounted) return;
    this.mounted = false;
    this.sprinting = false;
    this.horseAt = dismountedAt(this.riderAt(), this.solidsIn(kHorseZone));
  }

  // What the player stands on, relative to their position: the horse's hooves while riding, else
  // their feet. `riderCollider` is the first collider of the player's spritesheet, null without one.
  footprint(riderCollider) {
    return this.mounted ? riddenHooves(riderCollider) : kPersonCollider;
  }

  // The horse among the zone's characters; null while it is ridden.
  standingHorse() {
    return this.mounted ? null : ownHorse(this.characterId, this.horseAt);
  }

  currentLevel() {
    const rate = this.sprinting ? kMeter.drain : kMeter.refill;
    const level = this.level + (Date.now() - this.since) * rate;
    return Math.max(0, Math.min(kMeter.max_ms, Math.round(level)));
  }

  sendMeter() {
    this.level = this.currentLevel();
    this.since = Date.now();
    this.socket.emit('resultSprintMeter', JSON.stringify({
      sprinting: this.sprinting, level_ms: this.level, max_ms: kMeter.max_ms, start_ms: kMeter.start_ms,
      rate: this.sprinting ? kMeter.drain : kMeter.refill,
    }));
  }

  sendMount(cause) {
    this.socket.emit('resultMountChanged', JSON.stringify({
      character_id: this.characterId, mounted: this.mounted, sprinting: this.sprinting, cause,
      mount_spritesheet_id: this.mounted ? kHorseSheet : '', mount_ride_layers: this.mounted ? horseRideLayers() : {},
    }));
  }

  handle(name, args) {
    if (name === 'requestMount') {
      if (payloadOf(args[0]).horse_id !== ownHorse(this.characterId).id) {
        this.socket.emit('resultMountFailed', JSON.stringify({ action: 'mount', reason: 'not_owner', message: 'That is not your horse.' }));
        return true;
      }
      this.mounted = true;
      this.sprinting = false;
      this.socket.emit('resultRemoveCharacter', JSON.stringify({ character_id: ownHorse(this.characterId).id }));
      this.sendMount('mount');
      this.sendMeter();
      return true;
    }
    if (name === 'requestDismount') {
      if (!this.mounted) return true;
      this.mounted = false;
      this.sprinting = false;
      this.horseAt = dismountedAt(this.riderAt(), this.solidsIn(kHorseZone));
      this.sendMount('dismount');
      this.socket.emit('resultAddCharacter', JSON.stringify(character(this.standingHorse())));
      return true;
    }
    if (name === 'requestSprint') {
      if (!this.mounted) return true;
      const on = payloadOf(args[0]).on === true;
      if (on && this.currentLevel() < kMeter.start_ms) return true;
      this.level = this.currentLevel();
      this.since = Date.now();
      this.sprinting = on;
      this.socket.emit('resultSprintChanged', JSON.stringify({ character_id: this.characterId, sprinting: on, cause: 'request' }));
      this.sendMeter();
      return true;
    }
    return false;
  }
}

module.exports = { Riding, ownHorse };
