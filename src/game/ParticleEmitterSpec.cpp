/*
 * Reads a particle emitter's optional settings from a JSON object. Each absent member is left
 * empty rather than defaulted, so that unset stays distinct from zero. Colours arrive as
 * three-element arrays and are read through a nested reader, whose errors are reported on the
 * parent under the member's name.
 */
#include "game/ParticleEmitterSpec.h"

namespace talmire::game {
namespace {

// Empty only when the key is absent; otherwise the result is whatever optionalNumber gives, with
// 0.0 as its default.
std::optional<double> presentNumber(ObjectReader& reader, const char* key) {
    if (reader.find(key) == nullptr) return std::nullopt;
    return reader.optionalNumber(key, 0.0);
}

}  // namespace

std::optional<Rgb> readRgb(ObjectReader& parent, const char* key) {
    const json* member = parent.find(key);
    if (member == nullptr) return std::nullopt;
    if (!member->is_array() || member->size() != 3) {
        // A present member with the wrong shape fails the parent reader and yields no colour.
        parent.fail(std::string("'") + key + "' is not an [r, g, b] array");
        return std::nullopt;
    }
    // The three elements are read as the members "r", "g" and "b" of one small object.
    const json channels = {{"r", (*member)[0]}, {"g", (*member)[1]}, {"b", (*member)[2]}};
    ObjectReader reader(channels, key);
    Rgb colour;
    colour.r = reader.optionalInt32("r", 0);
    colour.g = reader.optionalInt32("g", 0);
    colour.b = reader.optionalInt32("b", 0);
    // The colour is still returned when a channel failed; the failure is recorded on the parent
    // under the member's key.
    if (reader.hasError()) parent.fail(std::string(key) + ": " + reader.error());
    return colour;
}

ParticleEmitterSpec readParticleEmitterSpec(ObjectReader& reader) {
    ParticleEmitterSpec spec;
    if (reader.find("texture") != nullptr) spec.texture = reader.optionalString("texture");
    spec.colorStart = readRgb(reader, "colorStart");
    spec.colorEnd = readRgb(reader, "colorEnd");
    spec.alphaStart = presentNumber(reader, "alphaStart");
    if (reader.find("additive") != nullptr) spec.additive = reader.optionalBool("additive");
    if (reader.find("count") != nullptr) spec.count = reader.optionalInt32("count", 0);
    spec.sizeMin = presentNumber(reader, "sizeMin");
    spec.sizeMax = presentNumber(reader, "sizeMax");
    spec.speedMin = presentNumber(reader, "speedMin");
    spec.speedMax = presentNumber(reader, "speedMax");
    spec.lifeMin = presentNumber(reader, "lifeMin");
    spec.lifeMax = presentNumber(reader, "lifeMax");
    spec.gravity = presentNumber(reader, "gravity");
    spec.drag = presentNumber(reader, "drag");
    spec.rotationSpeed = presentNumber(reader, "rotationSpeed");
    return spec;
}

}  // namespace talmire::game
