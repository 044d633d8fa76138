/*
 * Reads spritesheets and their parts (colliders, lights, particles, animations and their frames)
 * from JSON through ObjectReader. Inside a list, a part or a whole sheet whose first fault is a
 * number out of range is dropped and counted in a DroppedParts. That DroppedParts logs one warning
 * per read, while any other fault fails the whole read. A part read on its own through readPart
 * fails on any fault. The where strings built on the way down name the first dropped part in that
 * warning.
 */
#include "game/sprites/Spritesheet.h"

#include <type_traits>

#include "core/Log.h"

namespace talmire::game {
namespace {

// The parts a read left out because one of their numbers was out of range: how many, and where
// the first was with its reason, for one log line a read.
struct DroppedParts {
    int count = 0;
    std::string first;

    void note(std::string_view where, const std::string& reason) {
        // Post-increment: first is set only when count was still 0, so later drops only add to the
        // count.
        if (count++ == 0) first = std::string(where) + ": " + reason;
    }
    void log(std::string_view context) const {
        if (count == 0) return;
        // Example: "spritesheets: left out 2 parts with a number out of range; the first:
        // spritesheet 'tree' colliders[1]: " followed by the reader's error.
        core::log(core::kWarn, std::string(context) + ": left out " + std::to_string(count) +
                                   (count == 1 ? " part" : " parts") + " with a number out of range; the first: " +
                                   first);
    }
};

// The parts listed in `list`, each read by `fill` through its own reader of context `context`. A
// part whose first fault is a number out of range is left out and noted under `where` + "[index]";
// any other fault fails the list as readArray does.
template <class Fill>
auto readParts(const json& list, std::string_view name, const char* context, const std::string& where,
               DroppedParts& dropped, Fill fill) -> ReadResult<std::vector<std::invoke_result_t<Fill&, ObjectReader&>>> {
    using T = std::invoke_result_t<Fill&, ObjectReader&>;
    std::vector<T> parts;
    if (list.is_array()) parts.reserve(list.size());
    std::size_t index = 0;
    const auto read = [&](const json& element) -> ReadResult<std::optional<T>> {
        ObjectReader reader(element, context);
        T part = fill(reader);
        // The index counts every element read, kept or dropped, so the noted index is the
        // element's position in the source array.
        const std::size_t at = index++;
        if (!reader.hasError()) return std::optional<T>(std::move(part));
        // Any fault other than a range fault is handed back as an error, and readArrayInto fails
        // the list with it.
        if (!reader.errorIsRange()) return std::unexpected(reader.error());
        dropped.note(where + "[" + std::to_string(at) + "]", reader.error());
        // An empty optional marks the part as dropped, and the sink below skips it.
        return std::optional<T>();
    };
    auto read_ = readArrayInto(list, name, read, [&parts](std::optional<T>&& part) {
        if (part) parts.push_back(std::move(*part));
    });
    if (!read_) return std::unexpected(std::move(read_.error()));
    return parts;
}

// readParts on the member `key`, recording a failure in the parent as optionalArray does.
template <class Fill>
auto readMemberParts(ObjectReader& parent, const char* key, const char* context, const std::string& where,
                     DroppedParts& dropped, Fill fill) {
    using T = std::invoke_result_t<Fill&, ObjectReader&>;
    const json* member = parent.findOrDefault(key);
    if (member == nullptr) return std::vector<T>{};
    // The location is the caller's prefix plus the key, for example "spritesheet 'tree'
    // colliders".
    auto parts = readParts(*member, key, context, where + key, dropped, fill);
    parent.noteError(parts, key);
    // When the list fails, the error is already recorded in the parent and the part list comes
    // back empty.
    if (!parts) return std::vector<T>{};
    return std::move(*parts);
}

AnimationFrame frameFrom(ObjectReader& reader) {
    AnimationFrame frame;
    // A step of 1 is the default when none is given.
    frame.step = reader.optionalInt("step", 1);
    frame.x = reader.optionalNumberWithin("x", 0.0, kMaxSpriteMeasure);
    frame.y = reader.optionalNumberWithin("y", 0.0, kMaxSpriteMeasure);
    frame.width = reader.optionalNumberWithin("width", 0.0, kMaxSpriteMeasure);
    frame.height = reader.optionalNumberWithin("height", 0.0, kMaxSpriteMeasure);
    return frame;
}

SpriteAnimation animationFrom(ObjectReader& reader, const std::string& where, DroppedParts& dropped) {
    SpriteAnimation animation;
    animation.title = reader.requireString("title");
    animation.image_path = reader.optionalString("image_path");
    animation.steps = readMemberParts(reader, "steps", "step", where + "animation '" + animation.title + "' ", dropped,
                                      frameFrom);
    return animation;
}

SpritesheetLight lightFrom(ObjectReader& reader) {
    SpritesheetLight light;
    light.x = reader.optionalNumberWithin("x", 0.0, kMaxSpriteMeasure);
    light.y = reader.optionalNumberWithin("y", 0.0, kMaxSpriteMeasure);
    light.radius = reader.optionalNumberWithin("radius", 0.0, kMaxSpriteMeasure);
    return light;
}

SpritesheetParticle particleFrom(ObjectReader& reader) {
    SpritesheetParticle particle;
    particle.emitter = reader.optionalString("emitter");
    particle.offset_x = reader.optionalNumberWithin("offset_x", 0.0, kMaxSpriteMeasure);
    particle.offset_y = reader.optionalNumberWithin("offset_y", 0.0, kMaxSpriteMeasure);
    particle.interval_ms = reader.optionalInt("interval_ms", 0);
    // Both an absent interval and an explicit 0 become 200 ms; a negative interval is kept as it
    // is.
    if (particle.interval_ms == 0) particle.interval_ms = 200;
    if (const json* overrides = reader.find("overrides")) {
        ObjectReader nested(*overrides, "overrides");
        particle.overrides = readParticleEmitterSpec(nested);
        // Carries the overrides' errors into the particle's reader, so a fault there counts
        // against the particle.
        reader.noteNested(nested, "overrides");
    }
    return particle;
}

// The shape reader takes anything unreadable as 0; only its range is checked here.
ColliderShape colliderFrom(ObjectReader& reader) {
    // A reader that already holds an error yields a default shape without reading anything.
    if (reader.hasError()) return {};
    ColliderShape shape = readColliderShape(reader.value());
    const std::pair<const char*, double> members[] = {
        {"x", shape.x},           {"y", shape.y},   {"width", shape.width}, {"height", shape.height},
        {"radius", shape.radius}, {"rx", shape.rx}, {"ry", shape.ry},
    };
    // The range is checked after the tolerant read. An out-of-range value therefore makes the
    // collider a range fault, which a list drops rather than failing on.
    for (const auto& [key, value] : members) reader.checkWithin(key, value, kMaxSpriteMeasure);
    for (const Vec2& vertex : shape.vertices) {
        // Stops at the first coordinate that fails, so at most one vertex error is recorded.
        if (!reader.checkWithin("vertices", vertex.x, kMaxSpriteMeasure)) break;
        if (!reader.checkWithin("vertices", vertex.y, kMaxSpriteMeasure)) break;
    }
    return shape;
}

Spritesheet sheetFrom(ObjectReader& reader, const std::string& where, DroppedParts& dropped) {
    Spritesheet sheet;
    sheet.id = reader.requireString("id");
    sheet.title = reader.optionalString("title");
    sheet.image_path = reader.optionalString("image_path");
    // In a list, where is empty, which gives a prefix such as "spritesheet 'tree' ".
    const std::string inSheet = where + "spritesheet '" + sheet.id + "' ";
    sheet.colliders = readMemberParts(reader, "colliders", "collider", inSheet, dropped, colliderFrom);
    sheet.lights = readMemberParts(reader, "lights", "light", inSheet, dropped, lightFrom);
    sheet.particles = readMemberParts(reader, "particles", "particle", inSheet, dropped, particleFrom);
    sheet.animations = readMemberParts(reader, "animations", "animation", inSheet, dropped,
                                       [&](ObjectReader& animation) { return animationFrom(animation, inSheet, dropped); });
    sheet.frame_ms = reader.optionalInt32("frame_ms", 0);
    if (const json* ability = reader.find("ability")) {
        ObjectReader nested(*ability, "ability");
        // Without an ability object, z and both hit adjustments keep their defaults.
        sheet.z = nested.optionalNumberWithin("z", 0.0, kMaxSpriteMeasure);
        sheet.hit_adjust_x = nested.optionalNumberWithin("hit_adjust_x", 0.0, kMaxSpriteMeasure);
        sheet.hit_adjust_y = nested.optionalNumberWithin("hit_adjust_y", 0.0, kMaxSpriteMeasure);
        reader.noteNested(nested, "ability");
    }
    // A sound that fails to read records its error in this sheet's reader.
    sheet.craft_sound = readLoopingSound(reader, "craft_sound");
    sheet.animation_rotation = reader.optionalNumberWithin("animation_rotation", 0.0, kMaxSpriteMeasure);
    return sheet;
}

// One part read alone, outside any list: any fault fails it, a number out of range too.
template <class Fill>
auto readPart(const json& value, const char* context, Fill fill) {
    ObjectReader reader(value, context);
    // finish turns any recorded error, range errors included, into a failed result.
    return reader.finish(fill(reader));
}

// A sheet or an animation read alone: it fails as readPart does, and the parts of it left out
// are logged under `context`.
template <class Fill>
auto readWhole(const json& value, const char* context, Fill fill) {
    DroppedParts dropped;
    // A part read alone has no outer location, so where starts empty.
    auto whole = readPart(value, context, [&](ObjectReader& reader) { return fill(reader, {}, dropped); });
    // The warning is logged after the read, whether the read succeeded or failed.
    dropped.log(context);
    return whole;
}

// A list of sheets: a sheet with a number out of range is left out, and so is a part of a sheet.
ReadResult<std::vector<Spritesheet>> readSheets(const json& list, std::string_view name) {
    DroppedParts dropped;
    // One DroppedParts collects both dropped sheets and dropped parts of kept sheets, so the read
    // logs a single warning.
    auto sheets = readParts(list, name, "spritesheet", std::string(name), dropped, [&](ObjectReader& sheet) {
        return sheetFrom(sheet, {}, dropped);
    });
    dropped.log(name);
    return sheets;
}

}  // namespace

ReadResult<Spritesheet> readSpritesheet(const json& value) { return readWhole(value, "spritesheet", sheetFrom); }

ReadResult<std::vector<Spritesheet>> readSpritesheetList(const json& value) {
    return readSheets(value, "spritesheets");
}

std::vector<Spritesheet> optionalSpritesheetArray(ObjectReader& parent, const char* key) {
    // Works like readMemberParts, but at sheet level: sheets with range faults are dropped and
    // logged under the key.
    const json* member = parent.findOrDefault(key);
    if (member == nullptr) return {};
    auto sheets = readSheets(*member, key);
    parent.noteError(sheets, key);
    if (!sheets) return {};
    return std::move(*sheets);
}

ReadResult<SpriteAnimation> readSpriteAnimation(const json& value) {
    return readWhole(value, "animation", animationFrom);
}

ReadResult<AnimationFrame> readAnimationFrame(const json& value) { return readPart(value, "step", frameFrom); }

ReadResult<SpritesheetLight> readLight(const json& value) { return readPart(value, "light", lightFrom); }

ReadResult<SpritesheetParticle> readParticle(const json& value) { return readPart(value, "particle", particleFrom); }

ReadResult<ColliderShape> readColliderElement(const json& value) { return readPart(value, "collider", colliderFrom); }

std::optional<LoopingSound> readLoopingSound(ObjectReader& parent, const char* key) {
    const json* member = parent.find(key);
    // An absent member gives no sound. A present sound is returned even when it had faults, which
    // are recorded in the parent with the key as prefix.
    if (member == nullptr) return std::nullopt;
    ObjectReader reader(*member, key);
    LoopingSound sound;
    sound.id = reader.optionalString("id");
    sound.file_path = reader.optionalString("file_path");
    // Both loop delays default to 0 when they are absent.
    sound.loop_delay_min = reader.optionalInt("loop_delay_min", 0);
    sound.loop_delay_max = reader.optionalInt("loop_delay_max", 0);
    if (reader.hasError()) parent.fail(std::string(key) + ": " + reader.error());
    return sound;
}

}  // namespace talmire::game
