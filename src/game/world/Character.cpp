/*
 * Turns server JSON records into Character values and their parts (stats, equipment bonuses,
 * layered appearance, ride layers, positions, vitals), and holds the rules the world model later
 * applies to a character. Each record reader builds its value through an ObjectReader that
 * collects errors. A nested object gets its own reader, whose error is copied into the parent
 * behind a "name: " prefix. Members read with stringMember are lenient: a non-string gives empty
 * text and records nothing. The Character methods then derive idle and timed animations, Tab
 * targeting and vital maxima from the fields read here.
 */
#include "game/world/Character.h"

namespace talmire::game {

// Reads by position: keys[0] fills str through keys[5] for cha, so any StatKeys array must list
// its names in kStatKeys order.
Stats readStats(ObjectReader& reader, const StatKeys& keys) {
    Stats stats;
    stats.stat_str = reader.optionalNumber(keys[0], 0.0);
    stats.stat_dex = reader.optionalNumber(keys[1], 0.0);
    stats.stat_sta = reader.optionalNumber(keys[2], 0.0);
    stats.stat_int = reader.optionalNumber(keys[3], 0.0);
    stats.stat_wis = reader.optionalNumber(keys[4], 0.0);
    stats.stat_cha = reader.optionalNumber(keys[5], 0.0);
    return stats;
}

// The nested reader gathers its own errors; the bonuses are still returned after one, so the
// caller keeps what was read, and the error reaches the parent only once.
std::optional<EquipmentBonuses> readEquipmentBonuses(ObjectReader& parent) {
    const json* member = parent.find("equipment_bonuses");
    if (member == nullptr) return std::nullopt;
    ObjectReader reader(*member, "equipment_bonuses");
    EquipmentBonuses bonuses;
    bonuses.stats = readStats(reader);
    // Indexed in kSkillKeys order, so bonuses.skills[i] lines up with Character::skills[i].
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) bonuses.skills[i] = reader.optionalNumber(kSkillKeys[i], 0.0);
    bonuses.armor = reader.optionalNumber("armor", 0.0);
    bonuses.weapon_power = reader.optionalNumber("weapon_power", 0.0);
    if (reader.hasError()) parent.fail("equipment_bonuses: " + reader.error());
    return bonuses;
}

// Reads the raw JSON and not the reader, so nothing is recorded: a non-object "equipment" or one
// without "main_hand" gives empty text, and so does a non-string id.
std::string readEquipment(ObjectReader& parent) {
    const json* equipment = parent.find("equipment");
    if (equipment == nullptr || !equipment->is_object()) return {};
    const auto mainHand = equipment->find("main_hand");
    if (mainHand == equipment->end()) return {};
    return stringMember(*mainHand, "hit_sound_playlist_id");
}

// An item that readInventoryItem rejects is dropped, and a non-array member gives an empty list,
// so one bad item never fails the character.
std::vector<InventoryItem> readInventoryItems(ObjectReader& parent) {
    std::vector<InventoryItem> items;
    const json* list = parent.find("inventory_items");
    if (list == nullptr || !list->is_array()) return items;
    // Reserves for every element, which can be more than the items kept.
    items.reserve(list->size());
    for (const json& element : *list) {
        auto item = readInventoryItem(element);
        if (item) items.push_back(std::move(*item));
    }
    return items;
}

namespace {

// The ride layers of a "mount_ride_layers" member, or none.
MountRideLayers rideLayersOf(const json* layers) {
    if (layers == nullptr || !layers->is_object()) return {};
    MountRideLayers ride;
    // The pointers and the keys are paired by index, so both arrays must keep the same order and
    // length as the loop bound of 5.
    std::string* required[] = {&ride.meta, &ride.saddle, &ride.bridle, &ride.reins, &ride.front};
    const char* keys[] = {"meta", "saddle", "bridle", "reins", "front"};
    for (std::size_t i = 0; i < 5; ++i) {
        *required[i] = stringMember(*layers, keys[i]);
        // Returns a fresh empty value, so layers filled before the gap are thrown away: with meta
        // and saddle set but bridle empty, all six come back empty.
        if (required[i]->empty()) return {};
    }
    // Gallop is optional: an empty one keeps the other five.
    ride.gallop = stringMember(*layers, "gallop");
    return ride;
}

}  // namespace

