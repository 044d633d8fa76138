/*
 * Turns the server's JSON description of a spritesheet into a Spritesheet record, member by
 * member, through ObjectReader. Each reader returns what reader.finish makes of its record. Nested
 * objects (ability, overrides, craft_sound) get a reader of their own, and their error is passed
 * to the parent prefixed with the member's name, so the report says where it arose. Arrays go
 * through optionalArray with an element reader from this file.
 */
#include "game/world/Spritesheet.h"

namespace talmire::game {

ReadResult<Spritesheet> readSpritesheet(const json& value) {
    ObjectReader reader(value, "spritesheet");
    Spritesheet sheet;
    sheet.id = reader.requireString("id");
    sheet.title = reader.optionalString("title");
    sheet.image_path = reader.optionalString("image_path");
    sheet.colliders = reader.optionalArray("colliders", readColliderElement);
    sheet.lights = reader.optionalArray("lights", readLight);
    sheet.particles = reader.optionalArray("particles", readParticle);
    sheet.animations = reader.optionalArray("animations", readSpriteAnimation);
    sheet.frame_ms = reader.optionalInt32("frame_ms", 0);
    // An absent "ability" leaves z and the hit adjustments as the record was built. A present one
    // is read as its own object, and its error fails the sheet under "ability: ".
    if (const json* ability = reader.find("ability")) {
        ObjectReader nested(*ability, "ability");
        sheet.z = nested.optionalNumber("z", 0.0);
        sheet.hit_adjust_x = nested.optionalNumber("hit_adjust_x", 0.0);
        sheet.hit_adjust_y = nested.optionalNumber("hit_adjust_y", 0.0);
        if (nested.hasError()) reader.fail("ability: " + nested.error());
    }
    // Absent gives nullopt. A failing member is reported through reader before finish is called,
    // so the sheet fails with it.
    sheet.craft_sound = readLoopingSound(reader, "craft_sound");
    sheet.animation_rotation = reader.optionalNumber("animation_rotation", 0.0);
    return reader.finish(std::move(sheet));
}

ReadResult<std::vector<Spritesheet>> readSpritesheetList(const json& value) {
    return readArray(value, "spritesheets", readSpritesheet);
}

ReadResult<SpriteAnimation> readSpriteAnimation(const json& value) {
    ObjectReader reader(value, "animation");
    SpriteAnimation animation;
    animation.title = reader.requireString("title");
    animation.image_path = reader.optionalString("image_path");
    animation.steps = reader.optionalArray("steps", readAnimationFrame);
    return reader.finish(std::move(animation));
}

ReadResult<AnimationFrame> readAnimationFrame(const json& value) {
    ObjectReader reader(value, "step");
    AnimationFrame frame;
    // A missing step defaults to 1, the same as SpriteState's default step.
    frame.step = reader.optionalInt("step", 1);
    frame.x = reader.optionalNumber("x", 0.0);
    frame.y = reader.optionalNumber("y", 0.0);
    frame.width = reader.optionalNumber("width", 0.0);
    frame.height = reader.optionalNumber("height", 0.0);
    return reader.finish(frame);
}

ReadResult<SpritesheetLight> readLight(const json& value) {
    ObjectReader reader(value, "light");
    SpritesheetLight light;
    light.x = reader.optionalNumber("x", 0.0);
    light.y = reader.optionalNumber("y", 0.0);
    light.radius = reader.optionalNumber("radius", 0.0);
    return reader.finish(light);
}

ReadResult<SpritesheetParticle> readParticle(const json& value) {
    ObjectReader reader(value, "particle");
    SpritesheetParticle particle;
    particle.emitter = reader.optionalString("emitter");
    particle.offset_x = reader.optionalNumber("offset_x", 0.0);
    particle.offset_y = reader.optionalNumber("offset_y", 0.0);
    particle.interval_ms = reader.optionalInt("interval_ms", 0);
    // Zero, whether sent or missing, becomes 200; a negative value is kept as sent.
    if (particle.interval_ms == 0) particle.interval_ms = 200;
    if (const json* overrides = reader.find("overrides")) {
        ObjectReader nested(*overrides, "overrides");
        // The emitter spec is read from the nested reader, and its error is copied into this
        // reader so the particle fails under "overrides: ".
        particle.overrides = readParticleEmitterSpec(nested);
        if (nested.hasError()) reader.fail("overrides: " + nested.error());
    }
    return reader.finish(std::move(particle));
}

ReadResult<ColliderShape> readColliderElement(const json& value) {
    // Checked here so that a non-object element fails with this message before readColliderShape
    // sees it.
    if (!value.is_object()) return std::unexpected(std::string("collider is not an object"));
    return readColliderShape(value);
}

// Takes the parent reader rather than a value so it can read an optional member and report into
// the parent. A sound is returned even when a member failed; the failure stays in the parent
// reader under the key's name.
std::optional<LoopingSound> readLoopingSound(ObjectReader& parent, const char* key) {
    const json* member = parent.find(key);
    if (member == nullptr) return std::nullopt;
    ObjectReader reader(*member, key);
    LoopingSound sound;
    sound.id = reader.optionalString("id");
    sound.file_path = reader.optionalString("file_path");
    sound.loop_delay_min = reader.optionalInt("loop_delay_min", 0);
    sound.loop_delay_max = reader.optionalInt("loop_delay_max", 0);
    // The key is part of the message, so "craft_sound: ..." tells which sound member was wrong.
    if (reader.hasError()) parent.fail(std::string(key) + ": " + reader.error());
    return sound;
}

}  // namespace talmire::game
