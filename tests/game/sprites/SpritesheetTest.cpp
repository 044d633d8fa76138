/*
 * Exercises readSpritesheet and its part readers, readSpritesheetList with readPayloadJson, and
 * the SpritesheetRegistry lookups and merge. Integer fields are clamped (99999999999 becomes
 * INT32_MAX). Integer values that cannot be read as whole numbers in range are a wrong type and
 * fail the whole list. Measures such as positions, sizes and angles are range-checked against
 * kMaxSpriteMeasure. A single-part reader returns an "is out of range" error. Inside a list, only
 * the offending part is left out, or the whole sheet for a sheet-level field, and a line goes to
 * stderr. Animation lookup falls back from diagonal names to their two halves.
 */
#include "game/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include "game/world/SpritesheetRegistry.h"

namespace talmire::game {
namespace {

TEST(Spritesheet, ReadsAFullDefinition) {
    // id 12 reads as "12" and light y "5" as 5. The unknown "extra" member is ignored.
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
    // A particle with no interval_ms gets 200, while a given -5 is kept as it is.
    EXPECT_EQ(sheet->particles[0].interval_ms, 200);
    EXPECT_EQ(sheet->particles[1].interval_ms, -5);
    // Overrides hold only the members present, with colorStart's "3" read as 3. A particle without
    // overrides equals a default spec.
    ParticleEmitterSpec overrides;
    overrides.count = 9;
    overrides.colorStart = Rgb{1, 2, 3};
    EXPECT_EQ(sheet->particles[0].overrides, overrides);
    EXPECT_EQ(sheet->particles[1].overrides, ParticleEmitterSpec{});
    ASSERT_EQ(sheet->animations[0].steps.size(), 2u);
    // The first step has no "step" member and still reads as step 1.
    EXPECT_EQ(sheet->animations[0].steps[0].step, 1);
    EXPECT_EQ(sheet->animations[0].steps[1].width, 32);
    // 99999999999 fits in a 64-bit integer and is clamped to INT32_MAX. Compare 2^63, which fails
    // as a wrong type further on.
    EXPECT_EQ(sheet->frame_ms, INT32_MAX);
    // z and hit_adjust_y come from the nested ability object.
    EXPECT_EQ(sheet->z, 1.5);
    EXPECT_EQ(sheet->hit_adjust_y, -2);
    ASSERT_TRUE(sheet->craft_sound.has_value());
    // Any craft_sound object gives a sound, and a missing file_path reads as empty.
    EXPECT_EQ(sheet->craft_sound->file_path, "");
    EXPECT_EQ(sheet->animation_rotation, 90);

    // A null ability or craft_sound counts as absent: z stays 0 and there is no craft sound.
    const auto bare = readSpritesheet(json::parse(R"({"id": "a", "ability": null, "craft_sound": null})"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->z, 0);
    EXPECT_FALSE(bare->craft_sound.has_value());
}

TEST(Spritesheet, ErrorTexts) {
    // Nested errors prefix the member name, then its index, e.g. "animations: animations[0]:
    // steps: steps[1]: ". A colour must be an array of exactly three numbers, whose items are
    // reported as r, g and b.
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
    // Every case must fail with exactly this text.
    for (const auto& c : cases) {
        const auto sheet = readSpritesheet(json::parse(c.json));
        ASSERT_FALSE(sheet.has_value()) << c.json;
        EXPECT_EQ(sheet.error(), c.error) << c.json;
    }
}

TEST(Spritesheet, RegistryListAsValueOrText) {
    const char* text = R"([{"id": "a"}, {"id": "b"}, {"title": "no id"}])";
    // readPayloadJson takes the parsed array or the same JSON held as a string and yields the same
    // value. Either way the list fails on its third sheet, which lacks an id.
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto value = readPayloadJson(payload);
        ASSERT_TRUE(value.has_value());
        const auto list = readSpritesheetList(*value);
        ASSERT_FALSE(list.has_value());
        // Top-level list errors carry only "spritesheets[i]: ", without the "spritesheets: " lead
        // that nested arrays add.
        EXPECT_EQ(list.error(), "spritesheets[2]: missing 'id'");
    }
    EXPECT_EQ(readSpritesheetList(json::parse(R"({"id": "a"})")).error(), "spritesheets is not an array");
    EXPECT_EQ(readSpritesheetList(json::parse(R"([{"id": "a"}])"))->size(), 1u);
}

// Two sheets; the first holds two of each part, and each second part has x (or offset_x) 7 so
// that the part left standing can be told.
json registryWithTwoOfEachPart() {
    // Sheet b has only an id, so it survives whatever happens to sheet a. Each first part of sheet
    // a carries every measure that the range cases overwrite.
    return json::parse(R"([
        {"id": "a", "frame_ms": 100, "animation_rotation": 1, "ability": {"z": 1, "hit_adjust_x": 2, "hit_adjust_y": 3},
         "craft_sound": {"id": "c", "loop_delay_min": 1, "loop_delay_max": 2},
         "animations": [{"title": "idle", "steps": [{"step": 1, "x": 0, "y": 0, "width": 32, "height": 32},
                                                   {"step": 2, "x": 7, "y": 0, "width": 32, "height": 32}]}],
         "colliders": [{"type": "polygon", "x": 0, "y": 0, "width": 1, "height": 1, "radius": 1, "rx": 1, "ry": 1,
                        "vertices": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}]}, {"x": 7}],
         "lights": [{"x": 0, "y": 0, "radius": 50}, {"x": 7}],
         "particles": [{"emitter": "e", "offset_x": 0, "offset_y": 0, "interval_ms": 5,
                        "overrides": {"count": 3, "colorStart": [1, 2, 3], "alphaStart": 1, "sizeMin": 1, "sizeMax": 2,
                                      "speedMin": 1, "speedMax": 2, "lifeMin": 1, "lifeMax": 2, "gravity": 1,
                                      "drag": 1, "rotationSpeed": 1}},
                       {"emitter": "f", "offset_x": 7}]},
        {"id": "b"}])");
}

