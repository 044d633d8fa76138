'use strict';
// Whole records as the game server sends them: every member the client's readers look for is
// there, with the value a real world holds when the scripted world names none (no bonus is 0,
// no remaining uses is null, a character that is not drawn in layers has a null look). The
// scripted modules name what makes their records different and pass it through these.

const kStats = ['str', 'dex', 'sta', 'int', 'wis', 'cha'];
const kSkills = [
  'wizardry', 'divinity', 'brawling', 'archery', 'mining', 'horticulture', 'alchemy', 'smelting', 'smithing', 'cooking',
];
const kItemBonuses = [
  ...kStats.map((s) => `bonus_${s}`), 'bonus_skill_brawling', 'bonus_skill_wizardry', 'bonus_skill_divinity',
  'bonus_skill_archery', 'armor', 'weapon_power',
];

const zeros = (keys, prefix = '') => Object.fromEntries(keys.map((k) => [`${prefix}${k}`, 0]));

// An item definition.
function itemDef(partial) {
  return {
    id: '', name: '', type: 'material', description: '', image_filepath: '', equipment_slot: '', value: 0,
    is_stackable: false, max_uses: null, tool_type: '', auto_attack_ability_id: '', growth_time_minutes: 0,
    required_horticulture_level: 0, season: '', crop_name: '', consumable_type: '', restore_hp: 0, restore_mp: 0,
    restore_sp: 0, ...zeros(kItemBonuses), ...partial,
  };
}

// One entry of a bag, a merchant's stock or a corpse; `slot` is the bag position (null outside a bag).
function inventoryEntry(id, item, quantity, slot = null) {
  return { id, item_id: item.id, quantity, uses_remaining: null, slot_index: slot, item };
}

// What a character's equipment adds up to, and its weapon's power and armour.
function equipmentTotals(equipment) {
  const bonuses = { ...zeros(kStats, 'stat_'), ...zeros(kSkills, 'skill_'), armor: 0, weapon_power: 0 };
  for (const slot of Object.values(equipment || {})) {
    const item = slot.item || {};
    for (const s of kStats) bonuses[`stat_${s}`] += item[`bonus_${s}`] || 0;
    for (const s of ['brawling', 'wizardry', 'divinity', 'archery']) bonuses[`skill_${s}`] += item[`bonus_skill_${s}`] || 0;
    bonuses.armor += item.armor || 0;
    bonuses.weapon_power += item.weapon_power || 0;
  }
  return { equipment_bonuses: bonuses, total_armor: bonuses.armor, total_weapon_power: bonuses.weapon_power };
}

// The stats a character has with its equipment on.
function effectiveStats(base, totals) {
  return Object.fromEntries(kStats.map((s) => [`stat_${s}`, base[`stat_${s}`] + totals.equipment_bonuses[`stat_${s}`]]));
}

// A paperdoll look, with what it hides and whether it is a costume.
function layeredLook(look) {
  if (!look) return null;
  return { hides: { hair: false, ears: false }, costume: false, hide_helm: false, ...look };
}

// The stats of a character the scripted world names none for.
const kBaseStats = Object.fromEntries(kStats.map((s) => [`stat_${s}`, 10]));

// A character of the zone.
function character(partial) {
  const base = { ...kBaseStats, ...pick(partial, kStats.map((s) => `stat_${s}`)) };
  const totals = equipmentTotals(partial.equipment);
  const effective = effectiveStats(base, totals);
  const sheet = partial.spritesheet || {};
  return {
    name: '', type: 'npc', disposition: partial.type === 'npc_monster' ? 'hostile' : 'friendly', zone_id: '',
    zone_room: '', zone_channel: 1, x: 0, y: 0, z: 0,
    vital_hp: 0, vital_hp_max: 0, vital_mp: 0, vital_mp_max: 0, vital_sp: 0, vital_sp_max: 0, is_dead: false,
    ...base,
    ...Object.fromEntries(Object.entries(effective).map(([k, v]) => [`effective_${k}`, v])),
    ...zeros(kSkills, 'skill_'),
    ...totals,
    image_filepath: '', spritesheet_id: '', character_speed: 7, equipment: {},
    hit_sound_playlist_id: '', death_sound_playlist_id: '', mounted: false, mount_spritesheet_id: '',
    mount_ride_layers: null, trot_sound_playlist_id: '', gallop_sound_playlist_id: '', mount_owner_id: '',
    sprinting: false, hide_helm: false, guild_tag: '', is_layered: false,
    ...partial,
    spritesheet: { id: partial.spritesheet_id || '', selected: 'idle_down', animation_step: 1, ...sheet },
    layered_appearance: layeredLook(partial.layered_appearance),
  };
}

function pick(object, keys) {
  return Object.fromEntries(keys.filter((k) => k in object).map((k) => [k, object[k]]));
}

// What an equipment change does to the character: its look (equipment the paperdoll has no
// layer for leaves it as it was), its vitals, its stats with the equipment on and the totals.
function equipmentChange(look, vitals, equipment) {
  const totals = equipmentTotals(equipment);
  return {
    layered_appearance: layeredLook(look), vitals, effective_stats: effectiveStats(kBaseStats, totals),
    ...totals, spritesheet_id: '',
  };
}

module.exports = { itemDef, inventoryEntry, character, layeredLook, equipmentChange };
