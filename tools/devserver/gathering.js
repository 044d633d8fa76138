'use strict';
// A copper vein of the scripted world, a mining node among the zone items to the right of the
// grey wolf. "requestHarvestMiningNode" with its id answers "resultMineStart"; once its duration
// has passed the ore is in the bag: "resultMineHit" ({character_id, zone_item_id, item_name,
// quantity, output_value}), the bag after it ("setCharacterInventoryItems") and the mining skill's
// gain. The hit is the player's one notice of the ore, so the bag comes whole, as after a craft,
// and not as a new item, which would be a second. One mine at a time per connection; a request
// while one is under way is ignored.

const { payloadOf } = require('./payload');
const { itemDef, zoneItem, kStandingBand } = require('./records');
const { kVeinImage } = require('../station-art');

const kNodeId = 'zi-node-1';
const kMineMs = 3000;
const kOre = { itemId: 'copper_ore', quantity: 1 };

// The vein's rock stands on the ground: a figure behind it is drawn under it.
function miningNode() {
  return zoneItem({
    id: kNodeId, item_id: 'copper_vein', zone_id: 'mistvale', x: 680, y: 330, z: kStandingBand,
    mining_node_id: 'copper_vein',
    item: itemDef({ id: 'copper_vein', name: 'Copper Vein', image_filepath: kVeinImage }),
  });
}

class Gathering {
  // `gather(itemId, quantity)` puts ore into the bag and returns the entry it went onto, holding
  // the quantity added; `sendBag()` sends the bag; `skillGain(skill)` raises one of the
  // character's skills.
  constructor(socket, characterId, { gather, sendBag, skillGain }) {
    this.socket = socket;
    this.characterId = characterId;
    this.gather = gather;
    this.sendBag = sendBag;
    this.skillGain = skillGain;
    this.timer = null;
  }

  send(name, value) {
    this.socket.emit(name, JSON.stringify(value));
  }

  handle(name, args) {
    if (name !== 'requestHarvestMiningNode') return false;
    if (payloadOf(args[0]).zone_item_id !== kNodeId || this.timer) return true;
    this.send('resultMineStart', { character_id: this.characterId, zone_item_id: kNodeId, duration: kMineMs });
    this.timer = setTimeout(() => this.finish(), kMineMs);
    return true;
  }

  finish() {
    this.timer = null;
    if (!this.socket.connected) return;
    const entry = this.gather(kOre.itemId, kOre.quantity);
    this.send('resultMineHit', {
      character_id: this.characterId, zone_item_id: kNodeId, item_name: entry.item.name, quantity: kOre.quantity,
      output_value: entry.item.value,
    });
    this.sendBag();
    this.skillGain('skill_mining');
  }

  stop() {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }
}

module.exports = { Gathering, miningNode, kNodeId };