// Numbers the server may send where a size, offset or angle belongs: not a number, infinite,
// or finite but far too large (2^63 among them).
const json kHostileNumbers[] = {"nan", "-nan", "inf", "-inf", 1e308, -1e308, "1e308", 9223372036854775808ull, 1e6 + 1};

TEST(Spritesheet, NumbersOutOfRangeLeaveOutTheirPartOrSheet) {
    // pointer is a JSON pointer into that payload. left names the list that should lose one part,
    // or "sheet" when the field belongs to the sheet itself and all of sheet a must go.
    struct Case { const char* pointer; const char* left; } cases[] = {
        {"/0/animations/0/steps/0/x", "steps"},       {"/0/animations/0/steps/0/y", "steps"},
        {"/0/animations/0/steps/0/width", "steps"},   {"/0/animations/0/steps/0/height", "steps"},
        {"/0/colliders/0/x", "colliders"},            {"/0/colliders/0/y", "colliders"},
        {"/0/colliders/0/width", "colliders"},        {"/0/colliders/0/height", "colliders"},
        {"/0/colliders/0/radius", "colliders"},       {"/0/colliders/0/rx", "colliders"},
        {"/0/colliders/0/ry", "colliders"},           {"/0/colliders/0/vertices/2/y", "colliders"},
        {"/0/lights/0/x", "lights"},                  {"/0/lights/0/y", "lights"},
        {"/0/lights/0/radius", "lights"},             {"/0/particles/0/offset_x", "particles"},
        {"/0/particles/0/offset_y", "particles"},     {"/0/particles/0/overrides/alphaStart", "particles"},
        {"/0/particles/0/overrides/sizeMin", "particles"},  {"/0/particles/0/overrides/sizeMax", "particles"},
        {"/0/particles/0/overrides/speedMin", "particles"}, {"/0/particles/0/overrides/speedMax", "particles"},
        {"/0/particles/0/overrides/lifeMin", "particles"},  {"/0/particles/0/overrides/lifeMax", "particles"},
        {"/0/particles/0/overrides/gravity", "particles"},  {"/0/particles/0/overrides/drag", "particles"},
        {"/0/particles/0/overrides/rotationSpeed", "particles"},
        {"/0/animation_rotation", "sheet"},           {"/0/ability/z", "sheet"},
        {"/0/ability/hit_adjust_x", "sheet"},         {"/0/ability/hit_adjust_y", "sheet"},
    };
    for (const auto& c : cases) {
        for (const json& hostile : kHostileNumbers) {
            const std::string label = std::string(c.pointer) + " = " + hostile.dump();
            json payload = registryWithTwoOfEachPart();
            // Text values such as "nan" or "1e308" are read as numbers, as "5" was, and so reach
            // the range check.
            payload[json::json_pointer(c.pointer)] = hostile;
            ::testing::internal::CaptureStderr();
            // stderr is captured around the read so that the left-out message can be checked.
            const auto sheets = readSpritesheetList(payload);
            const std::string logged = ::testing::internal::GetCapturedStderr();
            // A measure out of range never fails the list, which still succeeds.
            ASSERT_TRUE(sheets.has_value()) << label << ": " << sheets.error();
            // The last pointer segment, e.g. "hit_adjust_x", is the field name the log must quote.
            const std::string key = std::string(c.pointer).substr(std::string(c.pointer).rfind('/') + 1);
            EXPECT_NE(logged.find("left out 1 part with a number out of range"), std::string::npos) << label << logged;
            EXPECT_NE(logged.find("is out of range"), std::string::npos) << label << logged;
            // For a sheet-level field only sheet b remains, and the log names the field.
            if (std::string(c.left) == "sheet") {
                ASSERT_EQ(sheets->size(), 1u) << label;
                EXPECT_EQ(sheets->front().id, "b") << label;
                EXPECT_NE(logged.find("field '" + key + "'"), std::string::npos) << label << logged;
                continue;
            }
            ASSERT_EQ(sheets->size(), 2u) << label;
            const Spritesheet& sheet = sheets->front();
            // The expected size is 1 for the list that lost its part and 2 for every other list.
            const auto count = [&](const char* list, std::size_t size) { return std::string(c.left) == list ? 1u : size; };
            ASSERT_EQ(sheet.animations[0].steps.size(), count("steps", 2)) << label;
            ASSERT_EQ(sheet.colliders.size(), count("colliders", 2)) << label;
            ASSERT_EQ(sheet.lights.size(), count("lights", 2)) << label;
            ASSERT_EQ(sheet.particles.size(), count("particles", 2)) << label;
            // Only the second part of each list has x (or offset_x) 7. Reading 7 from the first
            // slot proves that the damaged first part was removed rather than the second, e.g. a
            // bad vertex takes out its whole collider.
            const double survivor = std::string(c.left) == "steps"       ? sheet.animations[0].steps[0].x
                                    : std::string(c.left) == "colliders" ? sheet.colliders[0].x
                                    : std::string(c.left) == "lights"    ? sheet.lights[0].x
                                                                         : sheet.particles[0].offset_x;
            EXPECT_EQ(survivor, 7) << label;
        }
    }
    // The bound itself is a number a sheet may give.
    json payload = registryWithTwoOfEachPart();
    // Exactly minus and plus kMaxSpriteMeasure are accepted, so the range includes its bounds.
    payload[json::json_pointer("/0/animations/0/steps/0/width")] = -kMaxSpriteMeasure;
    payload[json::json_pointer("/0/animation_rotation")] = kMaxSpriteMeasure;
    const auto sheets = readSpritesheetList(payload);
    ASSERT_TRUE(sheets.has_value());
    EXPECT_EQ(sheets->front().animations[0].steps[0].width, -kMaxSpriteMeasure);
}

