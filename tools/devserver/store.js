'use strict';
// The in-memory account store the web side works on.
const data = require('./data');

class Store {
  constructor() {
    this.reset();
  }

  reset() {
    this.accounts = data.freshAccounts();
    this.nextId = 2001;
    this.forgetWorlds();
  }

  // What the game side keeps of each character between its connections (game.js): undefined
  // before its first connection.
  keptWorld(characterId) {
    return this.worlds.get(characterId);
  }

  keepWorld(characterId, world) {
    this.worlds.set(characterId, world);
    return world;
  }

  forgetWorlds() {
    this.worlds = new Map();
  }

  account(username) {
    return this.accounts.find((a) => a.username === username);
  }

  nameTaken(name) {
    const wanted = name.toLowerCase();
    return this.accounts.some((a) => a.characters.some((c) => c.name.toLowerCase() === wanted));
  }

  newCharacterId() {
    return `c-${this.nextId++}`;
  }
}

module.exports = { Store };
