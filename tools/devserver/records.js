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

// The depth bands the client sorts a zone's things in ("z"): what lies flat on the ground is drawn
// under what stands on it, and within the standing band whoever's feet are further down the
// screen is drawn in front. Figures and standing objects share the crafting stations' band.
const kLyingBand = 1;
const kStandingBand = 2;

// An item definition.
function itemDef(partial) {
  return {
    id: '', name: '', type: 'material', description: '', image_filepath: '', equipment_slot: '', value: 0,
    is_stackable: false, max_uses: null, tool_type: '', auto_attack_ability_id: '', growth_time_minutes: 0,
    required_horticulture_level: 0, season: '', crop_name: '', consumable_type: '', restore_hp: 0, restore_mp: 0,
    restore_sp: 0, ...zeros(kItemBonuses), ...partial,
  };
}

// One entry of a bag, a merchant's stock or a corpse; `slot` is the bag position (null outside a
// bag). A new tool has all its uses left.
function inventoryEntry(id, item, quantity, slot = null) {
  return { id, item_id: item.id, quantity, uses_remaining: item.max_uses ?? null, slot_index: slot, item };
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
    zone_room: '', zone_channel: 1, x: 0, y: 0, z: kStandingBand,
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

// A crafting station or farm plot of `kind` ("smithing", "smelting", "cooking", "alchemy", "farm").
function station(kind, partial) {
  const common = {
    character_id: '', zone_id: '', zone_channel: 1, x: 0, y: 0, spritesheet_id: '', image_filepath: '', is_fixed: false,
    interact_x: null, interact_y: null,  // approached at their place
  };
  const byKind = {
    cooking: { state: 'idle' },
    alchemy: {
      recipe_id: '', brew_stage: 0, brewed_at: '', brew_time_minutes: 0, recipe_name: '', output_item_name: '',
      output_image_filepath: '',
    },
    farm: { seed_item_id: '', growth_stage: 0, seed_name: '', crop_name: '', planted_at: '', growth_time_minutes: 0 },
  };
  return { ...common, ...(byKind[kind] || {}), ...partial };
}

const kRecipeKeys = {
  smithing: ['required_smithing_level', 'craft_duration_ms'],
  smelting: ['required_smelting_level', 'smelt_duration_ms'],
  cooking: ['required_cooking_level', 'cook_duration_ms'],
  alchemy: ['required_alchemy_level', 'brew_time_minutes'],
};

// A recipe of a station of `kind`: up to three ingredients (the unused ones null).
function recipe(kind, partial) {
  const ingredients = {};
  for (const n of [1, 2, 3]) {
    if (partial[`ingredient_${n}_item_id`]) {
      ingredients[`ingredient_${n}_qty`] = 1;
      ingredients[`ingredient_${n}_name`] = '';
      ingredients[`ingredient_${n}_image`] = `img/items/${partial[`ingredient_${n}_item_id`]}.png`;
    } else {
      ingredients[`ingredient_${n}_item_id`] = null;
    }
  }
  const [level, duration] = kRecipeKeys[kind];
  return {
    recipe_id: partial.id, ...ingredients, output_item_id: '', output_quantity: 1, output_name: '',
    output_item_image_filepath: partial.output_item_id ? `img/items/${partial.output_item_id}.png` : '',
    [level]: 0, [duration]: 0, ...partial,
  };
}

// An ability definition; a spell sound it has none of is null.
function ability(partial) {
  return {
    id: '', name: '', title: partial.name || '', description: '', image_icon: '', skill_type: '', skill_req: 0, range: 0,
    spell_cast_duration: 0, melee_hit_delay_ms: 0, cooldown_ms: 0, cost_vital_hp: 0, cost_vital_mp: 0, cost_vital_sp: 0,
    is_melee: false, is_spell: false, is_repeat_melee1: false, is_target_character: false, is_target_ground: false,
    is_target_self: false, spell_hit_damage_min: 0, spell_hit_heal_min: 0, spell_hit_radius: 0, effect_type: '',
    effect_value: 0, effect_duration_ms: 0, effect_interval_ms: 0, effect_stat: '', lifesteal_percent: 0,
    spell_cast_sound: null, spell_shoot_sound: null, spell_hit_sound: null, spell_shoot_speed: 0, spell_hit_duration: 0,
    spell_cast_spritesheet: '', spell_shoot_spritesheet: '', spell_hit_spritesheet: '', spell_particle_type: '',
    effect_visual_type: '', ...partial,
  };
}

// A zone: where its dead come back, its weather and its lighting.
function zone(partial) {
  return {
    name: '', width: 0, height: 0, background_color: '', weather_temperature: 18, weather_humidity: 0.5,
    weather_status: 'clear', respawn_x: 0, respawn_y: 0, respawn_zone_id: partial.id, lighting_mode: 'static',
    lighting_default_darkness: 0, background_spritesheet_id: '', ground_tilemap: '', ...partial,
  };
}

// An object placed in a zone.
function zoneObject(partial) {
  return {
    type: 'object', name: '', image_filepath: '', spritesheet_id: '', zone_id: '', x: 0, y: 0, z: kStandingBand,
    direction: '', is_template: false, kit_source: '', ...partial,
  };
}

// An item lying in a zone, or a forage or mining node (a node that stands, such as a vein's rock,
// names the standing band).
function zoneItem(partial) {
  return {
    item_id: '', zone_id: '', zone_channel: 1, x: 0, y: 0, z: kLyingBand, forage_node_id: '', mining_node_id: '',
    spritesheet_id: '', image_filepath: '', ...partial,
  };
}

// A spritesheet; an animation drawn from the sheet's own image has none of its own (null). No
// ability visual is shifted, and a sheet without a craft sound has none (null).
function spritesheet(partial) {
  return {
    title: '', image_path: '', colliders: [], lights: [], particles: [], frame_ms: 0,
    ability: { z: 0, hit_adjust_x: 0, hit_adjust_y: 0 }, craft_sound: null, animation_rotation: 0, ...partial,
    animations: (partial.animations || []).map((a) => ({ image_path: null, ...a })),
  };
}

// One chat line; an error line is also of the error severity.
function chatLine(partial) {
  const error = partial.type === 'error';
  return {
    name: '', message: '', type: error ? 'error' : 'chat', channel: 'local', severity: error ? 'error' : 'info',
    direction: '', ...partial,
  };
}

module.exports = {
  itemDef, inventoryEntry, character, layeredLook, equipmentChange, station, recipe, ability, zone, zoneObject, zoneItem,
  spritesheet, chatLine, kStandingBand,
};
