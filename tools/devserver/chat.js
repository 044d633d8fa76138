'use strict';
// Chat in the scripted world: every channel echoes the own line back as the game server does
// ("resultWorldChat", "resultSendMessage", "resultGuildChat", as JSON text). A whisper to a
// scripted player (party.js) is echoed as sent and answered by that player; a whisper to anyone
// else gets the server's error line. A line that is only "!error" gets an error line too.

const { payloadOf } = require('./payload');
const { chatLine } = require('./records');

const { kScriptedPlayers } = require('./party');

const kChannelOf = {
  requestWorldChat: ['resultWorldChat', 'world'],
  requestSendMessage: ['resultSendMessage', 'local'],
  requestGuildChat: ['resultGuildChat', 'guild'],
};

// Handles the chat requests of one connection; false for any other request.
class Chat {
  constructor(socket, who) {
    this.socket = socket;
    this.who = who;
  }

  send(name, line) {
    this.socket.emit(name, JSON.stringify(chatLine(line)));
  }

  handle(name, args) {
    if (kChannelOf[name]) {
      const [result, channel] = kChannelOf[name];
      const message = typeof args[0] === 'string' ? args[0] : '';
      if (message === '!error') {
        this.send(result, { type: 'error', channel: 'system', message: 'That message could not be sent.' });
      } else {
        this.send(result, { name: this.who.characterName, message, channel });
      }
      return true;
    }
    if (name === 'requestWhisper') {
      const { target, message } = payloadOf(args[0]);
      const partner = kScriptedPlayers.find((p) => typeof target === 'string' && p.name.toLowerCase() === target.toLowerCase());
      if (!partner) {
        this.send('resultWhisper', { type: 'error', channel: 'system', message: `${target} is not online.` });
        return true;
      }
      this.send('resultWhisper', { name: partner.name, message, channel: 'whisper', direction: 'sent' });
      setTimeout(() => {
        this.send('resultWhisper', { name: partner.name, message: `${partner.name} hears you.`, channel: 'whisper', direction: 'received' });
      }, 50);
      return true;
    }
    return false;
  }
}

module.exports = { Chat };
