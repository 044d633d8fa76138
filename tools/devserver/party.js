'use strict';
// Parties in the scripted world, with two scripted players: Bryn, who walks into the zone on a
// test control, and Oriel in another zone. Each connection plays its own party.
//
// Requests: "requestPartyInvite" ({"target_name"}) of a scripted player answers with the system
// line "Invite sent to <name>." and, after acceptMs, that player joins in a "resultPartyUpdate"
// led by the own character; any other name gets "resultPartyError" "That player is not online.".
// "requestPartyAcceptInvite" joins Bryn's party (Bryn leads, Oriel is in it, so the party has
// members in and out of the zone), "requestPartyDeclineInvite" drops
// the invite, "requestPartyLeave" ends the own membership ("resultPartyDisbanded" without a line,
// so the client tells the player itself), "requestPartyDisband" adds "The party has been
// disbanded.", "requestPartyKick" and "requestPartyTransferLeader" ({"target_id"}) update the
// party with a system line, "requestPartyChat" echoes the line into the party chat.
// Party errors and system lines go out as the game server sends them (JSON text). Bryn's
// party record says Mistvale, so once he is in the party he stands there: he walks in
// ("resultAddCharacter") when he joins while the player is in Mistvale, and is among its
// characters from then on.
//
// Test controls under /__test/game/party:
//   POST /invite   {"from": name}: "resultPartyInvite" from that scripted player to every client;
//                  the server forgets the invite after expiresMs (default 60000) and answers a
//                  late accept with "The party invite has expired."
//   POST /arrive   Bryn enters the zone ("resultAddCharacter") for every client
//   POST /config   {"acceptMs": ms, "expiresMs": ms} for what follows

const { payloadOf } = require('./payload');
const { character } = require('./records');
const { playerFigure } = require('./sampleZone');

const express = require('express');

const kZone = 'mistvale';
const kScriptedPlayers = [
  { id: 'c-bryn', name: 'Bryn', zone_id: kZone },
  { id: 'c-oriel', name: 'Oriel', zone_id: 'emberfall' },
];
const settings = { acceptMs: 200, expiresMs: 60000 };

// Bryn as a character beside the own character.
function bryn() {
  return playerFigure({
    id: 'c-bryn', name: 'Bryn', type: 'player', zone_id: kZone, x: 540, y: 380,
    vital_hp: 45, vital_hp_max: 60, vital_mp: 10, vital_mp_max: 40, vital_sp: 50, vital_sp_max: 60,
  });
}

function scripted(name) {
  return kScriptedPlayers.find((p) => typeof name === 'string' && p.name.toLowerCase() === name.toLowerCase());
}

// Handles the party requests of one connection; false for any other request.
class PartyPlay {
  constructor(socket, who) {
    this.socket = socket;
    this.who = who;
    this.members = null;  // [{id, name, zone_id}] while in a party
    this.leaderId = '';
    this.invite = null;   // {from, timer}
    this.brynHere = false;  // Bryn stands in Mistvale for this connection
    this.timers = [];
    this.listen(socket);
  }

  // A new connection of the character takes the party over and is told it.
  rejoin(socket) {
    this.socket = socket;
    this.listen(socket);
    if (this.members) this.update();
  }

  listen(socket) {
    socket.on('disconnect', () => {
      if (this.socket === socket) this.stop();
    });
  }

  stop() {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers = [];
    if (this.invite) clearTimeout(this.invite.timer);
  }

  later(ms, action) {
    this.timers.push(setTimeout(action, ms));
  }

  own() {
    return { id: this.who.characterId, name: this.who.characterName, zone_id: kZone };
  }

  system(message) {
    this.socket.emit('resultPartyChat', JSON.stringify([{ name: 'Party', message, type: 'system' }]));
  }

  error(message) {
    this.socket.emit('resultPartyError', JSON.stringify({ message }));
  }

  update() {
    this.socket.emit('resultPartyUpdate', JSON.stringify({ party_id: 'party-1', leader_id: this.leaderId, members: this.members }));
  }

  ended(line) {
    this.members = null;
    this.leaderId = '';
    if (line) this.system(line);
    this.socket.emit('resultPartyDisbanded', JSON.stringify({ party_id: 'party-1' }));
  }

  receiveInvite(from) {
    const inviter = scripted(from) || kScriptedPlayers[0];
    if (this.invite) clearTimeout(this.invite.timer);
    this.invite = { from: inviter, timer: setTimeout(() => { this.invite = null; }, settings.expiresMs) };
    this.socket.emit('resultPartyInvite', JSON.stringify({ inviter_name: inviter.name }));
  }

