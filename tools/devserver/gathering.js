'use strict';
// A copper vein of the scripted world, a mining node among the zone items to the right of the
// grey wolf. "requestHarvestMiningNode" with its id answers "resultMineStart".

const { payloadOf } = require('./payload');
const { itemDef, zoneItem } = require('./records');
const { kVeinImage } = require('../station-art');

const kNodeId = 'zi-node-1';

function miningNode() {
  return zoneItem({
    id: kNodeId, item_id: 'copper_vein', zone_id: 'mistvale', x: 680, y: 330, mining_node_id: 'copper_vein',
    item: itemDef({ id: 'copper_vein', name: 'Copper Vein', image_filepath: kVeinImage }),
  });
}

class Gathering {
  constructor(socket, characterId) {
    this.socket = socket;
    this.characterId = characterId;
  }

  handle(name, args) {
    if (name !== 'requestHarvestMiningNode') return false;
    if (payloadOf(args[0]).zone_item_id !== kNodeId) return true;
    this.socket.emit('resultMineStart', JSON.stringify({ character_id: this.characterId, zone_item_id: kNodeId, duration: 3000 }));
    return true;
  }
}

module.exports = { Gathering, miningNode, kNodeId };
