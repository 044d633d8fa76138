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
