/*
 * Simulates short-lived particles in a fixed pool of kParticlePoolSize slots. spawnPreset fills
 * slots from a preset, using values drawn from a seeded 32-bit generator; update moves and ages
 * the live particles; particleSprite turns one particle into the size, opacity, colour step and
 * rotation it is drawn with. Presets are looked up in the built-in table first, then among those
 * installed by setPresets, and emitter presets with overrides are derived once and cached by owner
 * key and index. m_liveCount and each group's live count rise in spawnPreset and fall only in
 * release or clear, so spawning stops against them rather than against the pool size.
 */
#include "game/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talmire::game {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Opacity at the remaining-life fraction b, which is 1 at spawn and 0 at death. With a curve,
// points run from largest t down: above the first point its value holds, between two points the
// value is linear, and below the last point its value holds. For example, points
// (1,0),(0.5,1),(0,0) at b = 0.75 give 0.5. Without a curve, additive particles fade with b but
// drop as 4b² in the last quarter (b = 0.1 gives 0.04), and others follow sin(pi b), which is 0 at
// both ends and 1 at half life.
double opacityAt(const Particle& p, double b) {
    if (p.curveCount > 0) {
        const auto& c = p.curve;
        if (b >= c[0].t) return c[0].value;
        for (std::int32_t k = 1; k < p.curveCount; ++k) {
            // Two points with equal t never divide by zero here, since any b at or above both is
            // caught at the earlier point.
            if (b >= c[k].t)
                return c[k - 1].value + (b - c[k - 1].t) / (c[k].t - c[k - 1].t) * (c[k].value - c[k - 1].value);
        }
        return c[p.curveCount - 1].value;
    }
    if (p.additive) return b * (b < 0.25 ? 4 * b : 1);
    return std::sin(std::numbers::pi * b);
}

// Interpolated in floating point and clamped, so colours from outside cannot overflow.
std::int32_t channelAt(std::int32_t from, std::int32_t to, std::int32_t step) {
    // Step 0 gives `from` and step 7 gives `to`; for example, 0 to 255 at step 3 is 109.3,
    // truncated to 109.
    double value = from + (static_cast<double>(to) - from) * step / 7.0;
    return static_cast<std::int32_t>(std::clamp(value, 0.0, 255.0));
}

}  // namespace

ParticleSystem::ParticleSystem(std::uint32_t seed, std::int32_t maxLive)
    : m_pool(kParticlePoolSize), m_maxLive(maxLive), m_rngState(seed) {}

// Advances a 32-bit linear congruential state, which wraps mod 2^32, and scales its top 24 bits
// into [0, 1). Each spawn draws in a fixed order, so the same seed and the same calls give the
// same particles.
double ParticleSystem::draw() {
    m_rngState = m_rngState * 1664525u + 1013904223u;
    return static_cast<double>(m_rngState >> 8) / 16777216.0;
}

// Linear search by name; an unknown name gets a new group with no live particles. Indices stay
// valid until clear empties the list.
std::int32_t ParticleSystem::groupFor(const std::string& name) {
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == name) return static_cast<std::int32_t>(i);
    m_groups.push_back({name, 0});
    return static_cast<std::int32_t>(m_groups.size() - 1);
}

void ParticleSystem::release(Particle& particle) {
    // The > 0 guard keeps a group's live count from going negative.
    if (particle.group >= 0 && m_groups[particle.group].live > 0) --m_groups[particle.group].live;
    particle.group = -1;
    particle.alive = false;
    --m_liveCount;
}

// Prefers the first dead slot. When every slot is live, the particle with the least life left is
// released and its slot reused, so a full pool drops whatever would vanish soonest.
std::size_t ParticleSystem::takeSlot() {
    for (std::size_t i = 0; i < m_pool.size(); ++i)
        if (!m_pool[i].alive) return i;
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < m_pool.size(); ++i)
        if (m_pool[i].life < m_pool[oldest].life) oldest = i;
    release(m_pool[oldest]);
    return oldest;
}

int ParticleSystem::spawn(std::string_view name, double x, double y) {
    if (const ParticlePreset* preset = findParticlePreset(name)) return spawnPreset(*preset, x, y);
    auto named = m_namedPresets.find(name);
    if (named == m_namedPresets.end()) return 0;
    return spawnPreset(named->second, x, y);
}

