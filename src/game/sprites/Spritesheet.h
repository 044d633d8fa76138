#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/sprites/ColliderShape.h"
#include "game/records/ObjectReader.h"
#include "game/sprites/ParticleEmitterSpec.h"

namespace talmire::game {

// One step of an animation: its number and its rectangle in the animation's image.
struct AnimationFrame {
    std::int64_t step = 1;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct SpriteAnimation {
    std::string title;  // e.g. "idle_down"
    std::string image_path;
    std::vector<AnimationFrame> steps;
};

struct SpritesheetLight {
    double x = 0;
    double y = 0;
    double radius = 0;
};

// A particle emitter attached to a sheet, at an offset from its owner.
struct SpritesheetParticle {
    std::string emitter;  // a particle preset's name
    double offset_x = 0;
    double offset_y = 0;
    std::int64_t interval_ms = 200;
    ParticleEmitterSpec overrides;
};

// A sound repeated with a pause between loop_delay_min and loop_delay_max milliseconds.
struct LoopingSound {
    std::string id;
    std::string file_path;
    std::int64_t loop_delay_min = 0;
    std::int64_t loop_delay_max = 0;
};

// How to draw and collide one kind of thing. A plain value: the registry, zone objects and zone
// object updates each hold their own copy.
struct Spritesheet {
    std::string id;
    std::string title;
    std::string image_path;
    std::vector<ColliderShape> colliders;
    std::vector<SpritesheetLight> lights;
    std::vector<SpritesheetParticle> particles;
    std::vector<SpriteAnimation> animations;
    std::int32_t frame_ms = 0;
    double z = 0;  // z, hit_adjust_x and hit_adjust_y come from the sheet's "ability" object
    double hit_adjust_x = 0;
    double hit_adjust_y = 0;
    double animation_rotation = 0;
    std::optional<LoopingSound> craft_sound;
};

// Every number of a sheet and its parts must lie within kMaxSpriteMeasure. A frame, collider,
// light or emitter with one out of range is left out of its sheet, with a warning logged; one out
// of range in the sheet's own members fails the sheet.
ReadResult<Spritesheet> readSpritesheet(const json& value);
// The payload of the spritesheet registry: an array of sheets. A sheet with a number out of range
// is left out (logged); any other bad sheet fails it all.
ReadResult<std::vector<Spritesheet>> readSpritesheetList(const json& value);
// The member `key` as a list of sheets, read as readSpritesheetList reads; its error goes to the parent.
std::vector<Spritesheet> optionalSpritesheetArray(ObjectReader& parent, const char* key);
// Leaves out the frames with a number out of range, as readSpritesheet does.
ReadResult<SpriteAnimation> readSpriteAnimation(const json& value);
// The readers of single parts fail with "field '<key>' is out of range" for such a number.
ReadResult<AnimationFrame> readAnimationFrame(const json& value);
ReadResult<SpritesheetLight> readLight(const json& value);
ReadResult<SpritesheetParticle> readParticle(const json& value);
ReadResult<ColliderShape> readColliderElement(const json& value);
// The member `key` as a looping sound: absent when missing or null; its error goes to the parent.
std::optional<LoopingSound> readLoopingSound(ObjectReader& parent, const char* key);

}  // namespace talmire::game