  // Bryn walks into Mistvale: told to the client when the player is there to see it.
  arrive() {
    if (this.brynHere) return;
    this.brynHere = true;
    const travel = this.socket.data.travel;
    if (!travel || travel.zone === kZone) this.socket.emit('resultAddCharacter', JSON.stringify(character(bryn())));
  }

  // The characters of Mistvale with Bryn among them once he has come.
  withBryn(characters) {
    return this.brynHere && !characters.some((c) => c.id === 'c-bryn') ? [...characters, bryn()] : characters;
  }

  member(id) {
    return this.members && this.members.find((m) => m.id === id);
  }

  handle(name, args) {
    const payload = payloadOf(args[0]);
    switch (name) {
      case 'requestPartyInvite': {
        const target = scripted(payload.target_name);
        if (!target) {
          this.error('That player is not online.');
        } else if (this.members && this.leaderId !== this.who.characterId) {
          this.error('Only the party leader can invite.');
        } else {
          this.system(`Invite sent to ${target.name}.`);
          this.later(settings.acceptMs, () => {
            if (!this.members) {
              this.members = [this.own()];
              this.leaderId = this.who.characterId;
            }
            if (this.member(target.id)) return;
            this.members.push({ ...target });
            if (target.id === 'c-bryn') this.arrive();
            this.system(`${target.name} has joined the party.`);
            this.update();
          });
        }
        return true;
      }
      case 'requestPartyAcceptInvite':
        if (!this.invite) {
          this.error('The party invite has expired.');
          return true;
        }
        clearTimeout(this.invite.timer);
        this.invite = null;
        this.members = [...kScriptedPlayers.map((p) => ({ ...p })), this.own()];
        this.leaderId = kScriptedPlayers[0].id;
        this.arrive();
        this.update();
        this.system(`${this.who.characterName} has joined the party.`);
        return true;
      case 'requestPartyDeclineInvite':
        if (this.invite) clearTimeout(this.invite.timer);
        this.invite = null;
        return true;
      case 'requestPartyLeave':
        if (!this.members) this.error('You are not in a party.');
        else this.ended('');
        return true;
      case 'requestPartyDisband':
        if (!this.members) this.error('You are not in a party.');
        else if (this.leaderId !== this.who.characterId) this.error('Only the party leader can disband the party.');
        else this.ended('The party has been disbanded.');
        return true;
      case 'requestPartyKick': {
        const target = this.member(payload.target_id);
        if (!target || this.leaderId !== this.who.characterId || target.id === this.who.characterId) {
          this.error('You cannot remove that player.');
          return true;
        }
        this.members = this.members.filter((m) => m.id !== target.id);
        this.system(`${target.name} was removed from the party.`);
        this.update();
        return true;
      }
      case 'requestPartyTransferLeader': {
        const target = this.member(payload.target_id);
        if (!target || this.leaderId !== this.who.characterId) {
          this.error('You cannot make that player the leader.');
          return true;
        }
        this.leaderId = target.id;
        this.system(`${target.name} is now the party leader.`);
        this.update();
        return true;
      }
      case 'requestPartyChat': {
        const message = typeof args[0] === 'string' ? args[0] : '';
        if (!this.members) this.error('You are not in a party.');
        else this.socket.emit('resultPartyChat', JSON.stringify([{ name: this.who.characterName, message, type: 'party' }]));
        return true;
      }
      default:
        return false;
    }
  }
}

// The test controls; `clients` gives the connected entries, each with its `party`.
function partyControls(clients) {
  const router = express.Router();
  router.post('/invite', (req, res) => {
    const from = req.body && typeof req.body.from === 'string' ? req.body.from : 'Bryn';
    const targets = clients();
    for (const c of targets) c.party.receiveInvite(from);
    res.json({ ok: true, clients: targets.length });
  });
  router.post('/arrive', (req, res) => {
    const targets = clients();
    for (const c of targets) c.party.arrive();
    res.json({ ok: true, clients: targets.length });
  });
  router.post('/config', (req, res) => {
    const b = req.body && typeof req.body === 'object' ? req.body : {};
    for (const key of ['acceptMs', 'expiresMs']) {
      if (Number.isInteger(b[key]) && b[key] >= 0) settings[key] = b[key];
    }
    res.json({ ok: true, settings });
  });
  return router;
}

module.exports = { PartyPlay, partyControls, kScriptedPlayers };