// For a raw JSON value outside any reader, with the same all-or-nothing rule.
MountRideLayers readMountRideLayers(const json& value) { return rideLayersOf(core::findField(value, "mount_ride_layers")); }

std::string stringMember(const json& value, const char* key) {
    const json* member = core::findField(value, key);
    if (member == nullptr || !member->is_string()) return {};
    return member->get<std::string>();
}

namespace {

// As stringMember, through the record's reader.
std::string stringMember(const ObjectReader& reader, const char* key) {
    // Looks the key up through the reader's findOrDefault rather than in raw JSON, but like the
    // other overload it records no error for a wrong type.
    const json* member = reader.findOrDefault(key);
    if (member == nullptr || !member->is_string()) return {};
    return member->get<std::string>();
}

// Shared by readCharacter and takeCharacter. Only "id" is required. finish turns any collected
// error into the result.
ReadResult<Character> readCharacterWith(ObjectReader& reader) {
    Character c;
    c.id = reader.requireString("id");
    // takeString lets takeCharacter move the name out of its non-const JSON.
    c.name = reader.takeString("name");
    c.type = reader.optionalString("type");
    c.disposition = reader.optionalString("disposition");
    c.zone_id = reader.optionalString("zone_id");
    c.zone_room = reader.optionalString("zone_room");
    c.zone_channel = reader.optionalInt("zone_channel", 0);
    c.x = reader.optionalPosition("x", 0.0);
    c.y = reader.optionalPosition("y", 0.0);
    c.z = reader.optionalNumber("z", 0.0);
    c.vital_hp = reader.optionalNumber("vital_hp", 0.0);
    c.vital_hp_max = reader.optionalNumber("vital_hp_max", 0.0);
    c.vital_mp = reader.optionalNumber("vital_mp", 0.0);
    c.vital_mp_max = reader.optionalNumber("vital_mp_max", 0.0);
    c.vital_sp = reader.optionalNumber("vital_sp", 0.0);
    c.vital_sp_max = reader.optionalNumber("vital_sp_max", 0.0);
    c.is_dead = reader.optionalBool("is_dead");
    // Base stats come from the stat_* keys and effective ones from effective_stat_*; vitalMaxima
    // later prefers the effective value when it is above zero.
    c.stats = readStats(reader);
    c.effective_stats = readStats(reader, kEffectiveStatKeys);
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) c.skills[i] = reader.optionalInt(kSkillKeys[i], 0);
    // When absent, equipment_bonuses keeps its all-zero default.
    if (auto bonuses = readEquipmentBonuses(reader)) c.equipment_bonuses = *bonuses;
    c.total_armor = reader.optionalNumber("total_armor", 0.0);
    c.total_weapon_power = reader.optionalNumber("total_weapon_power", 0.0);
    c.image_filepath = reader.optionalString("image_filepath");
    c.spritesheet_id = reader.optionalString("spritesheet_id");
    // Must follow the top-level read above: a non-empty nested id overrides it, and an empty or
    // absent one keeps it.
    if (const json* sheet = reader.findOrDefault("spritesheet")) {
        ObjectReader nested(*sheet, "spritesheet");
        std::string id = nested.optionalString("id");
        if (!id.empty()) c.spritesheet_id = std::move(id);
        c.spritesheet_selected = nested.optionalString("selected");
        // The step defaults to 1, where frame steps begin.
        c.animation_step = nested.optionalInt("animation_step", 1);
        if (nested.hasError()) reader.fail("spritesheet: " + nested.error());
    }
    c.is_layered = reader.optionalBool("is_layered");
    // An unreadable look comes back empty, which clears the character's appearance; the error is
    // still recorded.
    c.layered_appearance = readAppearanceMember(reader);
    c.character_speed = reader.optionalNumber("character_speed", 7.0);
    // Depends on `type` being read first: only "npc_merchant" records get their inventory, and
    // other types leave it empty even when the member is sent.
    if (c.type == "npc_merchant") c.merchant_items = readInventoryItems(reader);
    c.main_hand_hit_sound_playlist_id = readEquipment(reader);
    c.hit_sound_playlist_id = stringMember(reader, "hit_sound_playlist_id");
    c.death_sound_playlist_id = stringMember(reader, "death_sound_playlist_id");
    c.mounted = reader.optionalBool("mounted");
    c.mount_spritesheet_id = reader.optionalString("mount_spritesheet_id");
    // Same all-or-nothing rule as readMountRideLayers.
    c.mount_ride_layers = rideLayersOf(reader.findOrDefault("mount_ride_layers"));
    c.trot_sound_playlist_id = stringMember(reader, "trot_sound_playlist_id");
    c.gallop_sound_playlist_id = stringMember(reader, "gallop_sound_playlist_id");
    c.mount_owner_id = reader.optionalString("mount_owner_id");
    c.sprinting = reader.optionalBool("sprinting");
    c.hide_helm = reader.optionalBool("hide_helm");
    c.guild_tag = reader.optionalString("guild_tag");
    return reader.finish(std::move(c));
}

}  // namespace

