/*
 * Reads the per-emitter particle overrides from the caller's ObjectReader, setting only the
 * members that are present. An [r, g, b] colour is read by copying the array into a small
 * temporary object, so that the reader's integer checks apply to each channel. Every fault is
 * recorded in the caller's reader rather than returned.
 */
#include "game/sprites/ParticleEmitterSpec.h"

namespace talmire::game {
std::optional<Rgb> readRgb(ObjectReader& parent, const char* key) {
    const json* member = parent.find(key);
    if (member == nullptr) return std::nullopt;
    if (!member->is_array() || member->size() != 3) {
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
    // The channel error is prefixed with the key, and the colour is still returned. It is the
    // error recorded in the parent that marks the read as failed.
    if (reader.hasError()) parent.fail(std::string(key) + ": " + reader.error());
    return colour;
}

ParticleEmitterSpec readParticleEmitterSpec(ObjectReader& reader) {
    ParticleEmitterSpec spec;
    // The presence checks keep texture, additive and count unset when they are absent, instead of
    // taking the reader's default value.
    if (reader.find("texture") != nullptr) spec.texture = reader.optionalString("texture");
    spec.colorStart = readRgb(reader, "colorStart");
    spec.colorEnd = readRgb(reader, "colorEnd");
    // Every numeric override uses the same kMaxSpriteMeasure bound.
    spec.alphaStart = reader.presentNumberWithin("alphaStart", kMaxSpriteMeasure);
    if (reader.find("additive") != nullptr) spec.additive = reader.optionalBool("additive");
    if (reader.find("count") != nullptr) spec.count = reader.optionalInt32("count", 0);
    spec.sizeMin = reader.presentNumberWithin("sizeMin", kMaxSpriteMeasure);
    spec.sizeMax = reader.presentNumberWithin("sizeMax", kMaxSpriteMeasure);
    spec.speedMin = reader.presentNumberWithin("speedMin", kMaxSpriteMeasure);
    spec.speedMax = reader.presentNumberWithin("speedMax", kMaxSpriteMeasure);
    spec.lifeMin = reader.presentNumberWithin("lifeMin", kMaxSpriteMeasure);
    spec.lifeMax = reader.presentNumberWithin("lifeMax", kMaxSpriteMeasure);
    spec.gravity = reader.presentNumberWithin("gravity", kMaxSpriteMeasure);
    spec.drag = reader.presentNumberWithin("drag", kMaxSpriteMeasure);
    spec.rotationSpeed = reader.presentNumberWithin("rotationSpeed", kMaxSpriteMeasure);
    return spec;
}

}  // namespace talmire::game
