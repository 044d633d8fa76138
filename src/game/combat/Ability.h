#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonFields.h"
#include "game/records/ObjectReader.h"
#include "game/sprites/ParticleEmitterSpec.h"
#include "game/records/ReadResult.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {

// One spell sound: which sound, the file it plays, and whether it loops.
struct SoundRef {
    std::string id;
    std::string file_path;  // never empty in a read record
    bool is_loop = false;
};

// The particle overrides of a spell's three stages. An unstaged configuration is one set of
// overrides, copied to all three stages.
struct SpellParticleConfig {
    bool staged = false;
    ParticleEmitterSpec cast;
    ParticleEmitterSpec trail;
    ParticleEmitterSpec hit;
};

// An ability as the server defines it. Members carry the names of their JSON keys.
struct AbilityDef {
    std::string id;
    std::string name;
    std::string title;  // the display name; the HUD falls back to `name` when it is empty
    std::string description;
    std::string image_icon;
    std::string skill_type;  // a skill key such as "skill_divinity"
    double skill_req = 0;    // hundredths of a level
    double range = 0;
    std::int64_t spell_cast_duration = 0;  // ms, raw; castDurationMs() is what counts
    std::optional<std::int64_t> melee_hit_delay_ms;
    std::optional<std::int64_t> cooldown_ms;
    double cost_vital_hp = 0;
    double cost_vital_mp = 0;
    double cost_vital_sp = 0;
    bool is_melee = false;
    bool is_spell = false;
    bool is_repeat_melee1 = false;
    bool is_target_character = false;
    bool is_target_ground = false;
    bool is_target_self = false;
    double spell_hit_damage_min = 0;
    double spell_hit_heal_min = 0;
    double spell_hit_radius = 0;  // not 0: the ability hits an area
    std::string effect_type;      // "slow", "dot", "buff", "stagger" or another word
    double effect_value = 0;      // a fraction for "slow" (0.3 is 30 %), an amount otherwise
    std::int64_t effect_duration_ms = 0;
    std::int64_t effect_interval_ms = 0;  // tick interval of "dot"
    std::string effect_stat;              // the stat a "buff" raises
    double lifesteal_percent = 0;         // a fraction of the damage dealt
    std::optional<SoundRef> spell_cast_sound;
    std::optional<SoundRef> spell_shoot_sound;
    std::optional<SoundRef> spell_hit_sound;
    double spell_shoot_speed = 0;
    std::int64_t spell_hit_duration = 0;
    std::optional<Spritesheet> spell_cast_spritesheet;
    std::optional<Spritesheet> spell_shoot_spritesheet;
    std::optional<Spritesheet> spell_hit_spritesheet;
    std::string spell_particle_type;
    std::optional<SpellParticleConfig> spell_particle_config;
    std::string effect_visual_type;

    // How long one cast takes: 800 ms when the server gives none, always 100 to 10000 ms.
    std::int64_t castDurationMs() const;
    // When a use lands: the cast duration, or the melee hit delay when that is sooner.
    std::int64_t hitDelayMs() const;
    // The world model starts a cooldown after a use only for abilities that have one.
    bool hasCooldown() const { return cooldown_ms.has_value() && *cooldown_ms > 0; }
};

// The five ability-bar slots, slot 1 first; an empty id is an empty slot.
using AbilityBarSlots = std::array<std::string, 5>;

struct KnowledgeEntry {
    std::string ability_id;
    bool is_ability = false;
};

struct AbilitySlot {
    std::int64_t slot = 0;   // 1 to 5 in a read record
    std::string ability_id;  // never empty in a read record
};

struct SaveAbilityBarResult {
    bool success = false;
    AbilityBarSlots slots;  // all empty unless success
    std::string error;
};

struct AbilityCancelled {
    std::string character_id;
    std::string refunded_ability_id;  // empty: nothing refunded
};

// resultUseAbility: a refusal (non-empty `failed`, the rest default) or a use (empty `failed`).
struct UseAbilityResult {
    std::string failed;
    bool stop_auto_attack = false;
    std::string character_id;
    std::string ability_id;
    double target_x = 0;
    double target_y = 0;
    std::string recipient_character_id;  // empty: no recipient
    std::optional<std::int64_t> release_delay_ms;
    std::optional<AbilityDef> ability;  // sent along when the use carries the definition
};

