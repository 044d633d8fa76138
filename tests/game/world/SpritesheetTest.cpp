/*
 * Tests reading spritesheet definitions from JSON, and the registry that stores them by id and
 * finds their animations. readSpritesheet either fills a whole Spritesheet or fails with a
 * path-prefixed error such as "particles: particles[0]: overrides: ...". Along the way it turns
 * strings into numbers, caps oversized integers and treats null sub-objects as absent. The
 * registry merges lists of sheets by id, and findAnimation tries diagonal fallbacks when an exact
 * title is missing.
 */
#include "game/world/Spritesheet.h"

#include <gtest/gtest.h>

#include "game/world/SpritesheetRegistry.h"

namespace talmire::game {
namespace {

TEST(Spritesheet, ReadsAFullDefinition) {
    // This payload covers number-to-string ids, numeric strings, nested overrides, an out-of-range
    // frame_ms and an unknown "extra" key, which is ignored.
    const auto sheet = readSpritesheet(json::parse(R"({
        "id": 12, "title": "Tree", "image_path": "trees/oak.png",
        "colliders": [{"type": "circle", "x": 1, "y": 2, "radius": 3}],
        "lights": [{"x": 4, "y": "5", "radius": 6}],
        "particles": [{"emitter": "sparks", "offset_x": 1, "overrides": {"count": 9, "colorStart": [1, 2, "3"]}},
                      {"emitter": "smoke", "interval_ms": -5}],
        "animations": [{"title": "idle_down", "steps": [{"x": 1}, {"step": 2, "width": 32}]}],
        "frame_ms": 99999999999, "ability": {"z": 1.5, "hit_adjust_y": -2},
        "craft_sound": {"id": "s1"}, "animation_rotation": 90, "extra": true})"));
    ASSERT_TRUE(sheet.has_value()) << sheet.error();
    EXPECT_EQ(sheet->id, "12");
    EXPECT_EQ(sheet->colliders.size(), 1u);
    EXPECT_EQ(sheet->colliders[0].kind, ShapeKind::Circle);
    EXPECT_EQ(sheet->lights[0].y, 5);
    ASSERT_EQ(sheet->particles.size(), 2u);
    // interval_ms defaults to 200 only when absent; an explicit -5 is kept.
    EXPECT_EQ(sheet->particles[0].interval_ms, 200);
    EXPECT_EQ(sheet->particles[1].interval_ms, -5);
    ParticleEmitterSpec overrides;
    overrides.count = 9;
    overrides.colorStart = Rgb{1, 2, 3};
    EXPECT_EQ(sheet->particles[0].overrides, overrides);
    EXPECT_EQ(sheet->particles[1].overrides, ParticleEmitterSpec{});
    ASSERT_EQ(sheet->animations[0].steps.size(), 2u);
    EXPECT_EQ(sheet->animations[0].steps[0].step, 1);
    EXPECT_EQ(sheet->animations[0].steps[1].width, 32);
    // 99999999999 does not fit in 32 bits and is capped at INT32_MAX rather than failing.
    EXPECT_EQ(sheet->frame_ms, INT32_MAX);
    // z and hit_adjust_y are read from the nested "ability" object.
    EXPECT_EQ(sheet->z, 1.5);
    EXPECT_EQ(sheet->hit_adjust_y, -2);
    ASSERT_TRUE(sheet->craft_sound.has_value());
    // A craft_sound with only an id is accepted, with file_path left empty.
    EXPECT_EQ(sheet->craft_sound->file_path, "");
    EXPECT_EQ(sheet->animation_rotation, 90);

    // Null ability and craft_sound count as absent, so z stays 0 and there is no sound.
    const auto bare = readSpritesheet(json::parse(R"({"id": "a", "ability": null, "craft_sound": null})"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->z, 0);
    EXPECT_FALSE(bare->craft_sound.has_value());
}

TEST(Spritesheet, ErrorTexts) {
    // A bad nested field fails the whole sheet. Colors must be three-element arrays, with their
    // parts named r, g and b in errors.
    struct Case { const char* json; const char* error; } cases[] = {
        {R"([])", "spritesheet is not an object"},
        {R"({"id": ""})", "missing 'id'"},
        {R"({"id": "a", "title": []})", "field 'title' has the wrong type"},
        {R"({"id": "a", "colliders": [{}, 3]})", "colliders: colliders[1]: collider is not an object"},
        {R"({"id": "a", "lights": {}})", "lights: lights is not an array"},
        {R"({"id": "a", "lights": [null]})", "lights: lights[0]: light is not an object"},
        {R"({"id": "a", "animations": [{"image_path": "x"}]})", "animations: animations[0]: missing 'title'"},
        {R"({"id": "a", "animations": [{"title": "t", "steps": [{}, {"x": "?"}]}]})",
         "animations: animations[0]: steps: steps[1]: field 'x' has the wrong type"},
        {R"({"id": "a", "particles": [{"overrides": {"colorStart": [1, 2]}}]})",
         "particles: particles[0]: overrides: 'colorStart' is not an [r, g, b] array"},
        {R"({"id": "a", "particles": [{"overrides": {"colorEnd": [1, 2, true]}}]})",
         "particles: particles[0]: overrides: colorEnd: field 'b' has the wrong type"},
        {R"({"id": "a", "particles": [{"overrides": "x"}]})", "particles: particles[0]: overrides: overrides is not an object"},
        {R"({"id": "a", "particles": [7]})", "particles: particles[0]: particle is not an object"},
        {R"({"id": "a", "ability": "up"})", "ability: ability is not an object"},
        {R"({"id": "a", "ability": {"z": "high"}})", "ability: field 'z' has the wrong type"},
        {R"({"id": "a", "craft_sound": {"loop_delay_min": "soon"}})", "craft_sound: field 'loop_delay_min' has the wrong type"},
        {R"({"id": "a", "craft_sound": 5})", "craft_sound: craft_sound is not an object"},
        {R"({"id": "a", "frame_ms": "fast"})", "field 'frame_ms' has the wrong type"},
    };
    for (const auto& c : cases) {
        const auto sheet = readSpritesheet(json::parse(c.json));
        ASSERT_FALSE(sheet.has_value()) << c.json;
        EXPECT_EQ(sheet.error(), c.error) << c.json;
    }
}

TEST(Spritesheet, RegistryListAsValueOrText) {
    const char* text = R"([{"id": "a"}, {"id": "b"}, {"title": "no id"}])";
    // The same list is tried as a parsed value and as JSON text in a string; readPayloadJson makes
    // both the same value.
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto value = readPayloadJson(payload);
        ASSERT_TRUE(value.has_value());
        const auto list = readSpritesheetList(*value);
        // One entry without an id fails the whole list, and the error names its index.
        ASSERT_FALSE(list.has_value());
        EXPECT_EQ(list.error(), "spritesheets[2]: missing 'id'");
    }
    EXPECT_EQ(readSpritesheetList(json::parse(R"({"id": "a"})")).error(), "spritesheets is not an array");
    EXPECT_EQ(readSpritesheetList(json::parse(R"([{"id": "a"}])"))->size(), 1u);
}

TEST(ParticleEmitterSpec, ReadsOnlyPresentMembers) {
    const json value = json::parse(R"({"texture": "spark", "alphaStart": "0.5", "additive": 1, "count": 1e12,
                                 "sizeMin": 1, "sizeMax": 2, "speedMin": 3, "speedMax": 4, "lifeMin": 5,
                                 "lifeMax": 6, "gravity": -7, "drag": 0.1, "rotationSpeed": 9, "colorEnd": null})");
    // The reader's name, "overrides", is the prefix its errors would carry.
    ObjectReader reader(value, "overrides");
    const auto spec = readParticleEmitterSpec(reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(spec.texture, "spark");
    EXPECT_EQ(spec.alphaStart, 0.5);
    EXPECT_EQ(spec.additive, true);
    // 1e12 is capped at INT32_MAX, 1 reads as true, and "0.5" as 0.5. A null colorEnd counts as
    // absent, not as an error.
    EXPECT_EQ(spec.count, INT32_MAX);
    EXPECT_EQ(spec.gravity, -7);
    EXPECT_EQ(spec.rotationSpeed, 9);
    EXPECT_FALSE(spec.colorStart.has_value());
    EXPECT_FALSE(spec.colorEnd.has_value());
}

// Builds a sheet with one animation per title, each with no image path and no steps.
Spritesheet sheetWith(std::vector<std::string> titles, std::string id = "s") {
    Spritesheet sheet;
    sheet.id = std::move(id);
    for (auto& title : titles) sheet.animations.push_back({std::move(title), "", {}});
    return sheet;
}

TEST(SpritesheetRegistry, AnimationLookupWithDiagonalFallbacks) {
    // An exact title wins first. Otherwise a name ending in "_" plus a diagonal tries the
    // horizontal part, then the vertical one: cast_a_upleft tries cast_a_left, then cast_a_up.
    // Matching is case-sensitive and needs the underscore, so "walk_DownRight" and "downright"
    // find nothing. Plain directions such as walk_left never fall back.
    struct Case { std::vector<std::string> titles; const char* name; const char* found; } cases[] = {
        {{"idle_down", "idle_right"}, "idle_downright", "idle_right"},
        {{"walk_down"}, "walk_downleft", "walk_down"},
        {{"walk_down"}, "walk_left", nullptr},
        {{"cast_a_up", "cast_a_left"}, "cast_a_upleft", "cast_a_left"},
        {{"cast_a_up"}, "cast_a_upleft", "cast_a_up"},
        {{"walk_right", "walk_down"}, "walk_DownRight", nullptr},
        {{"right", "down"}, "downright", nullptr},
        {{"walk_"}, "walk_", "walk_"},
        {{"a", ""}, "", ""},
        {{"a"}, "", nullptr},
        {{}, "idle_down", nullptr},
    };
    for (const auto& c : cases) {
        const Spritesheet sheet = sheetWith(c.titles);
        const SpriteAnimation* found = findAnimation(sheet, c.name);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->title, c.found) << c.name;
        }
    }
    // Gives the fallback names in search order, horizontal first, and an empty list when the name
    // ends in no diagonal.
    EXPECT_EQ(animationFallbacks("cast_a_upleft"), (std::vector<std::string>{"cast_a_left", "cast_a_up"}));
    EXPECT_TRUE(animationFallbacks("walk_").empty());
}

