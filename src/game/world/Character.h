#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/records/ObjectReader.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// The skill keys in the order every skill array uses.
inline constexpr std::array<const char*, 10> kSkillKeys = {
    "skill_wizardry", "skill_divinity", "skill_brawling", "skill_archery",  "skill_mining",
    "skill_horticulture", "skill_alchemy", "skill_smelting", "skill_smithing", "skill_cooking"};

// The label shown for each skill, in kSkillKeys order.
inline constexpr std::array<const char*, 10> kSkillLabels = {
    "Wizardry", "Divinity", "Brawling", "Archery", "Mining", "Horticulture", "Alchemy", "Smelting", "Smithing", "Cooking"};

// The eight facings by index; animation names end in "_" and one of them ("idle_down").
inline constexpr std::array<const char*, 8> kDirectionNames = {"right", "downright", "down", "downleft",
                                                               "left",  "upleft",    "up",   "upright"};

// The stat members' names, and the same names as a character's effective stats spell them.
using StatKeys = std::array<const char*, 6>;
inline constexpr StatKeys kStatKeys = {"stat_str", "stat_dex", "stat_sta", "stat_int", "stat_wis", "stat_cha"};
inline constexpr StatKeys kEffectiveStatKeys = {"effective_stat_str", "effective_stat_dex", "effective_stat_sta",
                                                "effective_stat_int", "effective_stat_wis", "effective_stat_cha"};

struct Stats {
    double stat_str = 0;
    double stat_dex = 0;
    double stat_sta = 0;
    double stat_int = 0;
    double stat_wis = 0;
    double stat_cha = 0;

    friend bool operator==(const Stats&, const Stats&) = default;
};

struct EquipmentBonuses {
    Stats stats;
    std::array<double, 10> skills{};  // in kSkillKeys order
    double armor = 0;
    double weapon_power = 0;

    friend bool operator==(const EquipmentBonuses&, const EquipmentBonuses&) = default;
};

struct AppearanceLayer {
    std::string slot;
    std::string key;
    std::string tint;

    friend bool operator==(const AppearanceLayer&, const AppearanceLayer&) = default;
};

struct LayeredAppearance {
    std::string body;
    std::string race;
    std::string skin;
    std::string skinTint;
    std::optional<std::string> hair;  // present whenever the member is, also when empty
    std::string hairColor;
    std::string hairTint;
    std::vector<AppearanceLayer> layers;
    bool hidesHair = false;
    bool hidesEars = false;
    bool costume = false;
    bool hideHelm = false;

    friend bool operator==(const LayeredAppearance&, const LayeredAppearance&) = default;
};

// Asset paths of a mounted character's ride layers; all empty when it has none.
struct MountRideLayers {
    std::string meta;
    std::string saddle;
    std::string bridle;
    std::string reins;
    std::string front;
    std::string gallop;

    friend bool operator==(const MountRideLayers&, const MountRideLayers&) = default;
};

// An animation shown until a clock time, then replaced by `then` if it is still shown.
struct TimedAnimation {
    std::string animation;
    std::string then;
    std::int64_t until = 0;
};

struct CastState {
    std::string abilityId;
    bool isSpell = false;
    std::int64_t startedAt = 0;
    std::int64_t durationMs = 0;
    std::int32_t serial = 0;
    bool isMelee = false;
    std::int64_t releaseAt = 0;
};

struct VitalMaxima {
    double hp = 0;
    double mp = 0;
    double sp = 0;
};

// A walk in progress.
struct CharacterWalk {
    std::string uuid;
    Vec2 target;
    double speed = 0;
    std::string notes;
};

// A character as the server describes it (players, monsters, merchants, other NPCs), and what
// the world model keeps for it. What a frame reads of every character on screen (its plate, bar
// and sprite) comes first and together, so that a pass over a large crowd reads a few cache
// lines of each record rather than a dozen; the rest of what the server describes follows, then
// the rest of what the model keeps.
struct Character {
    std::string id;
    std::string name;
    std::string type;  // NPC types begin with "npc_"
    double x = 0;
    double y = 0;
    double vital_hp = 0;
    double vital_hp_max = 0;
    bool is_dead = false;
    bool mounted = false;
    bool isMe = false;  // kept by the world model
    std::string spritesheet_id;
    std::string spritesheet_selected;  // the animation the character shows
    std::int64_t animation_step = 1;
    // Kept by the world model. The members above from `type` and these are what each tick reads
    // of every character: together they take a few neighbouring cache lines of the record.
    std::optional<CastState> cast;
    std::optional<CharacterWalk> walk;
    std::optional<TimedAnimation> oneShot;

    std::string disposition;
    std::string guild_tag;

