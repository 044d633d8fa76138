'use strict';
// Guilds in the scripted world. A player creates a guild and leads it; scripted players live
// beside the connected ones: an invitation to "Tov" or "Bo" is accepted by them at once (they
// join as Recruits and show offline with a last-online time), and "Ann", the leader of
// "Night Owls" <NOWL>, invites a connected player through the test control below. The server
// keeps every guild for its run, keyed by character id, and sends "resultGuildInfo" again on
// every connection of a member.
//
// Requests (payloads arrive as JSON text, the message of the day as plain text):
//   requestCreateGuild {name, tag}        resultGuildInfo (rank 0); or resultGuildError
//   requestGuildRoster                    resultGuildRoster [{character_id, name, rank_id, rank_name,
//                                         is_online, last_online}] in rank order
//   requestGuildInvite {target_name}      resultGuildUpdate "invite_sent"; a scripted player joins
//                                         ("member_joined")
//   requestGuildInviteRespond {invite_id, accept}  accepted: resultGuildInfo (rank 3)
//   requestGuildSetMotd "text"            resultGuildUpdate "motd_updated" (" " clears it)
//   requestGuildKick / Promote / Demote / TransferLeader {character_id}
//                                         resultGuildUpdate "member_kicked", "member_promoted",
//                                         "member_demoted", "leader_changed"
//   requestLeaveGuild, requestDisbandGuild  resultGuildDisbanded to the player(s) leaving: the
//                                         result that ends the client's guild
// Refusals go out as resultGuildError {message}. Updates go to every connected member.
//
// Test control (with --test-controls), under /__test/game/guild:
//   POST /invite   Ann invites every connected player that has no guild (resultGuildInvite)

const { payloadOf } = require('./payload');

const express = require('express');

const kRankNames = ['Leader', 'Officer', 'Member', 'Recruit'];
const kHour = 3600 * 1000;

// Scripted players who answer invitations, with how long ago they were last seen.
const kScripted = {
  tov: { id: 'c-tov', name: 'Tov', lastSeenAgoMs: 3 * kHour },
  bo: { id: 'c-bo', name: 'Bo', lastSeenAgoMs: 2 * 24 * kHour },
};
const kAnn = { id: 'c-ann', name: 'Ann' };

class GuildWorld {
  constructor() {
    this.guilds = new Map();   // guild id -> {id, name, tag, motd, members: [{id, name, rank, lastSeenAgoMs}]}
    this.memberOf = new Map(); // character id -> guild id
    this.invites = new Map();  // invite id -> {guildId, characterId}
    this.sockets = new Map();  // character id -> the connected socket
    this.nextId = 1;
  }

  static handles(name) {
    return [
      'requestCreateGuild', 'requestGuildRoster', 'requestGuildInvite', 'requestGuildInviteRespond',
      'requestGuildSetMotd', 'requestGuildKick', 'requestGuildPromote', 'requestGuildDemote',
      'requestGuildTransferLeader', 'requestLeaveGuild', 'requestDisbandGuild',
    ].includes(name);
  }

  // A new connection: it receives the guild's info when its character is a member.
  welcome(socket, who) {
    this.sockets.set(who.characterId, socket);
    socket.on('disconnect', () => {
      if (this.sockets.get(who.characterId) === socket) this.sockets.delete(who.characterId);
    });
    const guild = this.guildOf(who.characterId);
    if (guild) this.sendInfo(who.characterId, guild);
  }

  guildOf(characterId) {
    const id = this.memberOf.get(characterId);
    return id === undefined ? undefined : this.guilds.get(id);
  }

  // The tag a character's plate shows: its guild's, or empty.
  tagOf(characterId) {
    const guild = this.guildOf(characterId);
    return guild ? guild.tag : '';
  }

  send(characterId, name, payload) {
    const socket = this.sockets.get(characterId);
    if (socket) socket.emit(name, JSON.stringify(payload));
  }

  sendInfo(characterId, guild) {
    const member = guild.members.find((m) => m.id === characterId);
    this.send(characterId, 'resultGuildInfo', {
      guild_id: guild.id, name: guild.name, tag: guild.tag, motd: guild.motd, rank_id: member ? member.rank : 3,
    });
  }

  update(guild, type, data) {
    for (const m of guild.members) this.send(m.id, 'resultGuildUpdate', { type, data });
  }

  addGuild(name, tag, leader) {
    const guild = { id: `g-${this.nextId++}`, name, tag, motd: '', members: [{ ...leader, rank: 0 }] };
    this.guilds.set(guild.id, guild);
    this.memberOf.set(leader.id, guild.id);
    return guild;
  }

  join(guild, player) {
    guild.members.push({ ...player, rank: 3 });
    this.memberOf.set(player.id, guild.id);
    this.update(guild, 'member_joined', { name: player.name });
  }

  remove(guild, member) {
    guild.members = guild.members.filter((m) => m !== member);
    this.memberOf.delete(member.id);
  }

