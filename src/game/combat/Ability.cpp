/*
 * Reads ability definitions and the game server's ability messages from JSON, and derives cast and
 * hit timings from them. readAbility collects required and optional fields on one ObjectReader.
 * Its helpers for sounds, spritesheets and particle stages swallow their own errors and yield
 * nothing or a default, so a bad visual never loses the ability. Particle settings arrive as JSON
 * text inside a string, and a ParticleTextBudget shared by all reads of one result caps how many
 * bytes of such text get parsed; each overload without a budget starts a fresh one. The message
 * readers turn failure replies, slot lists and respawns into their result structs.
 */
#include "game/combat/Ability.h"

#include <algorithm>
#include <utility>

namespace talmire::game {
namespace {

// An absent key gives nullopt instead of 0, so callers can tell a value that was not sent from a
// sent zero.
std::optional<std::int64_t> optionalPresentInt(ObjectReader& reader, const char* key) {
    if (reader.find(key) == nullptr) return std::nullopt;
    return reader.optionalInt(key, 0);
}

}  // namespace

std::int64_t AbilityDef::castDurationMs() const {
    // A non-positive duration falls back to 800 ms, and the result is clamped to 100..10000: 0
    // gives 800, 50 gives 100, and 20000 gives 10000.
    const std::int64_t duration = spell_cast_duration <= 0 ? 800 : spell_cast_duration;
    return std::clamp<std::int64_t>(duration, 100, 10000);
}

std::int64_t AbilityDef::hitDelayMs() const {
    const std::int64_t cast = castDurationMs();
    // Without a melee delay, the hit lands when the cast ends. Otherwise a negative delay becomes
    // 0 and the delay is capped at the cast: with an 800 ms cast, 1200 gives 800.
    if (!melee_hit_delay_ms) return cast;
    return std::min(cast, std::max<std::int64_t>(*melee_hit_delay_ms, 0));
}

std::int64_t abilityReleaseDelayMs(const UseAbilityResult& use, const AbilityDef& ability) {
    // A release delay sent with the use wins over the ability's own hit delay; only the sent value
    // can be negative, and it is raised to 0.
    const std::int64_t delay = use.release_delay_ms ? *use.release_delay_ms : ability.hitDelayMs();
    return std::max<std::int64_t>(delay, 0);
}

// An absent member, a read error or an empty file path all give nullopt, and none of them fails
// the ability being read. is_loop is read straight from the member, and an unreadable value counts
// as false.
std::optional<SoundRef> readSoundRef(const ObjectReader& reader, const char* key) {
    const core::json* member = reader.find(key);
    if (member == nullptr) return std::nullopt;
    ObjectReader sound(*member, key);
    SoundRef ref;
    ref.id = sound.optionalString("id");
    ref.file_path = sound.optionalString("file_path");
    if (sound.hasError() || ref.file_path.empty()) return std::nullopt;
    ref.is_loop = core::readBoolField(*member, "is_loop", false).value_or(false);
    return ref;
}

std::optional<Spritesheet> readSpellSpritesheet(const ObjectReader& reader, const char* key) {
    const core::json* member = reader.find(key);
    // Only an object that carries 'animations' is read as a sheet; a sheet that fails to read is
    // dropped without an error.
    if (member == nullptr || !member->is_object() || !member->contains("animations")) return std::nullopt;
    auto sheet = readSpritesheet(*member);
    if (!sheet) return std::nullopt;
    return std::move(*sheet);
}

ParticleEmitterSpec readSpellParticleStage(const core::json* value) {
    // An absent or null stage, or one that fails to read, gives a default spec, so one bad stage
    // does not lose the others.
    if (value == nullptr || value->is_null()) return {};
    ObjectReader stage(*value, "stage");
    ParticleEmitterSpec spec = readParticleEmitterSpec(stage);
    if (stage.hasError()) return {};
    return spec;
}

bool ParticleTextBudget::take(std::size_t bytes) {
    // Comparing against the room left, not m_spent plus bytes, cannot wrap: m_spent only grows
    // when this test passes, so it never exceeds the limit. For example, with 10 bytes of room, a
    // take of 11 is refused and a take of 10 then succeeds.
    if (bytes <= kMaxParticleTextBytesPerResult - m_spent) {
        m_spent += bytes;
        return true;
    }
    // Refused takes are counted so that warning can report how many configurations and bytes were
    // left out.
    ++m_leftOut;
    m_leftOutBytes += bytes;
    return false;
}

std::string ParticleTextBudget::warning(std::string_view name) const {
    return std::string(name) + ": " + std::to_string(m_leftOut) + " ability particle configuration(s) of " +
           std::to_string(m_leftOutBytes) + " bytes left out unparsed, past " +
           std::to_string(kMaxParticleTextBytesPerResult) + " bytes of them in one result";
}

// The budget is charged before parsing, so text past the limit is never parsed. A non-string
// member, a failed bounded parse or a non-object result gives nullopt.
std::optional<SpellParticleConfig> readSpellParticleConfig(const ObjectReader& reader, ParticleTextBudget& particles) {
    const core::json* member = reader.find("spell_particle_config");
    if (member == nullptr || !member->is_string()) return std::nullopt;
    const std::string& text = member->get_ref<const std::string&>();
    if (!particles.take(text.size())) return std::nullopt;
    const auto parsed = core::parseBoundedJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    // A JSON null counts the same as an absent stage.
    const auto stageMember = [&](const char* key) -> const core::json* {
        const auto it = parsed->find(key);
        return it == parsed->end() || it->is_null() ? nullptr : &*it;
    };
    SpellParticleConfig config;
    const core::json* cast = stageMember("cast");
    const core::json* trail = stageMember("trail");
    const core::json* hit = stageMember("hit");
    // If any of cast, trail or hit is present, the config is staged and each missing stage stays
    // default. Otherwise the whole object is one spec, copied to all three stages.
    if (cast != nullptr || trail != nullptr || hit != nullptr) {
        config.staged = true;
        config.cast = readSpellParticleStage(cast);
        config.trail = readSpellParticleStage(trail);
        config.hit = readSpellParticleStage(hit);
    } else {
        config.cast = readSpellParticleStage(&*parsed);
        config.trail = config.cast;
        config.hit = config.cast;
    }
    return config;
}

ReadResult<AbilityDef> readAbility(const core::json& value) {
    // A fresh budget, so this single ability has the whole limit to itself.
    ParticleTextBudget particles;
    return readAbility(value, particles);
}

ReadResult<AbilityDef> readAbility(const core::json& value, ParticleTextBudget& particles) {
    ObjectReader reader(value, "ability");
    AbilityDef def;
    // Only 'id' is required; every other field falls back to empty, 0, or nothing.
    def.id = reader.requireString("id");
    def.name = reader.optionalString("name");
    def.title = reader.optionalString("title");
    def.description = reader.optionalString("description");
    def.image_icon = reader.optionalString("image_icon");
    def.skill_type = reader.optionalString("skill_type");
    def.skill_req = reader.optionalNumber("skill_req", 0);
    def.range = reader.optionalNumber("range", 0);
    // Stored as sent; castDurationMs applies the fallback and the clamp when it is used.
    def.spell_cast_duration = reader.optionalInt("spell_cast_duration", 0);
    def.melee_hit_delay_ms = optionalPresentInt(reader, "melee_hit_delay_ms");
    // Left unset when absent, not 0.
    def.cooldown_ms = optionalPresentInt(reader, "cooldown_ms");
    def.cost_vital_hp = reader.optionalNumber("cost_vital_hp", 0);
    def.cost_vital_mp = reader.optionalNumber("cost_vital_mp", 0);
    def.cost_vital_sp = reader.optionalNumber("cost_vital_sp", 0);
    def.is_melee = reader.optionalBool("is_melee");
    def.is_spell = reader.optionalBool("is_spell");
    def.is_repeat_melee1 = reader.optionalBool("is_repeat_melee1");
    def.is_target_character = reader.optionalBool("is_target_character");
    def.is_target_ground = reader.optionalBool("is_target_ground");
    def.is_target_self = reader.optionalBool("is_target_self");
    def.spell_hit_damage_min = reader.optionalNumber("spell_hit_damage_min", 0);
    def.spell_hit_heal_min = reader.optionalNumber("spell_hit_heal_min", 0);
    def.spell_hit_radius = reader.optionalNumber("spell_hit_radius", 0);
    def.effect_type = reader.optionalString("effect_type");
    def.effect_value = reader.optionalNumber("effect_value", 0);
    def.effect_duration_ms = reader.optionalInt("effect_duration_ms", 0);
    def.effect_interval_ms = reader.optionalInt("effect_interval_ms", 0);
    def.effect_stat = reader.optionalString("effect_stat");
    def.lifesteal_percent = reader.optionalNumber("lifesteal_percent", 0);
    def.spell_cast_sound = readSoundRef(reader, "spell_cast_sound");
    def.spell_shoot_sound = readSoundRef(reader, "spell_shoot_sound");
    def.spell_hit_sound = readSoundRef(reader, "spell_hit_sound");
    def.spell_shoot_speed = reader.optionalNumber("spell_shoot_speed", 0);
    def.spell_hit_duration = reader.optionalInt("spell_hit_duration", 0);
    def.spell_cast_spritesheet = readSpellSpritesheet(reader, "spell_cast_spritesheet");
    def.spell_shoot_spritesheet = readSpellSpritesheet(reader, "spell_shoot_spritesheet");
    def.spell_hit_spritesheet = readSpellSpritesheet(reader, "spell_hit_spritesheet");
    def.spell_particle_type = reader.optionalString("spell_particle_type");
    // Draws on the caller's budget, so several abilities in one result share a single limit.
    def.spell_particle_config = readSpellParticleConfig(reader, particles);
    def.effect_visual_type = reader.optionalString("effect_visual_type");
    return reader.finish(std::move(def));
}

ReadResult<std::vector<AbilityDef>> readWorldStateAbilities(const core::json& payload) {
    ParticleTextBudget particles;
    return readWorldStateAbilities(payload, particles);
}

ReadResult<std::vector<AbilityDef>> readWorldStateAbilities(const core::json& payload, ParticleTextBudget& particles) {
    // The one budget is passed to every element, which makes the particle limit apply per result,
    // not per ability.
    return readArray(payload, "abilities",
                     [&particles](const core::json& value) { return readAbility(value, particles); });
}

ReadResult<KnowledgeEntry> readKnowledgeEntry(const core::json& value) {
    ObjectReader reader(value, "knowledge");
    KnowledgeEntry entry;
    entry.ability_id = reader.optionalString("ability_id");
    entry.is_ability = reader.optionalBool("is_ability");
    return reader.finish(std::move(entry));
}

ReadResult<std::vector<std::string>> readWorldStateKnowledge(const core::json& payload) {
    // An error from reading the array is returned as it is, and no ids are kept.
    auto entries = readArray(payload, "knowledge", readKnowledgeEntry);
    if (!entries) return std::unexpected(std::move(entries.error()));
    std::vector<std::string> ids;
    for (auto& entry : *entries)
        if (entry.is_ability && !entry.ability_id.empty()) ids.push_back(std::move(entry.ability_id));
    return ids;
}

ReadResult<AbilitySlot> readAbilitySlot(const core::json& value) {
    ObjectReader reader(value, "ability slot");
    AbilitySlot slot;
    slot.slot = reader.optionalInt("slot", 0);
    slot.ability_id = reader.requireString("ability_id");
    if (reader.hasError()) return std::unexpected(reader.error());
    // The range check keeps slot minus one within 0..4 for the bar below.
    if (slot.slot < 1 || slot.slot > 5) return std::unexpected("slot " + std::to_string(slot.slot) + " is outside 1..5");
    return slot;
}

ReadResult<AbilityBarSlots> readAbilitySlots(const core::json& value) {
    auto entries = readArray(value, "ability_slots", readAbilitySlot);
    if (!entries) return std::unexpected(std::move(entries.error()));
    AbilityBarSlots slots;
    // Slots are filled by number, so when two entries share a slot number the later one wins.
    for (auto& entry : *entries) slots[static_cast<std::size_t>(entry.slot - 1)] = std::move(entry.ability_id);
    return slots;
}

ReadResult<SaveAbilityBarResult> readSaveAbilityBar(const core::json& payload) {
    ObjectReader reader(payload, "SaveAbilityBar");
    SaveAbilityBarResult result;
    result.success = reader.optionalBool("success");
    result.error = reader.optionalString("error");
    if (reader.hasError()) return std::unexpected(reader.error());
    // A failed save reads no slots and keeps only the error text; a successful save must carry
    // 'ability_slots'.
    if (result.success) {
        const core::json* slots = reader.find("ability_slots");
        if (slots == nullptr) return std::unexpected("missing 'ability_slots'");
        auto read = readAbilitySlots(*slots);
        if (!read) return std::unexpected(std::move(read.error()));
        result.slots = std::move(*read);
    }
    return result;
}

ReadResult<AbilityCancelled> readAbilityCancelled(const core::json& payload) {
    ObjectReader reader(payload, "AbilityCancelled");
    AbilityCancelled cancelled;
    cancelled.character_id = reader.requireString("character_id");
    cancelled.refunded_ability_id = reader.optionalString("refunded_ability_id");
    return reader.finish(std::move(cancelled));
}

ReadResult<UseAbilityResult> readUseAbility(const core::json& payload) {
    ParticleTextBudget particles;
    return readUseAbility(payload, particles);
}

ReadResult<UseAbilityResult> readUseAbility(const core::json& payload, ParticleTextBudget& particles) {
    ObjectReader reader(payload, "UseAbility");
    UseAbilityResult use;
    // A 'failed' member marks a refusal: only the reason and stop_auto_attack are read, and an
    // empty reason is rejected.
    if (reader.find("failed") != nullptr) {
        use.failed = reader.optionalString("failed");
        use.stop_auto_attack = reader.optionalBool("stop_auto_attack");
        if (reader.hasError()) return std::unexpected(reader.error());
        if (use.failed.empty()) return std::unexpected("empty 'failed'");
        return use;
    }
    use.character_id = reader.requireString("character_id");
    use.ability_id = reader.requireString("ability_id");
    use.target_x = reader.optionalPosition("target_x", 0);
    use.target_y = reader.optionalPosition("target_y", 0);
    use.recipient_character_id = reader.optionalString("recipient_character_id");
    use.release_delay_ms = optionalPresentInt(reader, "release_delay_ms");
    const std::string name = reader.optionalString("name");
    if (reader.hasError()) return std::unexpected(reader.error());
    // When the payload also carries a 'name', the same payload is read again as a full ability
    // definition, which needs its own 'id'. That id is then replaced by ability_id, so the
    // attached ability matches the use.
    if (!name.empty()) {
        auto ability = readAbility(payload, particles);
        if (!ability) return std::unexpected("ability: " + ability.error());
        ability->id = use.ability_id;
        use.ability = std::move(*ability);
    }
    return use;
}

ReadResult<UseAbilityResult> readUseAbilityPayload(const core::json& payload) {
    ParticleTextBudget particles;
    return readUseAbilityPayload(payload, particles);
}

ReadResult<UseAbilityResult> readUseAbilityPayload(const core::json& payload, ParticleTextBudget& particles) {
    const PayloadJson value(payload);
    // The error from PayloadJson is passed on as it is; otherwise its value is read as a
    // UseAbility message.
    if (!value) return std::unexpected(value.error());
    return readUseAbility(*value, particles);
}

ReadResult<RespawnResult> readRespawn(const core::json& payload) {
    // An error from singlePayloadObject is returned as it is; positions fall back to 0 and only
    // character_id is required.
    auto element = singlePayloadObject(payload, "Respawn");
    if (!element) return std::unexpected(std::move(element.error()));
    ObjectReader reader(**element, "Respawn");
    RespawnResult respawn;
    respawn.character_id = reader.requireString("character_id");
    respawn.x = reader.optionalPosition("x", 0);
    respawn.y = reader.optionalPosition("y", 0);
    respawn.vital_hp = reader.optionalNumber("vital_hp", 0);
    return reader.finish(std::move(respawn));
}

}  // namespace talmire::game
