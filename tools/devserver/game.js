'use strict';
// The game side of the development server: the real socket.io v4 server on the web side's
// port, for signed-in sessions that have selected a character.
//
// The connect packet's auth data carries the client version ({"client_version": "0.8.2"}).
// A connection without a signed-in session and a selected character is refused with the
// connect error {"message": "not_authenticated"}. A second connection for the same character
// replaces the first, which gets "resultSessionReplaced" and is disconnected.
//
// Requests: "requestWorldState" with a world-state name is answered with
// "resultWorldState_<name>" from the scripted world ("WarZone" with "resultWarZoneState";
// "Characters" after the spritesheet registry its characters use, "resultSpritesheetRegistry");
// "requestSoundPlaylists" (JSON text
// {"version": ...}) with "resultSoundPlaylists" (the set, or "unchanged" for the version held);
// "requestFactionStanding" with "resultFactionStanding"; "requestEcho" with "resultEcho" and
// the same arguments (round-trip measurements); the market of market.js and the stations and farm
// plots of stations.js; the item requests from the bag, the merchant and
// the corpse of items.js; "requestMount", "requestDismount" and "requestSprint" on the player's own
// horse, which stands among the characters (riding.js); fighting the grey wolf, looting its
// corpse and walks (combat.js); the quest giver (quests.js); the mining node (gathering.js); the
// guild requests (guild.js); the quest log and the collection journal (journal.js). Answers go out
// as JSON text, as the game server
// sends them. Everything received is logged for tests. A character's world (the grey wolf, where
// it stands, its horse, its quest and its party) lasts across its connections while the server
// runs, as the game server keeps it; the bag, the gold and the guild are the server's already.
//
// Test controls (with --test-controls) under /__test/game:
//   POST /config      {"pingInterval": ms, "pingTimeout": ms} for connections made from now on;
//                     {"silent": [request names]}: those requests are logged but not answered;
//                     "requestWorldState:<name>" silences that one world state;
//                     {"logSent": true}: connections made from now on also log what they are sent
//   GET  /clients     every connection since the last reset:
//                     [{"id", "user", "character_id", "client_version", "connected", "received": [[name, ...args]]}],
//                     with "sent": [[name, ...args]] beside "received" when logSent was set
//   POST /emit        {"name", "args": [...]}: sent to every connected client; or {"name",
//                     "payload", "asText"}: the one payload as a JSON value, or (asText true)
//                     as a string holding its JSON text. With "repeatMs" (an integer, at least
//                     20) it is sent again every repeatMs ms to the clients connected then.
//                     With "times" (1 to 200000) it goes out that many times at once, a burst; with
//                     "numbered" true each copy has "{n}" in its name and strings replaced by its
//                     number (from 0), so that a burst can carry distinct ids. With "expand":
//                     {"<marker>": {"unit": "ab", "bytes": N}} every string equal to a marker
//                     becomes the unit repeated to N bytes (at most 16,000,000), so that a test
//                     sends megabytes without posting them
//   POST /emit/stop   ends every repeating emit
//   POST /disconnect  the server disconnects every client
//   POST /redirect    {"url", "reason", "message", "min_version"}: "resultRedirect" to every client;
//                     "expand" as for /emit
//   POST /replace     {"reason", "message"}: "resultSessionReplaced" (as JSON text), then disconnect
//   POST /zone, /kill, /place, /pace-walks  the zone changes of zones.js, the deaths of
//                     death.js, and the walker placed and its walks paced by combat.js
//   POST /reset       forget the log and the characters' worlds; default ping settings; answer every
//                     request; end repeats
//   POST /guild/invite  a scripted player invites every connected player without a guild (guild.js)
const express = require('express');
const { Server } = require('socket.io');
const { worldState, worldStateResultName, spritesheetRegistry, soundPlaylists, kFactionStanding } = require('./world');
const { attachRawPeer } = require('./rawPeer');
const { ItemWorld } = require('./items');
const { Riding } = require('./riding');
const { character: wholeCharacter } = require('./records');
const { MarketWorld } = require('./market');
const { StationWorld } = require('./stations');
const { Combat, walkControls } = require('./combat');
const { Quests, questGiver } = require('./quests');
const { Gathering, miningNode } = require('./gathering');
const { Chat } = require('./chat');
const { PartyPlay, partyControls } = require('./party');
const { answerSaveAbilityBar } = require('./abilityBar');
const { GuildWorld } = require('./guild');
const { CollectionJournal, handlesJournal, answerJournal } = require('./journal');
const { SkillBook } = require('./skills');
const { ZoneTravel, zoneControls, kHome } = require('./zones');
const { GroundItems } = require('./groundItems');
const { Mortality, deathControls } = require('./death');

