#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/particles/ParticlePreset.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {
struct AbilityDef;
class ParticleSystem;
}  // namespace talmire::game

namespace talmire::app {

// The short-lived feedback of melee combat: hit bursts, cleave crescents, the shake and crackle of
// a staggered character and the pulsing outline of an enraged monster. Times are clock
// milliseconds; every call of one frame takes the same now. Main thread only.

// "melee_power", "melee_cleave" or "melee_stun" when the ability's particle type names one of
// them (never for a repeating first melee); "melee_regular" otherwise, also without an ability.
std::string meleeEffectName(const game::AbilityDef* ability);
// The built-in preset of that name, with the ability's hit overrides unless it is "melee_regular".
game::ParticlePreset meleeHitPreset(const game::AbilityDef* ability);

struct BurstDirection {
    double angle = 0;  // radians
    bool given = false;
};

// The hit burst at (x, y), fanned around `direction` when one is given; the particles spawned.
int spawnMeleeHitEffects(game::ParticleSystem& particles, const game::AbilityDef* ability, double x, double y,
                         BurstDirection direction);

struct Crescent {
    double x = 0;  // the attacker's point, the arc's centre
    double y = 0;
    double angle = 0;   // radians, towards the target
    double radius = 0;  // the target's distance
    std::int64_t start = 0;
    std::int32_t spawned = 0;  // puffs so far, 0..12
};

// Twelve puffs swept over 100 degrees around a cleaving attacker in 300 ms.
class CleaveCrescents {
public:
    // At most one crescent per attacker per 250 ms, however many targets one swing hits.
    bool add(const std::string& attackerId, game::Vec2 attacker, game::Vec2 target, std::int64_t now);
    // Spawns the puffs that fell due; the particles spawned.
    int tick(std::int64_t now, game::ParticleSystem& particles);
    void clear();

    const std::vector<Crescent>& crescents() const { return m_crescents; }

private:
    std::vector<Crescent> m_crescents;
    std::unordered_map<std::string, std::int64_t> m_lastByAttacker;
    std::optional<game::ParticlePreset> m_puff;
};

struct Stagger {
    std::int64_t start = 0;
    std::int64_t until = 0;
    std::int64_t lastCrackle = 0;
    bool crackled = false;
};

// A stagger shows only when it follows a stun hit on the same character within a second.
class StaggerEffects {
public:
    using PositionLookup = std::function<std::optional<game::Vec2>(std::string_view characterId)>;

    void mark(const std::string& characterId, std::int64_t now);
    bool start(const std::string& characterId, std::int64_t durationMs, std::int64_t now);
    // Crackles at most every 60 ms; a stagger that ended or lost its character goes.
    int tick(std::int64_t now, const PositionLookup& position, game::ParticleSystem& particles);
    // The shake of every running stagger, in world units.
    std::unordered_map<std::string, game::Vec2> shakeOffsets(std::int64_t now) const;
    void clear();

    bool empty() const { return m_staggers.empty(); }
    // Whether a stun hit is remembered (it may be too old to start a stagger).
    bool hasMarks() const { return !m_marks.empty(); }
    const std::unordered_map<std::string, Stagger>& staggers() const { return m_staggers; }

private:
    std::unordered_map<std::string, std::int64_t> m_marks;
    std::unordered_map<std::string, Stagger> m_staggers;
};

struct EnrageGlow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool ended = false;
};

// Ramps in over 150 ms, pulses between 0.45 and 0.9 once a second, fades over 400 ms once ended.
class EnrageHighlights {
public:
    using AliveLookup = std::function<bool(std::string_view characterId)>;

    // True when a new glow starts (the caller then shows its text and sound).
    bool set(const std::string& characterId, bool enraged, std::int64_t now);
    void prune(std::int64_t now, const AliveLookup& alive);
    std::unordered_map<std::string, double> intensities(std::int64_t now) const;
    // Forgets every glow, fading ones included.
    void clear() { m_glows.clear(); }
    // Forgets one character's glow, so its next enrage shows anew.
    void forget(const std::string& characterId) { m_glows.erase(characterId); }

    bool empty() const { return m_glows.empty(); }

private:
    std::unordered_map<std::string, EnrageGlow> m_glows;
};

}  // namespace talmire::app