int ParticleSystem::spawnPreset(const ParticlePreset& preset, double x0, double y0) {
    // The group is looked up before the count check, so even a preset with no particles registers
    // its group name.
    const std::int32_t group = preset.grouped ? groupFor(preset.name) : -1;
    if (preset.count <= 0) return 0;
    const double areaW = preset.hasArea ? preset.areaWidth : 6.0;
    const double areaH = preset.hasArea ? preset.areaHeight : 6.0;
    // Curves longer than the 8 points Particle::curve holds are cut to their first 8.
    const std::int32_t curveCount = static_cast<std::int32_t>(std::min<std::size_t>(preset.curve.size(), 8));

    int spawned = 0;
    while (spawned < preset.count) {
        // A negative maxLive counts as 0 and blocks every spawn; stopping here returns how many
        // were made so far.
        if (m_liveCount >= static_cast<std::uint64_t>(std::max(m_maxLive, 0))) break;
        if (group >= 0 && m_groups[group].live >= preset.groupCap) break;

        Particle& p = m_pool[takeSlot()];
        // With a direction, the angle is uniform over `spread` centred on `direction` (spread 1
        // around pi/2 gives pi/2 ± 0.5); otherwise it is uniform over the full circle. The draws
        // below keep a fixed order, and reordering them changes every later particle for a given
        // seed.
        const double angle =
            preset.hasDirection ? (draw() - 0.5) * preset.spread + preset.direction : draw() * kTwoPi;
        const double speed = preset.speedMin + draw() * (preset.speedMax - preset.speedMin);
        const double life = preset.lifeMin + draw() * (preset.lifeMax - preset.lifeMin);
        const double size = preset.sizeMin + draw() * (preset.sizeMax - preset.sizeMin);
        const double x = x0 + (draw() - 0.5) * areaW;
        const double y = y0 + (draw() - 0.5) * areaH;
        const double rotation = draw() * kTwoPi;
        // Draws only when the preset spins, so a non-spinning preset uses one value fewer from the
        // generator.
        const double rotationSpeed = preset.rotationSpeed != 0 ? (draw() - 0.5) * preset.rotationSpeed * 2 : 0.0;

        p.alive = true;
        p.x = x;
        p.y = y;
        p.vx = std::cos(angle) * speed;
        p.vy = std::sin(angle) * speed;
        p.life = p.maxLife = life;
        p.size = size;
        p.rotation = rotation;
        p.rotationSpeed = rotationSpeed;
        p.alignToVelocity = preset.alignToVelocity;
        p.colorStart = preset.colorStart;
        p.colorEnd = preset.colorEnd;
        p.alpha = preset.alpha;
        p.drag = preset.drag;
        p.gravity = preset.gravity;
        p.accelX = preset.accelX;
        p.accelY = preset.accelY;
        p.additive = preset.additive;
        p.textureKind = preset.textureKind;
        std::copy_n(preset.curve.begin(), curveCount, p.curve.begin());
        p.curveCount = curveCount;
        p.group = group;
        if (group >= 0) ++m_groups[group].live;
        ++m_liveCount;
        ++spawned;
    }
    return spawned;
}

const ParticlePreset* ParticleSystem::presetForEmitter(const std::string& ownerKey, std::size_t index,
                                                       const SpritesheetParticle& emitter) {
    // Without overrides the built-in preset itself is returned. Otherwise the key owner:index
    // caches the first derived copy, and later calls with that key return it whatever overrides
    // they pass. std::map nodes do not move on insert, so the returned pointer stays valid.
    const ParticlePreset* base = findParticlePreset(emitter.emitter);
    if (!base) return nullptr;
    if (emitter.overrides == ParticleEmitterSpec{}) return base;
    std::string key = ownerKey + ":" + std::to_string(index);
    if (auto found = m_derivedPresets.find(key); found != m_derivedPresets.end()) return &found->second;
    ParticlePreset derived = applyEmitterOverrides(*base, emitter.overrides);
    // The zo_ name gives a grouped derived preset a group of its own, apart from its base.
    derived.name = "zo_" + key;
    return &m_derivedPresets.emplace(std::move(key), std::move(derived)).first->second;
}

void ParticleSystem::setPresets(std::vector<ParticlePreset> presets) {
    m_namedPresets.clear();
    for (auto& preset : presets) {
        // The name is copied first because the preset is moved into the map in the same call.
        std::string name = preset.name;
        m_namedPresets.insert_or_assign(std::move(name), std::move(preset));
    }
    presets.clear();
}

