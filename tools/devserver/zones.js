'use strict';
// Zone changes in the scripted world. A portal stands in Mistvale at the east end of the path, far
// enough from the grey wolf that no walk into reach of it ends at the portal: a walk whose target
// lies on it takes the player to Sunreach ("resultZoneChange" with the "portal" transition, the curtain).
// A door stands in Sunreach: walking onto it brings the player back at once ("door"). Each
// connection starts in Mistvale. Every change is followed by the new zone's quest markers.
//
// Test control (with --test-controls), under /__test/game:
//   POST /zone   {"transition": "portal" | "door" | "cave" | "edge" | "", "zone_id", "x", "y"}:
//                every connected client changes zone; by default through the portal or the door
//                of the zone it stands in.

const { payloadOf } = require('./payload');

const { kArt } = require('./sampleZone');
const { zone, zoneObject } = require('./records');

const kHome = 'mistvale';
const kSecond = 'sunreach';
const kReach = 48;  // a walk target this close to a portal or door goes through it

const kExits = {
  [kHome]: {
    id: 'zo-portal', type: 'object', name: 'Portal', x: 900, y: 352, image: kArt.portal, to: kSecond, transition: 'portal',
    arrive: { x: 320, y: 300 },
  },
  [kSecond]: {
    id: 'zo-door', type: 'object', name: 'Door', x: 260, y: 240, image: kArt.door, to: kHome, transition: 'door',
    arrive: { x: 830, y: 330 },
  },
};

// Sunreach: a sunlit sandy zone with a ground of its own, so that its art loads anew.
const kSecondZone = zone({
  id: kSecond, name: 'Sunreach', width: 1024, height: 1024,
  lighting_mode: 'static', lighting_default_darkness: 0, weather_status: 'clear', weather_temperature: 27,
  weather_humidity: 0.2, respawn_x: 320, respawn_y: 300,
  ground_tilemap: 'data/ground/sunreach.json', background_color: '#6a5a2e',
});

function exitObject(zoneId) {
  const { to, transition, arrive, image, ...object } = kExits[zoneId];
  return zoneObject({ ...object, zone_id: zoneId, image_filepath: image });
}

// The world-state records (with their sample art) and the second zone and the portal added.
function withZones(name, value) {
  if (value === undefined) return value;
  if (name === 'Zones') return [...value, { ...kSecondZone }];
  if (name === 'ZoneObjects') return [...value, exitObject(kHome)];
  return value;
}

// What a zone other than Mistvale holds: its exit, if it has one, and its quiet music.
function awayContents(zoneId) {
  return {
    Characters: [], ZoneObjects: kExits[zoneId] ? [exitObject(zoneId)] : [], ZoneItems: [],
    FarmPlots: [], AlchemyStations: [], SmeltingStations: [], SmithingStations: [], CookingStations: [],
    newSpritesheets: [],
    music: {
      playlist_id: `${zoneId}_day`, play_order: 'in_order', gap_min_ms: 10000, gap_max_ms: 30000, fade_in_ms: 2000,
      fade_out_ms: 2000, tracks: [],
    },
  };
}

// One connection's travels. `homeContents()` gives what Mistvale holds now, as a zone change
// carries it (its characters, objects, items, stations, spritesheets and music).
class ZoneTravel {
  // `arrive(zoneId, {x, y})` tells the walker where a change put it; `entered(zoneId)` follows the
  // change with what the client learns of a zone apart from it (its quest markers).
  constructor(socket, homeContents, arrive, entered) {
    this.socket = socket;
    this.homeContents = homeContents;
    this.arrive = arrive;
    this.entered = entered;
    this.zone = kHome;
  }

  // Into `zoneId` through `transition`, standing at (x, y).
  travel(zoneId, transition, x, y) {
    this.zone = zoneId;
    this.arrive(zoneId, { x, y });
    const contents = zoneId === kHome ? this.homeContents() : awayContents(zoneId);
    this.socket.emit('resultZoneChange', JSON.stringify({
      zone_id: zoneId, zone_channel: 1, x, y, transition_type: transition, ...contents,
    }));
    this.entered(zoneId);
  }

  // Through the exit of the zone the player stands in.
  leave(transition) {
    const exit = kExits[this.zone];
    this.travel(exit.to, transition ?? exit.transition, exit.arrive.x, exit.arrive.y);
  }

  // A walk onto the exit goes through it; false for anything else.
  handle(name, args) {
    if (name !== 'requestCharacterWalkTo') return false;
    const target = payloadOf(args[0]);
    const exit = kExits[this.zone];
    if (!exit || typeof target.x !== 'number' || typeof target.y !== 'number') return false;
    if (Math.hypot(target.x - exit.x, target.y - exit.y) > kReach) return false;
    this.leave();
    return true;
  }
}

// The /zone control; `connected` lists the connected clients' entries.
function zoneControls(router, connected) {
  router.post('/zone', (req, res) => {
    const b = req.body && typeof req.body === 'object' ? req.body : {};
    const transition = typeof b.transition === 'string' ? b.transition : undefined;
    const clients = connected();
    for (const c of clients) {
      const travel = c.socket.data.travel;
      if (typeof b.zone_id === 'string') {
        travel.travel(b.zone_id, transition ?? 'portal', Number(b.x) || 0, Number(b.y) || 0);
      } else {
        travel.leave(transition);
      }
    }
    res.json({ ok: true, clients: clients.length });
  });
}

module.exports = { ZoneTravel, zoneControls, withZones, kExits, kHome };