const kDefaultPing = { pingInterval: 25000, pingTimeout: 20000 };
const kShortestRepeatMs = 20;
const kLargestBurst = 200000;
const kMostExpandedBytes = 16000000;

// A copy of value in which every string equal to a key of expand is that key's unit repeated to
// its byte count: {value} or {error}.
function expandStrings(value, expand) {
  if (expand === undefined) return { value };
  if (!expand || typeof expand !== 'object' || Array.isArray(expand)) return { error: 'expand must be an object' };
  const texts = new Map();
  for (const [marker, grown] of Object.entries(expand)) {
    const unit = grown && typeof grown.unit === 'string' ? grown.unit : '';
    if (!unit || !Number.isInteger(grown.bytes) || grown.bytes < 0 || grown.bytes > kMostExpandedBytes) {
      return { error: `expand needs a unit and bytes from 0 to ${kMostExpandedBytes}` };
    }
    const unitBytes = Buffer.byteLength(unit);
    texts.set(marker, unit.repeat(Math.floor(grown.bytes / unitBytes)));
  }
  const walk = (v) => {
    if (typeof v === 'string') return texts.has(v) ? texts.get(v) : v;
    if (Array.isArray(v)) return v.map(walk);
    if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, walk(x)]));
    return v;
  };
  return { value: walk(value) };
}

// A copy of `value` with "{n}" in every string (keys too) replaced by `n`.
function numbered(value, n) {
  if (typeof value === 'string') return value.split('{n}').join(String(n));
  if (Array.isArray(value)) return value.map((v) => numbered(v, n));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[numbered(k, n)] = numbered(v, n);
    return out;
  }
  return value;
}

// Keeps every event sent on the socket in entry.sent, as [name, ...args].
function logSent(socket, entry) {
  const emit = socket.emit.bind(socket);
  entry.sent = [];
  socket.emit = (name, ...args) => {
    entry.sent.push([name, ...args]);
    return emit(name, ...args);
  };
}

// The first collider of the connected character's own spritesheet; null when it has none.
function ownCollider(who) {
  const own = worldState('Characters', who).find((c) => c.id === who.characterId);
  const sheet = own && spritesheetRegistry().find((s) => s.id === own.spritesheet_id);
  return sheet && sheet.colliders.length > 0 ? sheet.colliders[0] : null;
}

// The middle of a walker standing at `at` with the collider `feet` (its position without one).
function middleOf(at, feet) {
  return feet ? { x: at.x + feet.x + feet.width / 2, y: at.y + feet.y + feet.height / 2 } : at;
}

class GameServer {
  constructor(store) {
    this.store = store;
    this.io = null;
    this.clients = [];
    this.silent = new Set();
    this.logSent = false;
    this.repeats = [];
    this.items = new ItemWorld();
    this.skills = new SkillBook();
    this.journal = new CollectionJournal();
    this.guilds = new GuildWorld();
    this.dead = new Set();  // ids of dead characters (death.js)
    this.market = new MarketWorld(this.items);
    this.stations = new StationWorld(this.items, this.skills);
    this.ground = new GroundItems();
  }

  stopRepeats() {
    for (const timer of this.repeats) clearInterval(timer);
    this.repeats = [];
  }

  attach(server, sessionMiddleware, { testControls = false } = {}) {
    this.io = new Server(server, {
      serveClient: false,
      transports: ['websocket'],
      destroyUpgrade: false,
      ...kDefaultPing,
    });
    this.io.engine.use(sessionMiddleware);
    this.io.use((socket, next) => this.admit(socket, next));
    this.io.on('connection', (socket) => this.welcome(socket));
    if (testControls) attachRawPeer(server);
  }