void ParticleSystem::update(std::int64_t nowMs) {
    // Elapsed time is capped at 0.1 s, so the first update after construction or clear, when the
    // last time is 0, advances only 0.1 s. A clock that stands still or runs back records the new
    // time but moves nothing.
    const double dt = std::min(0.1, static_cast<double>(nowMs - m_lastUpdateMs) / 1000.0);
    m_lastUpdateMs = nowMs;
    if (!(dt > 0)) return;
    for (Particle& p : m_pool) {
        if (!p.alive) continue;
        p.life -= dt;
        if (p.life <= 0) {
            release(p);
            continue;
        }
        // Drag is given per sixtieth of a second, so it is raised to dt*60: drag 0.95 over 0.1 s
        // gives 0.95^6, about 0.735. Velocity is updated before position.
        const double f = std::pow(p.drag, dt * 60);
        p.vx = f * p.vx + p.accelX * dt;
        p.vy = f * p.vy + p.gravity * dt + p.accelY * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.rotation += p.rotationSpeed * dt;
    }
}

void ParticleSystem::clear() {
    for (Particle& p : m_pool) {
        p.alive = false;
        p.group = -1;
    }
    m_groups.clear();
    // The generator state is left untouched, so spawns after clear continue the same sequence.
    m_lastUpdateMs = 0;
    m_liveCount = 0;
}

ParticlePreset applyEmitterOverrides(const ParticlePreset& base, const ParticleEmitterSpec& spec) {
    ParticlePreset p = base;
    // Texture names must match kParticleTextureNames exactly; no match keeps the base kind.
    if (spec.texture) {
        for (std::int32_t kind = 0; kind < kParticleTextureCount; ++kind)
            if (kParticleTextureNames[kind] == *spec.texture) p.textureKind = kind;
    }
    if (spec.colorStart) p.colorStart = *spec.colorStart;
    if (spec.colorEnd) p.colorEnd = *spec.colorEnd;
    if (spec.alphaStart) p.alpha = *spec.alphaStart;
    if (spec.additive) p.additive = *spec.additive;
    if (spec.count) p.count = *spec.count;
    if (spec.sizeMin) p.sizeMin = *spec.sizeMin;
    if (spec.sizeMax) p.sizeMax = *spec.sizeMax;
    if (spec.speedMin) p.speedMin = *spec.speedMin;
    if (spec.speedMax) p.speedMax = *spec.speedMax;
    if (spec.lifeMin) p.lifeMin = *spec.lifeMin;
    if (spec.lifeMax) p.lifeMax = *spec.lifeMax;
    if (spec.gravity) p.gravity = *spec.gravity;
    if (spec.drag) p.drag = *spec.drag;
    if (spec.rotationSpeed) p.rotationSpeed = *spec.rotationSpeed;
    return p;
}

std::optional<ParticleSprite> particleSprite(const Particle& p) {
    // b is the remaining-life fraction, as in opacityAt.
    const double b = p.life / p.maxLife;
    const double opacity = opacityAt(p, b) * p.alpha;
    // Written so that a NaN, from a zero life, gives no sprite.
    if (!(opacity > 0.015)) return std::nullopt;
    // Size shrinks with the square root of remaining life: with a quarter of its life left, a
    // particle is half its base size.
    const double halfSize = std::sqrt(b) * p.size;
    if (!(halfSize >= 0.5)) return std::nullopt;

    ParticleSprite s;
    s.x = p.x;
    s.y = p.y;
    s.halfSize = halfSize;
    s.alpha = opacity;
    // Rotation is the velocity heading when aligned, the spun angle when spinning, and 0
    // otherwise.
    if (p.alignToVelocity)
        s.rotation = std::atan2(p.vy, p.vx);
    else if (p.rotationSpeed != 0)
        s.rotation = p.rotation;
    // Colour moves in eight steps over life: b = 1 gives step 0, b = 0.5 gives step 4, and the
    // last eighth of life gives step 7.
    s.colorStep = static_cast<std::int32_t>(std::clamp((1 - b) * 8, 0.0, 7.0));
    s.red = channelAt(p.colorStart.r, p.colorEnd.r, s.colorStep);
    s.green = channelAt(p.colorStart.g, p.colorEnd.g, s.colorStep);
    s.blue = channelAt(p.colorStart.b, p.colorEnd.b, s.colorStep);
    s.textureKind = p.textureKind;
    s.additive = p.additive;
    return s;
}

bool isImageParticleKind(std::int32_t kind) {
    return kind == static_cast<std::int32_t>(ParticleTexture::RainDrop) ||
           kind == static_cast<std::int32_t>(ParticleTexture::SnowFlake);
}

}  // namespace talmire::game