    std::string zone_id;
    std::string zone_room;
    std::int64_t zone_channel = 0;
    double z = 0;
    double vital_mp = 0;
    double vital_mp_max = 0;
    double vital_sp = 0;
    double vital_sp_max = 0;
    std::string image_filepath;
    bool is_layered = false;
    std::optional<LayeredAppearance> layered_appearance;
    double character_speed = 7.0;
    Stats stats;
    Stats effective_stats;
    std::array<std::int64_t, 10> skills{};  // in kSkillKeys order
    EquipmentBonuses equipment_bonuses;
    double total_armor = 0;
    double total_weapon_power = 0;
    std::vector<InventoryItem> merchant_items;  // merchants only
    std::string main_hand_hit_sound_playlist_id;
    std::string hit_sound_playlist_id;
    std::string death_sound_playlist_id;
    std::string mount_spritesheet_id;
    MountRideLayers mount_ride_layers;
    std::string trot_sound_playlist_id;
    std::string gallop_sound_playlist_id;
    std::string mount_owner_id;
    bool sprinting = false;
    bool hide_helm = false;

    // Kept by the world model.
    std::int64_t diedAt = 0;
    std::int32_t appearanceSerial = 0;
    std::int32_t castSerial = 0;
    std::int32_t animationSerial = 0;

    bool isAlive() const { return !is_dead && vital_hp > 0; }
    bool isMerchant() const { return type == "npc_merchant"; }
    bool isQuestGiver() const { return type == "npc_questgiver"; }
    bool isMount() const { return type == "npc_mount"; }
    bool isLootableCorpse() const { return type != "player" && (is_dead || vital_hp <= 0); }
    // A living hostile or neutral NPC that Tab may pick: no merchant, quest giver, mount or player.
    bool isTabTargetable() const;

    // Faces the way the current animation faces, standing; a dead character stays dead.
    void setIdle();
    // Shows `name` until `until`, then "idle_" + direction if nothing replaced it meanwhile.
    void setTimedAnimation(const std::string& name, const std::string& direction, std::int64_t until);
    // Ends the cast in progress; the serial moves even without one, so watchers notice.
    void clearCast();
    // Drawn from layers rather than one spritesheet.
    bool usesPaperdoll() const;
    // The sent maxima, or the ones the stats give where none was sent.
    VitalMaxima vitalMaxima() const;
};

// The facing an animation name ends in; "down" for anything else.
std::string animationDirection(std::string_view animation);
bool isWalkAnimation(std::string_view animation);
bool isNpcType(std::string_view type);
// The index of a skill key in kSkillKeys, -1 when it is none of them.
std::int32_t skillIndex(std::string_view key);

struct CharacterPosition {
    std::string character_id;
    std::string zone_id;
    double x = 0;
    double y = 0;
    std::string reason;
};

struct VitalsUpdate {
    std::string character_id;
    std::string zone_id;
    double vital_hp = 0;
    double vital_mp = 0;
    double vital_sp = 0;
    bool regen = false;
    std::string attacker_id;
    std::string ability_id;
};

ReadResult<Character> readCharacter(const json& value);
// As readCharacter, from a value its caller hands over: the name is moved out of it, not copied.
ReadResult<Character> takeCharacter(json& value);
// The world state's character list: the payload itself is the array.
ReadResult<std::vector<Character>> readCharacterList(const json& value);
ReadResult<LayeredAppearance> readLayeredAppearance(const json& value);
// The record's "layered_appearance": none when it is absent, null or unreadable (the error goes
// to the reader), which clears the character's look.
std::optional<LayeredAppearance> readAppearanceMember(ObjectReader& reader);
ReadResult<AppearanceLayer> readAppearanceLayer(const json& value);
// The stats under `keys` (kStatKeys order), as numbers with default 0; errors go to the reader.
Stats readStats(ObjectReader& reader, const StatKeys& keys = kStatKeys);
// Empty when "equipment_bonuses" is missing or null; otherwise the bonuses, also after an error,
// which is recorded in the parent behind "equipment_bonuses: ".
std::optional<EquipmentBonuses> readEquipmentBonuses(ObjectReader& parent);
// The strict "hit_sound_playlist_id" of "equipment"."main_hand"; never fails.
std::string readEquipment(ObjectReader& parent);
// The readable entries of "inventory_items"; bad ones are skipped, nothing is recorded.
std::vector<InventoryItem> readInventoryItems(ObjectReader& parent);
// All six layers, or none when any of the five required ones is missing or empty.
MountRideLayers readMountRideLayers(const json& value);
// The member when it is a JSON string, else the empty text.
std::string stringMember(const json& value, const char* key);
ReadResult<CharacterPosition> readCharacterPosition(const json& value);
ReadResult<VitalsUpdate> readVitals(const json& value);
ReadResult<std::vector<VitalsUpdate>> readCharacterVitals(const json& value);

}  // namespace talmire::game