ReadResult<Character> readCharacter(const json& value) { return readRecord(value, "character", readCharacterWith); }

// Same reader as readCharacter; the non-const value is what lets the name be moved.
ReadResult<Character> takeCharacter(json& value) { return readRecord(value, "character", readCharacterWith); }

ReadResult<std::vector<Character>> readCharacterList(const json& value) {
    return readArray(value, "characters", readCharacter);
}

ReadResult<LayeredAppearance> readLayeredAppearance(const json& value) {
    ObjectReader reader(value, "layered_appearance");
    LayeredAppearance look;
    look.body = reader.requireString("body");
    look.race = reader.optionalString("race");
    look.skin = reader.optionalString("skin");
    look.skinTint = reader.optionalString("skinTint");
    // Set only when the member exists, so an empty hair string stays distinct from no hair member.
    if (reader.find("hair") != nullptr) look.hair = reader.optionalString("hair");
    look.hairColor = reader.optionalString("hairColor");
    look.hairTint = reader.optionalString("hairTint");
    look.layers = reader.optionalArray("layers", readAppearanceLayer);
    // The hides flags stay false when the "hides" object is absent.
    if (const json* hides = reader.findOrDefault("hides")) {
        ObjectReader nested(*hides, "hides");
        look.hidesHair = nested.optionalBool("hair");
        look.hidesEars = nested.optionalBool("ears");
        if (nested.hasError()) reader.fail("hides: " + nested.error());
    }
    look.costume = reader.optionalBool("costume");
    look.hideHelm = reader.optionalBool("hide_helm");
    return reader.finish(std::move(look));
}

std::optional<LayeredAppearance> readAppearanceMember(ObjectReader& reader) {
    const json* member = reader.findOrDefault("layered_appearance");
    if (member == nullptr) return std::nullopt;
    auto look = readLayeredAppearance(*member);
    // Records the failure in the parent behind "layered_appearance" before the empty result.
    reader.noteError(look, "layered_appearance");
    if (!look) return std::nullopt;
    return std::move(*look);
}

ReadResult<AppearanceLayer> readAppearanceLayer(const json& value) {
    ObjectReader reader(value, "layer");
    AppearanceLayer layer;
    layer.slot = reader.optionalString("slot");
    // Only the key is required; a layer without one fails, along with the look's "layers" read.
    layer.key = reader.requireString("key");
    layer.tint = reader.optionalString("tint");
    return reader.finish(std::move(layer));
}

ReadResult<CharacterPosition> readCharacterPosition(const json& value) {
    ObjectReader reader(value, "position");
    CharacterPosition position;
    position.character_id = reader.requireString("character_id");
    position.zone_id = reader.optionalString("zone_id");
    position.x = reader.optionalPosition("x", 0.0);
    position.y = reader.optionalPosition("y", 0.0);
    position.reason = reader.optionalString("reason");
    return reader.finish(std::move(position));
}