TEST(SpritesheetRegistry, MergeOverwritesAndKeeps) {
    SpritesheetRegistry registry;
    auto first = sheetWith({"one"}, "x");
    auto second = sheetWith({"two"}, "x");
    // Within one merge, and across merges, a later sheet with the same id replaces the earlier
    // one. Other ids are kept, and an empty merge changes nothing.
    registry.merge({first, second, sheetWith({}, "y")});
    registry.merge({sheetWith({}, "z")});
    registry.merge({});
    ASSERT_NE(registry.find("x"), nullptr);
    EXPECT_EQ(registry.find("x")->animations[0].title, "two");
    EXPECT_EQ(registry.sheets().size(), 3u);

    // lookup gives the sheet for the id, or null when none is stored, and passes the animation
    // name and step through unchanged either way.
    const auto found = registry.lookup({"x", "idle_up", 3});
    EXPECT_EQ(found.sheet, registry.find("x"));
    EXPECT_EQ(found.animation, "idle_up");
    EXPECT_EQ(found.step, 3);
    const auto missing = registry.lookup({"nope", "walk_up", 2});
    EXPECT_EQ(missing.sheet, nullptr);
    EXPECT_EQ(missing.animation, "walk_up");
    EXPECT_EQ(missing.step, 2);
}

}  // namespace
}  // namespace talmire::game
