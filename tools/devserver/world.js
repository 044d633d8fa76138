'use strict';
// The small scripted world the game side answers the bootstrap requests from, shaped like the
// records the client's readers take. The own character stands in zone "mistvale" with one
// monster beside it.

const { ability, itemDef, zone, zoneObject, zoneItem } = require('./records');

const kZone = 'mistvale';

// The abilities the scripted world knows.
const kAbilities = [
  {
    id: 'strike', name: 'Strike', is_melee: true, is_target_character: true, range: 150, melee_hit_delay_ms: 300,
    image_icon: 'img/icons/abilities/strike.webp',
  },
  {
    id: 'mend', name: 'mend', title: 'Mending Light', description: 'A warm light that closes wounds.',
    skill_type: 'skill_divinity', cost_vital_mp: 10, is_spell: true, is_target_character: true, is_target_self: true,
    range: 300, spell_cast_duration: 1200, cooldown_ms: 3000, spell_hit_heal_min: 15,
    image_icon: 'img/icons/abilities/mending_light.webp',
  },
];

const kSoundPlaylists = {
  version: 'playlists-1',
  playlists: [
    { id: 'ambient_day', name: 'Day', sounds: [{ id: 'birds', file_path: 'sounds/birds.ogg' }] },
  ],
};

const kFactionStanding = {
  scale: { min_standing: -100, max_standing: 100, hostile_at_or_below: -50, allied_at_or_above: 50 },
  factions: [{ id: 'wardens', name: 'Wardens', standing: 10, attitude: 'friendly', is_base: true }],
};

function worldState(name, who) {
  switch (name) {
    case 'MyCharacter':
      // "id" and "name" are kept beside the reader's members for tools that show them.
      return { character_id: who.characterId, zone_id: kZone, id: who.characterId, name: who.characterName };
    case 'Characters':
      return [
        {
          id: who.characterId, name: who.characterName, type: 'player', zone_id: kZone, x: 480, y: 320,
          vital_hp: 100, vital_hp_max: 100, vital_mp: 40, vital_mp_max: 40, vital_sp: 60, vital_sp_max: 60,
          inventory_items: [{ id: 'inv-1', item_id: 'copper_ore', quantity: 3 }],
          ability_slots: [{ slot: 1, ability_id: 'strike' }],
        },
        { id: 'npc-wolf-1', name: 'Grey Wolf', type: 'npc_monster', zone_id: kZone, x: 560, y: 320, vital_hp: 30, vital_hp_max: 30 },
      ];
    case 'Zones':
      // Lit by the hour of the world's day ("static" would keep lighting_default_darkness), no weather.
      return [zone({
        id: kZone, name: 'Mistvale', width: 2048, height: 2048,
        lighting_mode: 'dynamic', lighting_default_darkness: 0, weather_status: 'clear', respawn_x: 480, respawn_y: 320,
      })];
    case 'WorldTime':
      return { hour: 8, year: 1, month: 3, day: 12 };
    case 'Music':
      // One looped track, made by tools/make-zone-sounds and served among the --assets files.
      return {
        zone_id: kZone,
        music: {
          playlist_id: 'mistvale_day', play_order: 'in_order', gap_min_ms: 2000, gap_max_ms: 4000, fade_in_ms: 1000, fade_out_ms: 1000,
          tracks: [{
            id: 'mistvale_day_1', file_path: 'mistvale_day.ogg', title: 'Morning over Mistvale', artist: 'Talmire', length_seconds: 16,
            volume_db: -3,
          }],
        },
      };
    case 'WarZone':
      // Held by the players, the monsters winning some of it back.
      return { owner: 'players', meter: 30, filling_side: 'monsters', contested: false, lock_remaining_ms: 0 };
    case 'Abilities':
      return kAbilities.map((a) => ability(a));
    case 'Knowledge':
      return [{ ability_id: 'strike', is_ability: true }, { ability_id: 'mend', is_ability: true }];
    case 'Quests':
      return { player_quests: [], quest_definitions: [], quest_markers: {} };
    case 'SmithingStations':
      return { stations: [], knownRecipes: [] };
    case 'ZoneItems':
      return [zoneItem({
        id: 'zi-1', item_id: 'copper_ore', zone_id: kZone, x: 500, y: 340,
        item: itemDef({ id: 'copper_ore', name: 'Copper Ore', image_filepath: 'img/items/copper_ore.png' }),
      })];
    case 'ZoneObjects':
      return [zoneObject({ id: 'zo-1', type: 'object', name: 'Market Board', zone_id: kZone, x: 400, y: 300 })];
    case 'FarmPlots':
    case 'AlchemyStations':
    case 'SmeltingStations':
    case 'CookingStations':
    case 'Collection':
      return [];
    default:
      return undefined;
  }
}

// The result that answers "requestWorldState" for `name`: the war zone has a result of its own.
function worldStateResultName(name) {
  return name === 'WarZone' ? 'resultWarZoneState' : `resultWorldState_${name}`;
}

// The sound playlists for a client that holds `version`: the whole set, or "unchanged".
function soundPlaylists(version) {
  if (version === kSoundPlaylists.version) return { unchanged: true, version };
  return kSoundPlaylists;
}

const { withSampleArt, sampleSpritesheets } = require('./sampleZone');
const { withZones } = require('./zones');

module.exports = {
  worldState: (name, who) => withZones(name, withSampleArt(name, worldState(name, who), who)),
  worldStateResultName,
  kAbilities,
  spritesheetRegistry: sampleSpritesheets,
  soundPlaylists,
  kFactionStanding,
};