  admit(socket, next) {
    const session = socket.request.session;
    if (!session || !session.user || !session.characterId) {
      const error = new Error('not_authenticated');
      return next(error);
    }
    next();
  }

  character(session) {
    const account = this.store.account(session.user);
    return account && account.characters.find((c) => c.id === session.characterId);
  }

  welcome(socket) {
    const session = socket.request.session;
    const auth = socket.handshake.auth || {};
    const entry = {
      id: socket.id,
      user: session.user,
      character_id: session.characterId,
      client_version: typeof auth.client_version === 'string' ? auth.client_version : '',
      connected: true,
      received: [],
      socket,
    };
    if (this.logSent) logSent(socket, entry);
    for (const other of this.clients) {
      if (other.connected && other.character_id === entry.character_id) {
        other.socket.emit('resultSessionReplaced',
          JSON.stringify({ reason: 'elsewhere', message: 'Your character was signed in from another client.' }));
        other.socket.disconnect(true);
      }
    }
    this.clients.push(entry);
    const character = this.character(session);
    if (character) character.last_played_at = new Date().toISOString();
    const who = {
      characterId: session.characterId,
      characterName: character ? character.name : session.characterId,
      look: character ? character.layered_appearance : undefined,
    };

    let kept = this.store.keptWorld(session.characterId);
    if (kept) {
      for (const part of Object.values(kept)) part.rejoin(socket);
    } else {
      kept = this.store.keepWorld(session.characterId, this.characterWorld(socket, who));
    }
    const { combat, riding, quests } = kept;
    socket.data.combat = combat;
    const gathering = new Gathering(socket, session.characterId, {
      gather: (itemId, quantity) => this.items.gather(itemId, quantity),
      sendBag: () => this.items.sendBag(socket, who),
      skillGain: (skill) => this.skills.gain(socket, session.characterId, skill),
    });
    const chat = new Chat(socket, who);
    entry.party = kept.party;
    socket.data.mortality = new Mortality(socket, session.characterId, this.dead);
    // The world-state record `name` of Mistvale as this connection sees it.
    const homeState = (name) => {
      let state = this.items.withItems(name, worldState(name, who), who);
      state = this.stations.withStations(name, state, who);
      if (name === 'Characters' && Array.isArray(state)) state = [...state, riding.standingHorse(), questGiver()].filter(Boolean);
      if (name === 'Characters') {
        state = entry.party.withBryn(this.skills.withSkills(socket.data.mortality.withDeath(combat.asLeft(state)), who.characterId));
        state = state.map((c) => wholeCharacter(c.id === who.characterId ? { ...c, guild_tag: this.guilds.tagOf(c.id) } : c));
      }
      if (name === 'Collection') state = structuredClone(this.journal.entries(who.characterId));
      if (name === 'ZoneItems' && Array.isArray(state)) state = this.ground.lying([...state, miningNode()]);
      if (name === 'Quests') state = quests.worldState();
      return state;
    };
    // What a zone change back into Mistvale carries: everyone and everything there but the player.
    socket.data.travel = new ZoneTravel(socket, () => ({
      Characters: homeState('Characters').filter((c) => c.id !== who.characterId),
      ZoneObjects: homeState('ZoneObjects'),
      ZoneItems: homeState('ZoneItems'),
      ...this.stations.zoneLists(who),
      newSpritesheets: spritesheetRegistry(),
      music: worldState('Music', who).music,
    }), (zoneId, at) => combat.arrive(zoneId, at), (zoneId) => quests.enterZone(zoneId));
    socket.onAny((name, ...args) => {
      entry.received.push([name, ...args]);
      if (this.silent.has(name)) return;
      if (name === 'requestWorldState' && this.silent.has(`${name}:${args[0]}`)) return;
      if (name === 'requestWorldState' && typeof args[0] === 'string') {
        if (args[0] === 'Characters') socket.emit('resultSpritesheetRegistry', spritesheetRegistry());
        const state = homeState(args[0]);
        if (state !== undefined) socket.emit(worldStateResultName(args[0]), state);
      } else if (socket.data.travel.handle(name, args) || socket.data.mortality.handle(name)) {
        // answered by the zones and death modules (a walk onto the portal leaves the zone)
      } else if (riding.handle(name, args) || combat.handle(name, args) || quests.handle(name, args)
        || gathering.handle(name, args) || chat.handle(name, args) || entry.party.handle(name, args)) {
        // answered by the riding, combat, quest, gathering, chat or party module
      } else if (name === 'requestEcho') {
        socket.emit('resultEcho', ...args);
        entry.received.pop();  // a measurement sends thousands; keep the log small
      } else if (name === 'requestSoundPlaylists') {
        let version = null;
        try {
          const asked = JSON.parse(typeof args[0] === 'string' ? args[0] : 'null');
          if (asked && typeof asked.version === 'string') version = asked.version;
        } catch (error) {
          // an unreadable request gets the whole set
        }
        socket.emit('resultSoundPlaylists', JSON.stringify(soundPlaylists(version)));
      } else if (name === 'requestSaveAbilityBar') {
        answerSaveAbilityBar(socket, args, () => worldState('Knowledge', who).map((k) => k.ability_id));
      } else if (name === 'requestFactionStanding') {
        socket.emit('resultFactionStanding', JSON.stringify(kFactionStanding));
      } else if (GroundItems.handles(name)) {
        this.ground.answer({ socket, zoneId: socket.data.travel.zone, middle: middleOf(combat.position, ownCollider(who)) }, args, {
          itemsIn: (zoneId) => (zoneId === kHome ? homeState('ZoneItems') : []),
          give: (item) => this.items.gather(item.item_id, 1, item.item),
          zoneMates: (zoneId) => this.connected().filter((c) => c.socket.data.travel?.zone === zoneId).map((c) => c.socket),
        });
      } else if (this.items.handles(name)) {
        this.items.answer(socket, who, name, args);
      } else if (GuildWorld.handles(name)) {
        const tagBefore = this.guilds.tagOf(who.characterId);
        this.guilds.answer(socket, who, name, args);
        // The own plate shows the guild's tag: the own record comes again when it changes.
        if (this.guilds.tagOf(who.characterId) !== tagBefore) {
          const own = homeState('Characters').find((c) => c.id === who.characterId);
          if (own) socket.emit('resultAddCharacter', JSON.stringify(own));
        }
      } else if (handlesJournal(name)) {
        answerJournal(socket, name, () => quests.log(), () => this.journal.entries(who.characterId));
      } else if (this.market.handles(name)) {
        this.market.answer(socket, who, name, args);
      } else if (this.stations.handles(name)) {
        this.stations.answer(socket, who, name, args);
      }
      quests.reportProgress();  // a kill, a loot or a trade may have moved an objective
    });
    socket.on('disconnect', () => {
      entry.connected = false;
      if (combat.socket === socket) combat.stop();
      gathering.stop();
    });
    this.guilds.welcome(socket, who);
    quests.enterZone(socket.data.travel.zone);
  }