  answer(socket, who, name, args) {
    const me = who.characterId;
    const error = (message) => socket.emit('resultGuildError', JSON.stringify({ message }));
    const p = payloadOf(args[0]);

    if (name === 'requestCreateGuild') {
      const guildName = typeof p.name === 'string' ? p.name.trim() : '';
      const tag = typeof p.tag === 'string' ? p.tag.trim().toUpperCase() : '';
      if (this.guildOf(me)) return error('You are already in a guild.');
      if (guildName.length < 3 || guildName.length > 32) return error('Guild name must be 3-32 characters.');
      if (!/^[A-Z0-9]{2,5}$/.test(tag)) return error('Guild tag must be 2-5 alphanumeric characters.');
      if ([...this.guilds.values()].some((g) => g.name.toLowerCase() === guildName.toLowerCase())) {
        return error('A guild with that name already exists.');
      }
      return this.sendInfo(me, this.addGuild(guildName, tag, { id: me, name: who.characterName }));
    }
    if (name === 'requestGuildInviteRespond') {
      const invite = this.invites.get(p.invite_id);
      if (!invite || invite.characterId !== me) return error('Invite has expired or does not exist.');
      this.invites.delete(p.invite_id);
      if (p.accept !== true) return undefined;
      const guild = this.guilds.get(invite.guildId);
      if (!guild) return error('Invite has expired or does not exist.');
      if (this.guildOf(me)) return error('You are already in a guild.');
      this.join(guild, { id: me, name: who.characterName });
      return this.sendInfo(me, guild);
    }

    const guild = this.guildOf(me);
    if (!guild) return error('You are not in a guild.');
    const self = guild.members.find((m) => m.id === me);
    const target = guild.members.find((m) => m.id === p.character_id);
    const mayManage = (m) => m && m !== self && self.rank <= 1 && m.rank > self.rank;

    switch (name) {
      case 'requestGuildRoster': {
        const roster = [...guild.members].sort((a, b) => a.rank - b.rank).map((m) => {
          const online = this.sockets.has(m.id);
          return {
            character_id: m.id, name: m.name, rank_id: m.rank, rank_name: kRankNames[m.rank], is_online: online,
            last_online: online ? new Date().toISOString() : new Date(Date.now() - (m.lastSeenAgoMs || 0)).toISOString(),
          };
        });
        return socket.emit('resultGuildRoster', JSON.stringify(roster));
      }
      case 'requestGuildInvite': {
        if (self.rank > 2) return error("You don't have permission to do that.");
        const scripted = kScripted[String(p.target_name || '').trim().toLowerCase()];
        if (!scripted) return error('Player not found.');
        if (this.guildOf(scripted.id)) return error('That player is already in a guild.');
        this.send(me, 'resultGuildUpdate', { type: 'invite_sent', data: { target_name: scripted.name } });
        return this.join(guild, scripted);
      }
      case 'requestGuildSetMotd': {
        if (self.rank > 1) return error("You don't have permission to do that.");
        const text = typeof args[0] === 'string' ? args[0] : '';
        guild.motd = text === ' ' ? '' : text;
        return this.update(guild, 'motd_updated', { motd: guild.motd });
      }
      case 'requestGuildKick':
        if (!mayManage(target)) return error("You don't have permission to do that.");
        this.remove(guild, target);
        this.send(target.id, 'resultGuildDisbanded', {});
        return this.update(guild, 'member_kicked', { name: target.name });
      case 'requestGuildPromote':
      case 'requestGuildDemote': {
        const promote = name === 'requestGuildPromote';
        const rank = target ? target.rank + (promote ? -1 : 1) : -1;
        if (!mayManage(target) || rank <= self.rank || rank > 3) return error("You don't have permission to do that.");
        target.rank = rank;
        return this.update(guild, promote ? 'member_promoted' : 'member_demoted', {
          character_id: target.id, name: target.name, new_rank_id: rank, new_rank_name: kRankNames[rank],
        });
      }
      case 'requestGuildTransferLeader':
        if (self.rank !== 0 || !target || target === self) return error("You don't have permission to do that.");
        target.rank = 0;
        self.rank = 1;
        return this.update(guild, 'leader_changed', { new_leader_id: target.id, new_leader_name: target.name });
      case 'requestLeaveGuild':
        if (self.rank === 0) return error('The guild leader cannot leave. Transfer leadership or disband the guild.');
        this.remove(guild, self);
        this.send(me, 'resultGuildDisbanded', {});
        return this.update(guild, 'member_left', { name: self.name });
      case 'requestDisbandGuild':
        if (self.rank !== 0) return error("You don't have permission to do that.");
        for (const m of guild.members) {
          this.memberOf.delete(m.id);
          this.send(m.id, 'resultGuildDisbanded', {});
        }
        this.guilds.delete(guild.id);
        return undefined;
      default:
        return undefined;
    }
  }

  controlRouter() {
    const router = express.Router();
    router.post('/invite', (req, res) => {
      let guild = [...this.guilds.values()].find((g) => g.name === 'Night Owls');
      if (!guild) guild = this.addGuild('Night Owls', 'NOWL', kAnn);
      let invited = 0;
      for (const characterId of this.sockets.keys()) {
        if (this.guildOf(characterId)) continue;
        const inviteId = `inv-${this.nextId++}`;
        this.invites.set(inviteId, { guildId: guild.id, characterId });
        this.send(characterId, 'resultGuildInvite', {
          invite_id: inviteId, guild_name: guild.name, guild_tag: guild.tag, inviter_name: kAnn.name,
        });
        invited += 1;
      }
      res.json({ ok: true, invited });
    });
    return router;
  }
}

module.exports = { GuildWorld };
