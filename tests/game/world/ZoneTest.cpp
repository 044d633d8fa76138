/*
 * Checks the readers for zone lists, zone objects, zone items, zone object updates and crafting
 * stations. Numbers and booleans may arrive as strings, and numeric ids are read as text. Errors
 * carry list-name and index prefixes. Object updates without a spritesheet are left out, and a
 * station's kind decides which fields are read from the same JSON.
 */
#include "game/world/Zone.h"

#include <gtest/gtest.h>

#include "game/crafting/Station.h"
#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

TEST(Zone, ReadsZonesObjectsAndItems) {
    const auto zones = readZoneList(json::parse(R"([{"id": "z1", "name": "Vale", "width": "640", "weather_status": "raining",
                                              "lighting_default_darkness": 0.4, "ground_tilemap": "vale.json"}])"));
    ASSERT_TRUE(zones.has_value()) << zones.error();
    // The width "640" is read as the number 640.
    EXPECT_EQ((*zones)[0].width, 640);
    EXPECT_EQ((*zones)[0].ground_tilemap, "vale.json");

    const auto object = readZoneObject(json::parse(R"({"id": "o1", "type": "object", "name": "Market Board", "x": 3,
        "y_sort_offset": "-4", "is_template": "true", "spritesheet": {"id": "s1", "frame_ms": 5}})"));
    ASSERT_TRUE(object.has_value()) << object.error();
    EXPECT_EQ(object->y_sort_offset, -4.0);
    EXPECT_TRUE(object->is_template);
    ASSERT_TRUE(object->spritesheet.has_value());
    EXPECT_EQ(object->spritesheet->frame_ms, 5);
    // A null spritesheet counts as absent, and a missing y_sort_offset stays unset rather than 0.
    const auto plain = readZoneObject(json::parse(R"({"id": "o2", "spritesheet": null})"));
    EXPECT_FALSE(plain->y_sort_offset.has_value());
    EXPECT_FALSE(plain->spritesheet.has_value());

    // The numeric id 5 becomes "5", zone_channel 2.7 is truncated to 2, and image_filepath is
    // taken from the nested item object.
    const auto item = readZoneItem(json::parse(R"({"id": 5, "zone_channel": 2.7, "mining_node_id": "n",
                                              "item": {"image_filepath": "ore.png"}})"));
    ASSERT_TRUE(item.has_value()) << item.error();
    EXPECT_EQ(item->id, "5");
    EXPECT_EQ(item->zone_channel, 2);
    EXPECT_EQ(item->image_filepath, "ore.png");
}