// Whole numbers are read by the integer rules: a value that is not a whole number in range is a
// wrong type, which fails the registry message as any malformed definition does.
TEST(Spritesheet, HostileWholeNumbersFailTheRegistry) {
    // Every field here is read by the integer rules. colorStart/1 is the green item of the colour.
    const char* pointers[] = {"/0/frame_ms",          "/0/animations/0/steps/0/step",
                              "/0/particles/0/interval_ms", "/0/particles/0/overrides/count",
                              "/0/particles/0/overrides/colorStart/1", "/0/craft_sound/loop_delay_max"};
    for (const char* pointer : pointers) {
        for (const json& hostile : kHostileNumbers) {
            if (hostile.is_number() && hostile.get<double>() == 1e6 + 1) continue;  // a whole number in range
            json payload = registryWithTwoOfEachPart();
            payload[json::json_pointer(pointer)] = hostile;
            // Unlike the measures above, these values fail the whole list, not just one part.
            const auto sheets = readSpritesheetList(payload);
            ASSERT_FALSE(sheets.has_value()) << pointer << " = " << hostile.dump();
            EXPECT_NE(sheets.error().find("has the wrong type"), std::string::npos) << sheets.error();
        }
    }
}

TEST(Spritesheet, SinglePartReadersAndOtherListsOfSheets) {
    // Read alone, a part does not drop anything but returns the range error itself. A bad vertex
    // reports the field 'vertices', and an override reports with the "overrides: " prefix.
    EXPECT_EQ(readAnimationFrame(json::parse(R"({"width": "nan"})")).error(), "field 'width' is out of range");
    EXPECT_EQ(readLight(json::parse(R"({"radius": "inf"})")).error(), "field 'radius' is out of range");
    EXPECT_EQ(readColliderElement(json::parse(R"({"vertices": [{"x": 1e300}]})")).error(),
              "field 'vertices' is out of range");
    EXPECT_EQ(readParticle(json::parse(R"({"overrides": {"drag": "-inf"}})")).error(),
              "overrides: field 'drag' is out of range");
    EXPECT_EQ(readSpritesheet(json::parse(R"({"id": "a", "ability": {"z": "nan"}})")).error(),
              "ability: field 'z' is out of range");
    ::testing::internal::CaptureStderr();
    // readSpriteAnimation and readSpritesheet drop a bad step or light themselves and keep
    // reading. The logged line includes the path, and for a sheet also "spritesheet '<id>' ".
    const auto animation = readSpriteAnimation(json::parse(R"({"title": "t", "steps": [{"x": "nan"}, {"x": 2}]})"));
    const auto sheet = readSpritesheet(json::parse(R"({"id": "a", "lights": [{"x": "nan"}, {"x": 2}]})"));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(animation.has_value());
    ASSERT_EQ(animation->steps.size(), 1u);
    EXPECT_EQ(animation->steps[0].x, 2);
    ASSERT_TRUE(sheet.has_value());
    ASSERT_EQ(sheet->lights.size(), 1u);
    EXPECT_NE(logged.find("steps[0]: field 'x' is out of range"), std::string::npos) << logged;
    EXPECT_NE(logged.find("spritesheet 'a' lights[0]: field 'x' is out of range"), std::string::npos) << logged;
}

