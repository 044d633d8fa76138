#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/particles/ParticlePreset.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {

// One pool slot. Positions and velocities are in world units, sizes in screen pixels.
struct Particle {
    bool alive = false;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double life = 0;  // seconds left
    double maxLife = 1.0;
    double size = 0;  // base half-extent
    double rotation = 0;
    double rotationSpeed = 0;
    bool alignToVelocity = false;
    Rgb colorStart{255, 255, 255};
    Rgb colorEnd{255, 255, 255};
    double alpha = 1.0;
    double drag = 0.95;  // velocity factor per sixtieth of a second
    double gravity = 0;
    double accelX = 0, accelY = 0;
    bool additive = false;
    std::int32_t textureKind = 0;
    std::array<CurvePoint, 8> curve{};
    std::int32_t curveCount = 0;
    std::int32_t group = -1;  // index into the system's groups
};

// The live particles of one grouped preset, by the preset's name.
struct ParticleGroup {
    std::string name;
    std::int32_t live = 0;
};

// What one live particle looks like this frame.
struct ParticleSprite {
    double x = 0, y = 0;  // world
    double halfSize = 0;  // screen pixels
    double alpha = 0;
    double rotation = 0;  // radians
    std::int32_t colorStep = 0;  // 0..7 over the life
    std::int32_t red = 0, green = 0, blue = 0;
    std::int32_t textureKind = 0;
    bool additive = false;
};

inline constexpr std::size_t kParticlePoolSize = 1024;

// The simulation behind every particle effect of the world view: a fixed pool, bursts spawned
// from presets, one update per frame. Main thread only. Spawning and updating allocate nothing
// except a new group or a derived preset.
class ParticleSystem {
public:
    ParticleSystem(std::uint32_t seed, std::int32_t maxLive);

    // The built-in preset of that name, else the installed one; returns the particles spawned.
    int spawn(std::string_view name, double x, double y);
    int spawnPreset(const ParticlePreset& preset, double x, double y);

    // The preset a spritesheet emitter spawns: the built-in one, or, when the emitter has
    // overrides, a copy derived once per (owner, index) and kept for the system's life. Null
    // when the name is not a built-in preset.
    const ParticlePreset* presetForEmitter(const std::string& ownerKey, std::size_t index,
                                           const SpritesheetParticle& emitter);

    // Replaces the presets `spawn` finds after the built-in table; later ones of a name win.
    void setPresets(std::vector<ParticlePreset> presets);

    // Advances to nowMs, by at most a tenth of a second.
    void update(std::int64_t nowMs);
    // Kills every particle and forgets the groups and the last update time.
    void clear();

    std::span<const Particle> pool() const { return m_pool; }
    std::uint64_t liveCount() const { return m_liveCount; }
    std::int32_t maxLive() const { return m_maxLive; }
    std::uint32_t rngState() const { return m_rngState; }
    std::int64_t lastUpdateMs() const { return m_lastUpdateMs; }
    const std::vector<ParticleGroup>& groups() const { return m_groups; }
    const std::map<std::string, ParticlePreset, std::less<>>& derivedPresets() const { return m_derivedPresets; }
    const std::map<std::string, ParticlePreset, std::less<>>& namedPresets() const { return m_namedPresets; }

private:
    double draw();  // uniform in [0, 1) with 24 bits
    std::int32_t groupFor(const std::string& name);
    std::size_t takeSlot();
    void release(Particle& particle);

    std::vector<Particle> m_pool;
    std::uint64_t m_liveCount = 0;
    std::int32_t m_maxLive = 0;
    std::uint32_t m_rngState = 0;
    std::int64_t m_lastUpdateMs = 0;
    std::vector<ParticleGroup> m_groups;
    std::map<std::string, ParticlePreset, std::less<>> m_derivedPresets;
    std::map<std::string, ParticlePreset, std::less<>> m_namedPresets;
};

// A copy of base with every override present in spec applied. An unknown texture name keeps the
// base's texture.
ParticlePreset applyEmitterOverrides(const ParticlePreset& base, const ParticleEmitterSpec& spec);

// How a live particle looks now; none when it has faded out or shrunk below half a pixel.
std::optional<ParticleSprite> particleSprite(const Particle& particle);

// Kinds 8 and 9 take their textures from image files.
bool isImageParticleKind(std::int32_t kind);

}  // namespace talmire::game
