'use strict';
// The items lying on the ground of the scripted world and picking them up, for the whole server's
// run: "requestCharacterPickupZoneItem" ([{zone_item_id}]) on an item lying within the picker's
// reach takes it off the ground for every player in its zone ("resultDestroyObject" [{id}]) and
// puts it into the bag: "resultCreateCharacterInventoryItem" [{inventory_item}] carries the bag
// entry it went onto, holding the quantity picked up, which the client adds to that entry and
// shows as the one notice of the gain. An item that is not lying there (taken already, or never
// there), a mining or forage node, which is worked and not picked up, and an item out of reach are
// refused with the reason (resultsV1 "noticeMessage").

const { payloadOf } = require('./payload');

// How far from the item's position the picker's middle (the middle of its feet, or its position
// when it has no collider) may be: the client's reach of 100, and a stride more for a walk that the
// server sees a little further along than the client.
const kReach = 132;

class GroundItems {
  constructor() {
    this.taken = new Set();  // ids of the items picked up
  }

  // The zone items of a world-state list or a zone change that are still lying there.
  lying(items) {
    return Array.isArray(items) ? items.filter((item) => !this.taken.has(item.id)) : items;
  }

  static handles(name) {
    return name === 'requestCharacterPickupZoneItem';
  }

  // `picker`: { socket, zoneId (where it stands), middle (its point, {x, y}) }; `itemsIn(zoneId)`
  // lists what lies in a zone; `give(item)` puts one of the item into the bag and returns the bag
  // entry it went onto, holding the quantity added; `zoneMates(zoneId)` lists the sockets of the
  // players standing in a zone.
  answer({ socket, zoneId, middle }, args, { itemsIn, give, zoneMates }) {
    const id = payloadOf(args[0]).zone_item_id;
    const refuse = (message) => socket.emit('resultsV1', JSON.stringify([{ action: 'noticeMessage', message }]));
    const item = typeof id === 'string' ? this.lying(itemsIn(zoneId)).find((i) => i.id === id) : undefined;
    if (!item) return refuse('There is nothing there to pick up.');
    if (item.mining_node_id || item.forage_node_id) return refuse(`The ${item.item.name} cannot be picked up.`);
    if (Math.hypot(item.x - middle.x, item.y - middle.y) > kReach) return refuse(`The ${item.item.name} is too far away.`);
    this.taken.add(item.id);
    for (const mate of zoneMates(zoneId)) mate.emit('resultDestroyObject', JSON.stringify([{ id: item.id }]));
    socket.emit('resultCreateCharacterInventoryItem', JSON.stringify([{ inventory_item: give(item) }]));
  }
}

module.exports = { GroundItems };
