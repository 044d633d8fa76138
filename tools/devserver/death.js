'use strict';
// Death in the scripted world: on request the Grey Wolf kills the player (their health drops to
// 0 in "resultUpdateCharacterVitalsById"), and "requestRespawn" from a dead player brings them
// back at the respawn point ("resultRespawn"). A character stays dead across connections until it
// respawns: the "Characters" world state shows it dead.
//
// Test control (with --test-controls), under /__test/game:
//   POST /kill   every connected player is killed by the wolf

const kKiller = 'npc-wolf-1';
const kRespawnAt = { x: 480, y: 320 };
const kFullHealth = 100;

class Mortality {
  // `dead` is the set of dead characters' ids, shared by every connection.
  constructor(socket, characterId, dead) {
    this.socket = socket;
    this.characterId = characterId;
    this.deadIds = dead;
  }

  get dead() {
    return this.deadIds.has(this.characterId);
  }

  // The "Characters" world state with the own character dead while it is.
  withDeath(characters) {
    if (!this.dead || !Array.isArray(characters)) return characters;
    return characters.map((c) => (c.id === this.characterId ? { ...c, vital_hp: 0, is_dead: true } : c));
  }

  kill() {
    this.deadIds.add(this.characterId);
    this.socket.emit('resultUpdateCharacterVitalsById', JSON.stringify([{
      character_id: this.characterId, zone_id: 'mistvale', vital_hp: 0, vital_mp: 40, vital_sp: 60, regen: false,
      attacker_id: kKiller, ability_id: 'melee1',
    }]));
  }

  // "requestRespawn"; false for any other request. A living player's request is ignored.
  handle(name) {
    if (name !== 'requestRespawn') return false;
    if (!this.dead) return true;
    this.deadIds.delete(this.characterId);
    if (this.socket.data.combat) this.socket.data.combat.arrive('mistvale', kRespawnAt);
    this.socket.emit('resultRespawn', JSON.stringify([{
      character_id: this.characterId, x: kRespawnAt.x, y: kRespawnAt.y, vital_hp: kFullHealth,
    }]));
    return true;
  }
}

// The /kill control; `connected` lists the connected clients' entries.
function deathControls(router, connected) {
  router.post('/kill', (req, res) => {
    const clients = connected();
    for (const c of clients) c.socket.data.mortality.kill();
    res.json({ ok: true, clients: clients.length });
  });
}

module.exports = { Mortality, deathControls };