  // A character's world at its first connection: the wolf and the walker, the horse, the quest and
  // the party, each of which a later connection takes over (`rejoin`).
  characterWorld(socket, who) {
    const solidsIn = (zoneId) => this.stations.solidsIn(zoneId, who);
    // A rider's walks stand on the horse's hooves, placed as the client draws them.
    const groundIn = (zoneId) => ({ solids: solidsIn(zoneId), feet: riding.footprint(ownCollider(who)) });
    const combat = new Combat(socket, who.characterId, (entry) => this.items.giveLoot(combat.socket, who, entry), groundIn);
    const riding = new Riding(socket, who.characterId, () => combat.position, solidsIn);
    const quests = new Quests(socket, {
      wolfDead: () => combat.wolfHp <= 0,
      carried: (itemId) => this.items.count(itemId),
      handIn: (itemId, quantity) => this.items.handIn(itemId, quantity),
      payOut: (gold, rewards) => this.items.payOut(gold, rewards),
      collect: (collected) => this.journal.obtain(quests.socket, who.characterId, collected),
    });
    return { combat, riding, quests, party: new PartyPlay(socket, who) };
  }

  connected() {
    return this.clients.filter((c) => c.connected);
  }

  controlRouter() {
    const router = express.Router();
    router.use(express.json({ limit: '1mb' }));
    const body = (req) => (req.body && typeof req.body === 'object' ? req.body : {});
    const text = (value) => (typeof value === 'string' ? value : '');

    router.post('/config', (req, res) => {
      const b = body(req);
      for (const key of ['pingInterval', 'pingTimeout']) {
        if (Number.isInteger(b[key]) && b[key] > 0) this.io.engine.opts[key] = b[key];
      }
      if (Array.isArray(b.silent)) this.silent = new Set(b.silent.filter((n) => typeof n === 'string'));
      if (typeof b.logSent === 'boolean') this.logSent = b.logSent;
      res.json({ ok: true });
    });

    router.use('/party', partyControls(() => this.connected()));

    router.get('/clients', (req, res) => {
      res.json(this.clients.map(({ socket, party, ...rest }) => rest));
    });

    router.post('/emit', (req, res) => {
      const b = body(req);
      if (typeof b.name !== 'string') return res.status(400).json({ ok: false, error: 'name is required' });
      const expanded = expandStrings(b, b.expand);
      if (expanded.error) return res.status(400).json({ ok: false, error: expanded.error });
      const e = expanded.value;
      const argsOf = (n) => {
        const args = Array.isArray(e.args) ? e.args : [];
        if (!('payload' in e)) return b.numbered === true ? numbered(args, n) : args;
        const payload = b.numbered === true ? numbered(e.payload, n) : e.payload;
        return [b.asText === true ? JSON.stringify(payload) : payload];
      };
      if ('times' in b && !(Number.isInteger(b.times) && b.times >= 1 && b.times <= kLargestBurst)) {
        return res.status(400).json({ ok: false, error: `times must be an integer from 1 to ${kLargestBurst}` });
      }
      const times = b.times || 1;
      const fixed = times === 1 || b.numbered !== true ? argsOf(0) : null;
      const send = () => {
        const clients = this.connected();
        for (let n = 0; n < times; ++n) {
          const args = fixed || argsOf(n);
          const name = b.numbered === true ? numbered(b.name, n) : b.name;
          for (const c of clients) c.socket.emit(name, ...args);
        }
      };
      if ('repeatMs' in b && !(Number.isInteger(b.repeatMs) && b.repeatMs >= kShortestRepeatMs)) {
        return res.status(400).json({ ok: false, error: `repeatMs must be an integer of at least ${kShortestRepeatMs}` });
      }
      send();
      if (b.repeatMs) this.repeats.push(setInterval(send, b.repeatMs));
      res.json({ ok: true, clients: this.connected().length });
    });

    router.post('/emit/stop', (req, res) => {
      const stopped = this.repeats.length;
      this.stopRepeats();
      res.json({ ok: true, stopped });
    });

    router.post('/disconnect', (req, res) => {
      const targets = this.connected();
      for (const c of targets) c.socket.disconnect(true);
      res.json({ ok: true, clients: targets.length });
    });

    router.post('/redirect', (req, res) => {
      const expanded = expandStrings(body(req), body(req).expand);
      if (expanded.error) return res.status(400).json({ ok: false, error: expanded.error });
      const b = expanded.value;
      const details = { reason: text(b.reason), message: text(b.message), min_version: text(b.min_version) };
      for (const c of this.connected()) c.socket.emit('resultRedirect', text(b.url), details);
      res.json({ ok: true });
    });

    router.post('/replace', (req, res) => {
      const b = body(req);
      const payload = JSON.stringify({ reason: text(b.reason), message: text(b.message) });
      for (const c of this.connected()) {
        c.socket.emit('resultSessionReplaced', payload);
        c.socket.disconnect(true);
      }
      res.json({ ok: true });
    });

    zoneControls(router, () => this.connected());
    deathControls(router, () => this.connected());
    walkControls(router, () => this.connected());

    router.post('/reset', (req, res) => {
      this.dead.clear();
      this.store.forgetWorlds();
      this.clients = this.clients.filter((c) => c.connected);
      for (const c of this.clients) {
        c.received = [];
        if (c.sent) c.sent = [];
      }
      Object.assign(this.io.engine.opts, kDefaultPing);
      this.silent = new Set();
      this.logSent = false;
      this.stopRepeats();
      res.json({ ok: true });
    });

    router.use('/guild', this.guilds.controlRouter());

    return router;
  }
}

module.exports = { GameServer };