// Absent vitals read as 0, so a receiver cannot tell a missing value from a real zero.
ReadResult<VitalsUpdate> readVitals(const json& value) {
    ObjectReader reader(value, "vitals");
    VitalsUpdate vitals;
    vitals.character_id = reader.requireString("character_id");
    vitals.zone_id = reader.optionalString("zone_id");
    vitals.vital_hp = reader.optionalNumber("vital_hp", 0.0);
    vitals.vital_mp = reader.optionalNumber("vital_mp", 0.0);
    vitals.vital_sp = reader.optionalNumber("vital_sp", 0.0);
    vitals.regen = reader.optionalBool("regen");
    vitals.attacker_id = reader.optionalString("attacker_id");
    vitals.ability_id = reader.optionalString("ability_id");
    return reader.finish(std::move(vitals));
}

ReadResult<std::vector<VitalsUpdate>> readCharacterVitals(const json& value) {
    return readArray(value, "vitals", readVitals);
}

void Character::setIdle() {
    // Both death names are kept as they are, so a corpse never turns back to idle.
    if (spritesheet_selected == "dead" || spritesheet_selected == "death") return;
    // For example, "walk_upleft" becomes "idle_upleft", and "cast", which has no direction,
    // becomes "idle_down".
    spritesheet_selected = "idle_" + animationDirection(spritesheet_selected);
    animation_step = 1;
}

void Character::setTimedAnimation(const std::string& name, const std::string& direction, std::int64_t until) {
    spritesheet_selected = name;
    animation_step = 1;
    // Moving the serial lets a watcher that compares serials see that a new animation started.
    ++animationSerial;
    // The fallback to idle in the given direction is stored with its deadline.
    oneShot = TimedAnimation{name, "idle_" + direction, until};
}

void Character::clearCast() {
    cast.reset();
    // The serial moves even when no cast was active.
    ++castSerial;
}

bool Character::isTabTargetable() const {
    // Dead characters, merchants, quest givers, mounts and players are ruled out first.
    if (!isAlive() || isMerchant() || isQuestGiver() || isMount() || type == "player") return false;
    // Only neutral characters or monsters qualify: a living hostile NPC whose type is not
    // "npc_monster" is not picked.
    return disposition == "neutral" || type == "npc_monster";
}

// A costume look is drawn from its spritesheet even when the character is layered.
bool Character::usesPaperdoll() const { return is_layered && layered_appearance && !layered_appearance->costume; }

VitalMaxima Character::vitalMaxima() const {
    // Each stat takes the effective value when it is above zero, else the base value; charisma
    // plays no part.
    const auto stat = [](double effective, double base) { return effective > 0 ? effective : base; };
    const double str = stat(effective_stats.stat_str, stats.stat_str);
    const double dex = stat(effective_stats.stat_dex, stats.stat_dex);
    const double sta = stat(effective_stats.stat_sta, stats.stat_sta);
    const double intelligence = stat(effective_stats.stat_int, stats.stat_int);
    const double wis = stat(effective_stats.stat_wis, stats.stat_wis);
    VitalMaxima maxima;
    // For example, with no sent maximum, str 10, dex 5 and sta 8 give hp (10+5+8)*5 = 115 and sp
    // (10+5+16)*5 = 155.
    maxima.hp = vital_hp_max > 0 ? vital_hp_max : (str + dex + sta) * 5;
    maxima.mp = vital_mp_max > 0 ? vital_mp_max : (intelligence + wis) * 5;
    maxima.sp = vital_sp_max > 0 ? vital_sp_max : (str + dex + 2 * sta) * 5;
    return maxima;
}

std::string animationDirection(std::string_view animation) {
    // Only the text after the last underscore counts: "idle_downleft" gives "downleft", while
    // "walk_sideways" gives "down".
    const std::size_t underscore = animation.rfind('_');
    if (underscore != std::string_view::npos) {
        const std::string_view word = animation.substr(underscore + 1);
        for (const char* name : kDirectionNames) {
            if (word == name) return name;
        }
    }
    return "down";
}

bool isWalkAnimation(std::string_view animation) { return animation.starts_with("walk_"); }

bool isNpcType(std::string_view type) { return type.starts_with("npc_"); }

// A linear search over the ten keys. Callers must check for -1 before indexing a skill array.
std::int32_t skillIndex(std::string_view key) {
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) {
        if (key == kSkillKeys[i]) return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace talmire::game