TEST(ParticleEmitterSpec, ReadsOnlyPresentMembers) {
    const json value = json::parse(R"({"texture": "spark", "alphaStart": "0.5", "additive": 1, "count": 1e12,
                                 "sizeMin": 1, "sizeMax": 2, "speedMin": 3, "speedMax": 4, "lifeMin": 5,
                                 "lifeMax": 6, "gravity": -7, "drag": 0.1, "rotationSpeed": 9, "colorEnd": null})");
    // Problems are recorded on the ObjectReader, which carries the "overrides" context, instead of
    // being returned, so hasError is what shows that none occurred.
    ObjectReader reader(value, "overrides");
    const auto spec = readParticleEmitterSpec(reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(spec.texture, "spark");
    // alphaStart "0.5" reads as 0.5 and additive 1 as true, while count 1e12 is clamped to
    // INT32_MAX.
    EXPECT_EQ(spec.alphaStart, 0.5);
    EXPECT_EQ(spec.additive, true);
    EXPECT_EQ(spec.count, INT32_MAX);
    EXPECT_EQ(spec.gravity, -7);
    EXPECT_EQ(spec.rotationSpeed, 9);
    // An absent colorStart and a null colorEnd both leave the colour without a value.
    EXPECT_FALSE(spec.colorStart.has_value());
    EXPECT_FALSE(spec.colorEnd.has_value());
}

// Builds a sheet with one animation per title, each with an empty second member and no steps.
Spritesheet sheetWith(std::vector<std::string> titles, std::string id = "s") {
    Spritesheet sheet;
    sheet.id = std::move(id);
    for (auto& title : titles) sheet.animations.push_back({std::move(title), "", {}});
    return sheet;
}

TEST(SpritesheetRegistry, AnimationLookupWithDiagonalFallbacks) {
    // An exact title wins. Otherwise only a diagonal suffix after an underscore falls back: the
    // horizontal half first, then the vertical one, e.g. idle_downright finds idle_right although
    // idle_down exists. A plain direction (walk_left), other letter case, or a bare "downright"
    // with no prefix finds nothing. An empty name matches only an empty title.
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
    // The fallback list gives its candidates in the order tried, and a name with no direction
    // suffix has none.
    EXPECT_EQ(animationFallbacks("cast_a_upleft"), (std::vector<std::string>{"cast_a_left", "cast_a_up"}));
    EXPECT_TRUE(animationFallbacks("walk_").empty());
}

TEST(SpritesheetRegistry, MergeOverwritesAndKeeps) {
    SpritesheetRegistry registry;
    auto first = sheetWith({"one"}, "x");
    auto second = sheetWith({"two"}, "x");
    // A later sheet with the same id replaces an earlier one, even inside one merge call, so x
    // holds "two". An empty merge changes nothing, which leaves three ids.
    registry.merge({first, second, sheetWith({}, "y")});
    registry.merge({sheetWith({}, "z")});
    registry.merge({});
    ASSERT_NE(registry.find("x"), nullptr);
    EXPECT_EQ(registry.find("x")->animations[0].title, "two");
    EXPECT_EQ(registry.sheets().size(), 3u);

    // lookup returns the stored sheet's address, or null for an unknown id, and passes the
    // animation name and step through unchanged.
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
