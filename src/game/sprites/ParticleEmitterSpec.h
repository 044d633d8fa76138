#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// A colour as the server writes it, [r, g, b]; not clamped.
struct Rgb {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Overrides a particle emitter lays over its preset; an absent member keeps the preset's value.
struct ParticleEmitterSpec {
    std::optional<std::string> texture;
    std::optional<Rgb> colorStart;
    std::optional<Rgb> colorEnd;
    std::optional<double> alphaStart;
    std::optional<bool> additive;
    std::optional<std::int32_t> count;
    std::optional<double> sizeMin;
    std::optional<double> sizeMax;
    std::optional<double> speedMin;
    std::optional<double> speedMax;
    std::optional<double> lifeMin;
    std::optional<double> lifeMax;
    std::optional<double> gravity;
    std::optional<double> drag;
    std::optional<double> rotationSpeed;

    friend bool operator==(const ParticleEmitterSpec&, const ParticleEmitterSpec&) = default;
};

// Reads the parameters present in the reader's object; errors are recorded in that reader.
// A number beyond kMaxSpriteMeasure, or not finite, records its out-of-range error and stays absent.
ParticleEmitterSpec readParticleEmitterSpec(ObjectReader& reader);

// The [r, g, b] member `key`: absent when missing or null; anything but an array of three records
// "'<key>' is not an [r, g, b] array" in the parent.
std::optional<Rgb> readRgb(ObjectReader& parent, const char* key);

}  // namespace talmire::game