TEST(Zone, ErrorTexts) {
    using Reader = std::function<std::string(const json&)>;
    // Success is mapped to "ok" so that every case compares one string.
    const auto errorOf = [](auto result) { return result ? std::string("ok") : result.error(); };
    const Reader zones = [&](const json& v) { return errorOf(readZoneList(v)); };
    const Reader objects = [&](const json& v) { return errorOf(readZoneObjectList(v)); };
    const Reader items = [&](const json& v) { return errorOf(readZoneItemList(v)); };
    const Reader updates = [&](const json& v) { return errorOf(readZoneObjectUpdates(v)); };
    struct Case { Reader read; const char* json; const char* error; } cases[] = {
        {zones, R"([{"id": "a"}, {"id": "b"}, 3])", "zones[2]: zone is not an object"},
        {zones, R"({"id": "a"})", "zones is not an array"},
        {zones, R"([{"id": "a", "width": "wide"}])", "zones[0]: field 'width' has the wrong type"},
        {objects, R"([{"name": "x"}])", "zone objects[0]: missing 'id'"},
        {objects, R"([{"id": "o", "spritesheet": {"id": ""}}])", "zone objects[0]: spritesheet: missing 'id'"},
        {objects, R"([{"id": "o", "spritesheet": "s"}])", "zone objects[0]: spritesheet: spritesheet is not an object"},
        {objects, R"([{"id": "o", "y_sort_offset": true}])", "zone objects[0]: field 'y_sort_offset' has the wrong type"},
        {objects, R"(null)", "zone objects is not an array"},
        {items, R"([{"id": "i", "item": 4}])", "zone items[0]: item: item is not an object"},
        {items, R"([{"id": "i", "item": {"image_filepath": false}}])",
         "zone items[0]: item: field 'image_filepath' has the wrong type"},
        {items, R"("x")", "zone items is not an array"},
        {updates, R"({})", "zone object updates is not an array"},
        {updates, R"([{"y": 3}])", "zone object updates[0]: missing 'id'"},
        {updates, R"([{"id": "a", "spritesheet": {"id": "s"}}, 7])",
         "zone object updates[1]: zone object update is not an object"},
        {updates, R"([{"id": "a", "spritesheet": {"lights": 1}}])", "zone object updates[0]: spritesheet: missing 'id'"},
        {updates, R"([{"id": "a", "y": "low"}])", "zone object updates[0]: field 'y' has the wrong type"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(json::parse(c.json)), c.error) << c.json;
}

TEST(Zone, ObjectUpdatesKeepOnlyThoseWithASheet) {
    // An update without a spritesheet is dropped, so the result is an empty list, not an error.
    const auto none = readZoneObjectUpdates(json::parse(R"([{"id": "a", "y": 3}])"));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    // "b" has no sheet and is dropped, so "c" becomes index 1.
    const auto some = readZoneObjectUpdates(
        json::parse(R"([{"id": "a", "spritesheet": {"id": "s1"}, "y": 2, "y_sort_offset": 1}, {"id": "b"}, {"id": "c", "spritesheet": {"id": "s3"}}])"));
    ASSERT_TRUE(some.has_value()) << some.error();
    ASSERT_EQ(some->size(), 2u);
    EXPECT_EQ((*some)[0].spritesheet.id, "s1");
    EXPECT_EQ((*some)[0].y_sort_offset, 1.0);
    EXPECT_EQ((*some)[1].id, "c");
}

TEST(Station, KindDecidesWhatIsRead) {
    // The same JSON is read as each of the four kinds to show which fields each kind reads.
    const json value = json::parse(R"({"id": "s", "state": "cooking", "growth_stage": 3, "brew_stage": 2,
                                 "interact_x": 0, "interact_y": 0, "is_fixed": 1})");
    const auto cooking = readStation(value, StationKind::Cooking);
    const auto anvil = readStation(value, StationKind::Smithing);
    const auto alchemy = readStation(value, StationKind::Alchemy);
    const auto plot = readStation(value, StationKind::FarmPlot);
    EXPECT_EQ(cooking->state, "cooking");
    // Smithing does not read state, so it stays empty, and alchemy reads brew_stage but not
    // growth_stage.
    EXPECT_EQ(anvil->state, "");
    EXPECT_EQ(alchemy->growth_stage, 0);
    EXPECT_EQ(alchemy->brew_stage, 2);
    EXPECT_EQ(plot->growth_stage, 3);
    EXPECT_EQ(plot->kind, StationKind::FarmPlot);
    // An interact point at (0, 0) is kept when both coordinates are given, and is_fixed 1 reads as
    // true.
    EXPECT_EQ(anvil->interact_point, (Vec2{0, 0}));
    EXPECT_TRUE(anvil->is_fixed);
    // With only interact_x given there is no interact point.
    EXPECT_FALSE(readStation(json::parse(R"({"id": "s", "interact_x": 4})"), StationKind::Smithing)->interact_point);
    EXPECT_EQ(testsupport::errorOf(readStation(json::parse("[]"), StationKind::Smithing)), "station is not an object");
}

TEST(Station, SnapshotsAndRemovals) {
    // A snapshot is either a bare array or an object with "stations". A null or missing list gives
    // no stations, and in an array the entry without an id and the bare 5 are dropped, so four
    // entries give 2.
    struct Case { const char* json; std::string error; std::size_t count; } cases[] = {
        {R"({"stations": {}})", "'stations' is not an array", 0},
        {R"({"stations": null})", "", 0},
        {R"({})", "", 0},
        {R"([{"id": "a"}, {"x": 1}, 5, {"id": "b"}])", "", 2},
        {R"({"stations": [{"id": "a"}]})", "", 1},
        {R"("text")", "station snapshot is not an object", 0},
    };
    for (const auto& c : cases) {
        const auto snapshot = readStationSnapshot(json::parse(c.json), StationKind::Alchemy);
        if (c.error.empty()) {
            ASSERT_TRUE(snapshot.has_value()) << c.json;
            EXPECT_EQ(snapshot->size(), c.count) << c.json;
        } else {
            EXPECT_EQ(testsupport::errorOf(snapshot), c.error) << c.json;
        }
    }
    // A numeric id is read as text, while an empty id counts as missing.
    EXPECT_EQ(*readStationRemoved(json::parse(R"({"id": 9})")), "9");
    EXPECT_EQ(readStationRemoved(json::parse(R"({"id": ""})")).error(), "missing 'id'");
    EXPECT_EQ(readStationRemoved(json::parse(R"(null)")).error(), "station removed is not an object");
    // A non-array input gives an empty list, with no error to report.
    EXPECT_TRUE(readStationArray(json::parse("{}"), StationKind::Smithing).empty());
}

}  // namespace
}  // namespace talmire::game