struct RespawnResult {
    std::string character_id;
    double x = 0;  // the respawn point
    double y = 0;
    double vital_hp = 0;  // hit points after the respawn
};

// What one result may spend of the main thread on its abilities' particle texts, which are JSON
// text inside strings: each is parsed, in the order read, only while the result's texts parsed so
// far and it together take at most kMaxParticleTextBytesPerResult; one that would go past reads
// as no configuration, unparsed, and is counted here, so that the result is warned of once,
// however many abilities it carries.
class ParticleTextBudget {
public:
    // True, and the bytes spent, when a text of `bytes` fits in what is left; otherwise false and
    // the text counted as left out.
    bool take(std::size_t bytes);
    std::int64_t leftOut() const { return m_leftOut; }
    std::size_t leftOutBytes() const { return m_leftOutBytes; }
    // The warning for result `name` that left texts out.
    std::string warning(std::string_view name) const;

private:
    std::size_t m_spent = 0;
    std::int64_t m_leftOut = 0;
    std::size_t m_leftOutBytes = 0;
};
// Far more than a configuration of three stages of fifteen overrides takes (a few hundred bytes,
// so a hundred or more such texts fit), and little enough to parse within a frame.
inline constexpr std::size_t kMaxParticleTextBytesPerResult = 64u << 10;

// Record readers. Payloads are the results' JSON values, already parsed when they came as text.
// Those that read abilities spend `particles` on their particle texts; the forms without it give
// the read a budget of its own.
ReadResult<AbilityDef> readAbility(const core::json& value);
ReadResult<AbilityDef> readAbility(const core::json& value, ParticleTextBudget& particles);
ReadResult<std::vector<AbilityDef>> readWorldStateAbilities(const core::json& payload);
ReadResult<std::vector<AbilityDef>> readWorldStateAbilities(const core::json& payload, ParticleTextBudget& particles);
ReadResult<KnowledgeEntry> readKnowledgeEntry(const core::json& value);
// The ids of the abilities the player knows, in payload order; other knowledge is left out.
ReadResult<std::vector<std::string>> readWorldStateKnowledge(const core::json& payload);
ReadResult<AbilitySlot> readAbilitySlot(const core::json& value);
// An "ability_slots" array; a later entry for the same slot wins.
ReadResult<AbilityBarSlots> readAbilitySlots(const core::json& value);
ReadResult<SaveAbilityBarResult> readSaveAbilityBar(const core::json& payload);
ReadResult<AbilityCancelled> readAbilityCancelled(const core::json& payload);
ReadResult<UseAbilityResult> readUseAbility(const core::json& payload);
ReadResult<UseAbilityResult> readUseAbility(const core::json& payload, ParticleTextBudget& particles);
// readUseAbility of a payload as the connection handed it over: JSON text is parsed, and an
// unparsed payload's reason is the error. The one read of a use, whose record every reader shares.
ReadResult<UseAbilityResult> readUseAbilityPayload(const core::json& payload);
ReadResult<UseAbilityResult> readUseAbilityPayload(const core::json& payload, ParticleTextBudget& particles);
ReadResult<RespawnResult> readRespawn(const core::json& payload);

// Member readers of readAbility: a malformed member reads as absent and records nothing.
std::optional<SoundRef> readSoundRef(const ObjectReader& reader, const char* key);
std::optional<Spritesheet> readSpellSpritesheet(const ObjectReader& reader, const char* key);
// "spell_particle_config" holds JSON text inside a string, parsed where the ability is read (the
// main thread) when it fits in `particles`; otherwise it reads as no configuration, unparsed.
std::optional<SpellParticleConfig> readSpellParticleConfig(const ObjectReader& reader, ParticleTextBudget& particles);
// A missing, null or malformed stage overrides nothing.
ParticleEmitterSpec readSpellParticleStage(const core::json* value);

// When a use's effect is released: the server's own delay when it sent one, else the
// definition's hit delay; never below 0.
std::int64_t abilityReleaseDelayMs(const UseAbilityResult& use, const AbilityDef& ability);

}  // namespace talmire::game
