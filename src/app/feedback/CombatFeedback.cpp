/*
 * Picks the melee hit bursts and runs three small timed effect trackers keyed by character or
 * attacker id. Callers feed events through add, mark and start, and set. Once per frame they call
 * tick, shakeOffsets or intensities with one now. The tick methods spawn particles into the given
 * system, while the query methods only read state. Expired entries are removed during these calls,
 * not by a timer.
 */
#include "app/feedback/CombatFeedback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/combat/Ability.h"
#include "game/particles/ParticleSystem.h"

namespace talmire::app {

namespace {

constexpr std::int64_t kCleaveGapMs = 250;
constexpr std::int64_t kCrescentMs = 300;
constexpr std::int32_t kCrescentPuffs = 12;
constexpr double kArcStep = 1.7453292519943295;  // 100 degrees
constexpr double kArcHalf = 0.8726646259971648;  // 50 degrees
constexpr std::int64_t kMarkMs = 1000;
constexpr std::int64_t kCrackleMs = 60;
constexpr std::int64_t kShakeStepMs = 40;
constexpr std::array<game::Vec2, 6> kShake = {{{3, -1}, {-2, 2}, {2, 1}, {-3, -1}, {1, -2}, {-1, 2}}};
constexpr double kRampMs = 150;
constexpr double kFadeMs = 400;

}  // namespace

std::string meleeEffectName(const game::AbilityDef* ability) {
    // A repeating first melee always gets the regular burst, whatever its particle type.
    if (ability != nullptr && !ability->is_repeat_melee1) {
        for (const char* name : {"melee_power", "melee_cleave", "melee_stun"})
            if (ability->spell_particle_type == name) return name;
    }
    return "melee_regular";
}

game::ParticlePreset meleeHitPreset(const game::AbilityDef* ability) {
    const std::string name = meleeEffectName(ability);
    const game::ParticlePreset* base = game::findParticlePreset(name);
    // An unknown name falls back to a default-constructed preset instead of failing.
    game::ParticlePreset preset = base != nullptr ? *base : game::ParticlePreset{};
    // The name is only something other than "melee_regular" when ability is non-null, so this
    // dereference is guarded.
    if (name != "melee_regular" && ability->spell_particle_config)
        return game::applyEmitterOverrides(preset, ability->spell_particle_config->hit);
    return preset;
}

int spawnMeleeHitEffects(game::ParticleSystem& particles, const game::AbilityDef* ability, double x, double y,
                         BurstDirection direction) {
    game::ParticlePreset preset = meleeHitPreset(ability);
    preset.direction = direction.angle;
    preset.hasDirection = direction.given;
    int spawned = 0;
    // The power flash is an extra named effect spawned beside the burst, and both counts are
    // summed.
    if (meleeEffectName(ability) == "melee_power") spawned += particles.spawn("melee_power_flash", x, y);
    return spawned + particles.spawnPreset(preset, x, y);
}

bool CleaveCrescents::add(const std::string& attackerId, game::Vec2 attacker, game::Vec2 target, std::int64_t now) {
    // Entries 250 ms old or more are dropped first. Example: a crescent added at 1000 blocks the
    // same attacker until 1249, and at 1250 a new one is accepted.
    std::erase_if(m_lastByAttacker, [&](const auto& entry) { return now - entry.second >= kCleaveGapMs; });
    if (m_lastByAttacker.contains(attackerId)) return false;
    const double dx = target.x - attacker.x;
    const double dy = target.y - attacker.y;
    const double radius = std::hypot(dx, dy);
    // A target on the attacker's point gives no direction and no radius, so nothing is made and
    // the attacker is not recorded.
    if (radius == 0) return false;
    m_lastByAttacker[attackerId] = now;
    m_crescents.push_back({attacker.x, attacker.y, std::atan2(dy, dx), radius, now, 0});
    return true;
}

int CleaveCrescents::tick(std::int64_t now, game::ParticleSystem& particles) {
    // The puff preset is looked up once and cached; the loop below rewrites its direction for each
    // puff.
    if (!m_puff) {
        const game::ParticlePreset* base = game::findParticlePreset("melee_cleave_crescent");
        m_puff = base != nullptr ? *base : game::ParticlePreset{};
    }
    int spawned = 0;
    for (Crescent& crescent : m_crescents) {
        const std::int64_t elapsed = std::max<std::int64_t>(0, now - crescent.start);
        // Puffs fall due evenly over 300 ms. Example: at 150 ms, 150 * 11 / 300 + 1 = 6 are due,
        // and from 300 ms on all 12 are. A late tick catches up by spawning every missing puff.
        const std::int64_t due = elapsed >= kCrescentMs ? kCrescentPuffs : elapsed * 11 / kCrescentMs + 1;
        while (crescent.spawned < due) {
            // Puff i sits at angle + i/11 * 100 degrees - 50 degrees, so the first and last puffs
            // land 50 degrees either side of the target's direction.
            const double a = crescent.spawned / 11.0 * kArcStep + crescent.angle - kArcHalf;
            // Each puff is aimed along the arc's tangent, a quarter turn from its radius.
            m_puff->direction = a + std::numbers::pi / 2;
            m_puff->hasDirection = true;
            spawned += particles.spawnPreset(*m_puff, crescent.x + std::cos(a) * crescent.radius,
                                             crescent.y + std::sin(a) * crescent.radius);
            ++crescent.spawned;
        }
    }
    std::erase_if(m_crescents, [](const Crescent& crescent) { return crescent.spawned >= kCrescentPuffs; });
    return spawned;
}

void CleaveCrescents::clear() {
    m_crescents.clear();
    m_lastByAttacker.clear();
}

void StaggerEffects::mark(const std::string& characterId, std::int64_t now) {
    // Marks a second old or more are dropped, and a newer stun hit replaces a character's earlier
    // mark.
    std::erase_if(m_marks, [&](const auto& entry) { return now - entry.second >= kMarkMs; });
    m_marks[characterId] = now;
}

bool StaggerEffects::start(const std::string& characterId, std::int64_t durationMs, std::int64_t now) {
    const auto it = m_marks.find(characterId);
    if (it == m_marks.end()) return false;
    const std::int64_t marked = it->second;
    // The mark is used up whether or not a stagger follows, so one stun hit starts at most one
    // stagger.
    m_marks.erase(it);
    if (now - marked >= kMarkMs || durationMs <= 0) return false;
    // Clamps so that now + durationMs cannot overflow.
    const std::int64_t until = durationMs > INT64_MAX - now ? INT64_MAX : now + durationMs;
    // crackled is false, so the first tick crackles at once.
    m_staggers[characterId] = {now, until, 0, false};
    return true;
}

int StaggerEffects::tick(std::int64_t now, const PositionLookup& position, game::ParticleSystem& particles) {
    int spawned = 0;
    for (auto it = m_staggers.begin(); it != m_staggers.end();) {
        Stagger& stagger = it->second;
        // The position is looked up only while the stagger runs; an ended stagger, or one whose
        // character has no position, is erased.
        const auto point = now < stagger.until ? position(it->first) : std::nullopt;
        if (!point) {
            it = m_staggers.erase(it);
            continue;
        }
        if (!stagger.crackled || now - stagger.lastCrackle >= kCrackleMs) {
            stagger.lastCrackle = now;
            stagger.crackled = true;
            spawned += particles.spawn("melee_stun_crackle", point->x, point->y);
        }
        ++it;
    }
    return spawned;
}

std::unordered_map<std::string, game::Vec2> StaggerEffects::shakeOffsets(std::int64_t now) const {
    std::unordered_map<std::string, game::Vec2> offsets;
    for (const auto& [id, stagger] : m_staggers) {
        if (now >= stagger.until) continue;
        // Steps through the six offsets every 40 ms and repeats every 240 ms. Example: 130 ms in,
        // 130 / 40 = 3 picks {-3, -1}.
        offsets[id] = kShake[static_cast<std::size_t>(std::max<std::int64_t>(0, now - stagger.start) / kShakeStepMs % 6)];
    }
    return offsets;
}

void StaggerEffects::clear() {
    m_marks.clear();
    m_staggers.clear();
}

bool EnrageHighlights::set(const std::string& characterId, bool enraged, std::int64_t now) {
    const auto it = m_glows.find(characterId);
    if (enraged) {
        // A running glow is left as it is, but an ended, fading glow restarts from now.
        if (it != m_glows.end() && !it->second.ended) return false;
        m_glows[characterId] = {now, 0, false};
        return true;
    }
    // Ending only records the time; the glow stays for its fade until prune removes it.
    if (it != m_glows.end() && !it->second.ended) {
        it->second.end = now;
        it->second.ended = true;
    }
    return false;
}

void EnrageHighlights::prune(std::int64_t now, const AliveLookup& alive) {
    std::erase_if(m_glows, [&](const auto& entry) {
        const EnrageGlow& glow = entry.second;
        // A glow whose character the lookup reports as not alive is dropped at once, even
        // mid-fade.
        return (glow.ended && now - glow.end >= kFadeMs) || !alive(entry.first);
    });
}

std::unordered_map<std::string, double> EnrageHighlights::intensities(std::int64_t now) const {
    std::unordered_map<std::string, double> out;
    for (const auto& [id, glow] : m_glows) {
        // The active time, frozen at the end, so a fading glow keeps its last pulse value.
        const auto w = static_cast<double>(std::max<std::int64_t>(0, (glow.ended ? glow.end : now) - glow.start));
        // The cosine term goes from 0 to 1 and back every 1000 ms, giving 0.45..0.9, which a ramp
        // then scales up to 1 over the first 150 ms. Example: w = 75 gives about 0.4745 * 0.5 ≈
        // 0.24.
        double pulse = (0.45 + 0.45 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * w / 1000))) * std::min(w / kRampMs, 1.0);
        // Scales linearly to 0 over 400 ms after the end; 200 ms after it, the pulse is halved.
        if (glow.ended) pulse *= std::clamp(1 - static_cast<double>(now - glow.end) / kFadeMs, 0.0, 1.0);
        // Zero intensities, at a glow's first instant or once it has fully faded, are left out.
        if (pulse > 0) out[id] = pulse;
    }
    return out;
}

}  // namespace talmire::app
