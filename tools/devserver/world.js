'use strict';
// The small scripted world the game side answers the bootstrap requests from.

function worldState(name, who) {
  switch (name) {
    case 'MyCharacter':
      return { id: who.characterId, name: who.characterName, x: 480, y: 320, zone: 'mistvale', level: 3 };
    case 'Characters':
      return [{ id: who.characterId, name: who.characterName, x: 480, y: 320 }];
    case 'Zones':
      return [{ id: 'mistvale', name: 'Mistvale', width: 2048, height: 2048 }];
    case 'WorldTime':
      return { minutes: 8 * 60, speed: 1 };
    case 'Music':
      return { playlist: 'mistvale_day' };
    case 'WarZone':
      return { active: false };
    case 'ZoneItems':
    case 'ZoneObjects':
    case 'Abilities':
    case 'Knowledge':
    case 'Quests':
    case 'FarmPlots':
    case 'AlchemyStations':
    case 'SmeltingStations':
    case 'SmithingStations':
    case 'CookingStations':
    case 'Collection':
      return [];
    default:
      return undefined;
  }
}

module.exports = { worldState };
