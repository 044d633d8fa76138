#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/sprites/ParticleEmitterSpec.h"

namespace talmire::game {

// The particle textures; a particle's `textureKind` holds one of these values.
enum class ParticleTexture : int {
    SoftCircle = 0,
    Smoke = 1,
    Star = 2,
    Ring = 3,
    Streak = 4,
    Chunk = 5,
    Ember = 6,
    Leaf = 7,
    RainDrop = 8,
    SnowFlake = 9,
};

inline constexpr std::int32_t kParticleTextureCount = 10;

// The texture names emitter overrides use, by kind.
inline constexpr std::string_view kParticleTextureNames[kParticleTextureCount] = {
    "soft_circle", "smoke", "star", "ring", "streak", "chunk", "ember", "leaf", "rain_drop", "snow_flake",
};

// A point of an opacity curve: the opacity `value` at the remaining-life fraction `t`.
struct CurvePoint {
    double t = 0;
    double value = 0;

    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// One burst of particles: how many, how they look, how they move and how long they live.
// Lives are in seconds, speeds and accelerations in world units per second (squared), sizes are
// half-extents in screen pixels, angles in radians (pi/2 points down the screen).
struct ParticlePreset {
    ParticlePreset() = default;
    ParticlePreset(std::string name, std::int32_t count, bool additive, std::int32_t textureKind)
        : name(std::move(name)), count(count), additive(additive), textureKind(textureKind) {}

    std::string name;
    std::int32_t count = 0;
    bool additive = false;  // also selects the default fade
    double lifeMin = 0, lifeMax = 0;
    double speedMin = 0, speedMax = 0;
    double sizeMin = 0, sizeMax = 0;
    Rgb colorStart{255, 255, 255};
    Rgb colorEnd{255, 255, 255};
    double alpha = 1.0;
    double drag = 0.95;  // velocity factor per sixtieth of a second
    double gravity = 0;
    double direction = 0;
    bool hasDirection = false;  // emit within `spread` around `direction`, else in every direction
    double spread = 6.283185307179586;
    double rotationSpeed = 0;  // each particle draws a spin in -rotationSpeed..rotationSpeed
    bool alignToVelocity = false;
    std::int32_t textureKind = 0;
    double accelX = 0, accelY = 0;
    bool hasArea = false;  // spawn over areaWidth x areaHeight, else over 6 x 6
    double areaWidth = 0, areaHeight = 0;
    std::vector<CurvePoint> curve;  // largest t first; empty for the default fade
    std::int32_t groupCap = 0;
    bool grouped = false;  // groupCap applies

    friend bool operator==(const ParticlePreset&, const ParticlePreset&) = default;
};

// The 41 built-in presets, in table order.
std::vector<ParticlePreset> buildParticlePresets();

// The first built-in preset with exactly this name, or null. The table is built on first use and
// lives until the process ends, so the pointer stays valid.
const ParticlePreset* findParticlePreset(std::string_view name);

}  // namespace talmire::game
