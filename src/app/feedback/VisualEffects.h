#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/feedback/SpellHitEvent.h"
#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/combat/EffectSprite.h"
#include "game/particles/ParticlePreset.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {
class World;
class ParticleSystem;
struct AbilityDef;
struct UseAbilityResult;
}  // namespace talmire::game

namespace talmire::app {

enum class SpellPhase : std::int32_t { Cast = 0, Travel = 1, Hit = 2, Done = 3 };

// A particle effect to spawn by preset name at a world point.
struct ParticleRequest {
    std::string preset;
    double x = 0;
    double y = 0;
};

// One ability use on screen.
struct SpellVisual {
    std::string casterId;
    std::string targetId;  // may be empty
    std::string abilityId;
    double targetX = 0;
    double targetY = 0;
    std::string castPreset;
    std::string trailPreset;
    std::string hitPreset;
    std::string hitSound;
    std::shared_ptr<const game::Spritesheet> castSheet;  // null when the ability has none
    std::shared_ptr<const game::Spritesheet> trailSheet;
    std::shared_ptr<const game::Spritesheet> hitSheet;
    std::int32_t castSequence = 0;  // the number the world model gives this use's cast
    std::int64_t castTime = 0;      // ms; a melee projectile's release delay
    std::int64_t hitTime = 0;       // ms
    double speed = 0;               // world units per 30 Hz step
    double depth = 0;
    double castX = 0;
    double castY = 0;
    SpellPhase phase = SpellPhase::Cast;
    std::int64_t phaseStart = 0;
    bool castParticlesOn = true;
    std::int64_t nextCastParticle = 0;
    double projectileX = 0;  // the trail sprite's top-left corner
    double projectileY = 0;
    double goalX = 0;
    double goalY = 0;
    double angle = 0;  // degrees
    std::int64_t steps = 0;
    std::int64_t nextTrailParticle = 0;
    double hitX = 0;  // the hit sprite's top-left corner
    double hitY = 0;
    bool meleeProjectile = false;
};

// A shared read-only copy of a sheet, or null.
std::shared_ptr<const game::Spritesheet> sharedSheetCopy(const std::optional<game::Spritesheet>& sheet);
// "fire", "ice" or "arcane" by the words in an ability's name; fire words are tested first.
std::string spellElement(std::string_view abilityName);
// The start of the ability's particle preset names, before "_cast", "_trail" and "_hit".
std::string spellParticleBase(const game::AbilityDef& ability);
// The "ability_<id>_<stage>" presets of the abilities that carry particle overrides.
std::vector<game::ParticlePreset> abilityParticlePresets(const game::World& world);
void registerAbilityParticlePresets(const game::World& world, game::ParticleSystem& particles);

// Turns ability results into spell visuals: a cast at the caster, an optional projectile that
// flies to the target at 30 steps a second, and an optional hit at the target. It draws nothing:
// each `update` rebuilds the sprite list and adds particle requests and hit events for the owner
// to take. All timing comes from absolute clock times, so `update` may run any number of times
// per frame. Main thread only.
class VisualEffects {
public:
    explicit VisualEffects(const core::Clock& clock) : m_clock(clock) {}

    // Every server result but resultUseAbility, after the sound cues saw it and before the world
    // model applies it.
    void onResult(const game::World& world, std::string_view name, const core::json& payload);
    // A resultUseAbility as read once for all its readers, after the sound cues and before the
    // world model.
    void onUseAbility(const game::World& world, const game::UseAbilityResult& use);
    void update(const game::World& world);
    // Removes the caster's visuals, except melee projectiles already released.
    void cancelCaster(std::string_view casterId);
    void clear();

    std::vector<ParticleRequest> takeParticleRequests() { return std::exchange(m_requests, {}); }
    std::vector<SpellHitEvent> takeHitEvents() { return std::exchange(m_hitEvents, {}); }
    const std::vector<EffectSprite>& sprites() const { return m_sprites; }
    const std::vector<SpellVisual>& visuals() const { return m_visuals; }

    static constexpr std::int64_t kCastParticleMs = 120;
    static constexpr std::int64_t kTrailParticleMs = 80;

private:
    void advance(const game::World& world, SpellVisual& visual, std::int64_t now);
    void startTravel(const game::World& world, SpellVisual& visual, std::int64_t at);
    void stepProjectile(const game::World& world, SpellVisual& visual, std::int64_t due);
    void startHit(const game::World& world, SpellVisual& visual, std::int64_t at);
    void landMeleeProjectiles(const core::json& payload);

    const core::Clock& m_clock;
    std::vector<SpellVisual> m_visuals;
    std::vector<EffectSprite> m_sprites;
    std::vector<ParticleRequest> m_requests;
    std::vector<SpellHitEvent> m_hitEvents;
};

}  // namespace talmire::app
