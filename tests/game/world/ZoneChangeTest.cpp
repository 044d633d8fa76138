/*
 * Checks the readers that turn server JSON into character, world-time, music and zone-change
 * records. Payloads may arrive either as parsed JSON or as the same JSON held as text inside a
 * JSON string, and readPayloadJson turns both into one value before the readers run. Failures come
 * back as error text that gains a "name: " or "name[i]: " prefix at each level of nesting. Some
 * fields and lists fail the whole read when wrong, while others quietly drop the bad part.
 */
#include "game/world/ZoneChange.h"

#include <gtest/gtest.h>

#include "game/world/WorldState.h"

namespace talmire::game {
namespace {

TEST(WorldState, MyCharacterAndWorldTime) {
    // A numeric character_id is accepted and read as text, so 12 becomes "12".
    const auto mine = readMyCharacter(json::parse(R"({"character_id": 12, "zone_id": "z"})"));
    EXPECT_EQ(mine->character_id, "12");
    EXPECT_EQ(readMyCharacter(json::parse(R"({"zone_id": "z"})")).error(), "missing 'character_id'");
    EXPECT_EQ(readMyCharacter(json::parse(R"(null)")).error(), "MyCharacter is not an object");

    // Numbers may arrive as strings and are clamped to the int32 range and truncated: "5" gives 5,
    // 99999999999 gives INT32_MAX, -5e9 gives INT32_MIN, and 3.9 gives 3.
    const auto time = readWorldTime(json::parse(R"({"hour": "5", "year": 99999999999, "month": -5e9, "day": 3.9})"));
    ASSERT_TRUE(time.has_value()) << time.error();
    EXPECT_EQ(*time, (WorldTime{5, INT32_MAX, INT32_MIN, 3}));
    // A string that does not parse as a number is a type error, not a zero.
    EXPECT_EQ(readWorldTime(json::parse(R"({"hour": "noon"})")).error(), "field 'hour' has the wrong type");
    // 1e300 is reported as the wrong type rather than clamped like 99999999999 above.
    EXPECT_EQ(readWorldTime(json::parse(R"({"year": 1e300})")).error(), "field 'year' has the wrong type");
}

TEST(WorldState, MixedArray) {
    const char* text = R"([{"WorldTime": {"hour": 5}}, {"Zone": {"id": "z1"}}, {"other": 1}, {"WorldTime": {"day": 2}}])";
    // Each payload is tried both as parsed JSON and as the same text in a JSON string, and both
    // must give the same state.
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto state = readWorldStateArray(*readPayloadJson(payload));
        ASSERT_TRUE(state.has_value()) << state.error();
        // A later WorldTime item replaces the earlier one whole: the hour 5 from the first item is
        // lost, leaving {0, 0, 0, 2}, and the item with only "other" is skipped.
        EXPECT_EQ(state->world_time, (WorldTime{0, 0, 0, 2}));
        ASSERT_EQ(state->zones.size(), 1u);
        EXPECT_EQ(state->zones[0].id, "z1");
    }
    // An empty error means the read must succeed; a null WorldTime beside a valid Zone is
    // tolerated.
    struct Case { const char* json; const char* error; } cases[] = {
        {R"([7])", "world state array[0]: item is not an object"},
        {R"({})", "world state array is not an array"},
        {R"([{"Zone": {"id": "a"}}, {"Zone": {}}])", "world state array[1]: missing 'id'"},
        {R"([{"WorldTime": 5}])", "world state array[0]: WorldTime is not an object"},
        {R"([{"WorldTime": null, "Zone": {"id": "z"}}])", ""},
    };
    for (const auto& c : cases) {
        const auto state = readWorldStateArray(json::parse(c.json));
        EXPECT_EQ(state ? std::string() : state.error(), c.error) << c.json;
    }
    // An item with no known key leaves world_time unset instead of a zeroed time.
    const auto first = readWorldStateArray(json::parse(R"([{"hour": 4}])"));
    EXPECT_FALSE(first->world_time.has_value());
}

TEST(WorldState, Seasons) {
    struct Case { std::int32_t month; const char* season; } cases[] = {
        {0, ""}, {1, "spring"}, {3, "spring"}, {4, "summer"}, {7, "autumn"}, {12, "winter"}, {13, ""}, {-2, ""},
        {INT32_MIN, ""}, {INT32_MAX, ""},
    };
    // Only months 1 to 12 map to a season; 0, 13, negatives and both int32 extremes give an empty
    // string.
    for (const auto& c : cases) EXPECT_EQ(seasonForMonth(c.month), c.season) << c.month;
}

TEST(ZoneMusic, PlaylistsAndTracks) {
    // Tracks "b" (no file_path), "c" (non-numeric volume_db) and the bare 5 are dropped, leaving
    // "a" and "d", so tracks[1] is "d" with volume -3. "in_order" turns shuffle off, and gap "100"
    // is read as 100.
    const auto playlist = readMusicPlaylist(json::parse(R"({"playlist_id": "p", "play_order": "in_order", "gap_min_ms": "100",
        "tracks": [{"id": "a", "file_path": "a.ogg", "length_seconds": 90}, {"id": "b"}, {"id": "c", "file_path": "c.ogg",
        "volume_db": "loud"}, 5, {"id": "d", "file_path": "d.ogg", "volume_db": -3}]})"));
    ASSERT_TRUE(playlist.has_value()) << playlist.error();
    EXPECT_FALSE(playlist->shuffle);
    EXPECT_EQ(playlist->gap_min_ms, 100);
    ASSERT_EQ(playlist->tracks.size(), 2u);
    EXPECT_EQ(playlist->tracks[0].length_seconds, 90.0);
    EXPECT_FALSE(playlist->tracks[1].length_seconds.has_value());
    EXPECT_EQ(playlist->tracks[1].volume_db, -3);
    // The play_order match is case-sensitive, so "In_order" leaves shuffle on; a tracks object
    // that is not an array does not fail the read.
    EXPECT_TRUE(readMusicPlaylist(json::parse(R"({"play_order": "In_order", "tracks": {}})"))->shuffle);
    EXPECT_TRUE(readMusicPlaylist(json::parse(R"({})"))->shuffle);
    // Unlike a bad track, a wrongly typed playlist field fails the whole playlist.
    EXPECT_EQ(readMusicPlaylist(json::parse(R"({"fade_in_ms": []})")).error(), "field 'fade_in_ms' has the wrong type");

    // An empty zone_id is read as absent.
    const auto music = readWorldStateMusic(json::parse(R"({"zone_id": "", "music": {"playlist_id": "p"}})"));
    ASSERT_TRUE(music.has_value());
    EXPECT_FALSE(music->zone_id.has_value());
    EXPECT_EQ(music->music->playlist_id, "p");
    EXPECT_FALSE(readWorldStateMusic(json::parse(R"({"zone_id": "z"})"))->music.has_value());
    EXPECT_EQ(readWorldStateMusic(json::parse(R"({"zone_id": "z", "music": 3})")).error(), "music: music is not an object");
    EXPECT_EQ(readWorldStateMusic(json::parse(R"({"zone_id": true})")).error(), "field 'zone_id' has the wrong type");
    EXPECT_EQ(readWorldStateMusic(json::parse(R"([])")).error(), "WorldState_Music is not an object");
}

// Stations from the four station keys land in one list. The farm plot without an id, the non-array
// SmithingStations and the null AlchemyStations are skipped without an error, and the farm plot
// still comes before the cooking station.
TEST(ZoneChange, ReadsTheWholeZone) {
    const char* text = R"({"zone_id": "z2", "zone_channel": 1, "x": "10", "y": 20,
        "ZoneObjects": [{"id": "o1"}], "ZoneItems": [{"id": "i1"}], "Characters": [{"id": "c1"}, {"id": "c2"}],
        "newSpritesheets": [{"id": "s1"}],
        "CookingStations": [{"id": "k", "state": "lit"}], "FarmPlots": [{"id": "f", "growth_stage": 2}, {"x": 1}],
        "SmithingStations": {"id": "bad"}, "AlchemyStations": null,
        "music": {"playlist_id": "calm"}, "transition_type": "door"})";
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto change = readZoneChange(*readPayloadJson(payload));
        ASSERT_TRUE(change.has_value()) << change.error();
        EXPECT_EQ(change->zone_id, "z2");
        EXPECT_EQ(change->x, 10);
        EXPECT_EQ(change->zone_objects.size(), 1u);
        EXPECT_EQ(change->zone_items.size(), 1u);
        EXPECT_EQ(change->characters.size(), 2u);
        EXPECT_EQ(change->new_spritesheets.size(), 1u);
        ASSERT_EQ(change->stations.size(), 2u);
        EXPECT_EQ(change->stations[0].kind, StationKind::FarmPlot);
        EXPECT_EQ(change->stations[0].growth_stage, 2);
        EXPECT_EQ(change->stations[1].kind, StationKind::Cooking);
        EXPECT_EQ(change->stations[1].state, "lit");
        // music is a nested optional: the outer level says whether music was given, the inner one
        // whether it names a playlist.
        ASSERT_TRUE(change->music.has_value());
        ASSERT_TRUE(change->music->has_value());
        EXPECT_EQ((*change->music)->playlist_id, "calm");
        EXPECT_EQ(change->transition_type, TransitionType::Door);
    }
}

TEST(ZoneChange, MusicAndTransition) {
    // A null music means no playlist, while a missing, non-object or invalid music leaves music
    // unknown without failing the zone change. Transition names match only in exact lowercase, and
    // anything else, including non-strings, gives None.
    struct Case { const char* json; bool musicKnown; bool hasPlaylist; TransitionType transition; } cases[] = {
        {R"({"zone_id": "z", "music": null})", true, false, TransitionType::None},
        {R"({"zone_id": "z"})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "music": "loud"})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "music": {"gap_min_ms": "x"}})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "transition_type": "Portal"})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "transition_type": "portal"})", false, false, TransitionType::Portal},
        {R"({"zone_id": "z", "transition_type": "cave"})", false, false, TransitionType::Cave},
        {R"({"zone_id": "z", "transition_type": "edge"})", false, false, TransitionType::Edge},
        {R"({"zone_id": "z", "transition_type": 4})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "transition_type": ["door"]})", false, false, TransitionType::None},
        {R"({"zone_id": "z", "transition_type": null})", false, false, TransitionType::None},
    };
    for (const auto& c : cases) {
        const auto change = readZoneChange(json::parse(c.json));
        ASSERT_TRUE(change.has_value()) << c.json;
        EXPECT_EQ(change->music.has_value(), c.musicKnown) << c.json;
        if (change->music) {
            EXPECT_EQ(change->music->has_value(), c.hasPlaylist) << c.json;
        }
        EXPECT_EQ(change->transition_type, c.transition) << c.json;
    }
}

// "inf" in a sheet field drops that whole sheet, while a "nan" width inside an animation step
// drops only that step.
TEST(ZoneChange, NewSpritesheetsWithANumberOutOfRangeAreLeftOut) {
    const auto change = readZoneChange(json::parse(R"({"zone_id": "z", "newSpritesheets": [
        {"id": "bad", "animation_rotation": "inf"},
        {"id": "good", "animations": [{"title": "t", "steps": [{"width": "nan"}, {"width": 8}]}]}]})"));
    ASSERT_TRUE(change.has_value()) << change.error();
    ASSERT_EQ(change->new_spritesheets.size(), 1u);
    EXPECT_EQ(change->new_spritesheets[0].id, "good");
    ASSERT_EQ(change->new_spritesheets[0].animations[0].steps.size(), 1u);
    EXPECT_EQ(change->new_spritesheets[0].animations[0].steps[0].width, 8);
}

// List errors repeat the list name, once as prefix and once with the index, as in "Characters:
// Characters[2]: missing 'id'".
TEST(ZoneChange, ErrorTexts) {
    struct Case { const char* json; const char* error; } cases[] = {
        {R"([])", "ZoneChange is not an object"},
        {R"({"x": 1})", "missing 'zone_id'"},
        {R"({"zone_id": "z", "x": "far"})", "field 'x' has the wrong type"},
        {R"({"zone_id": "z", "Characters": [{"id": "a"}, {"id": "b"}, {"name": "c"}]})",
         "Characters: Characters[2]: missing 'id'"},
        {R"({"zone_id": "z", "ZoneObjects": {}})", "ZoneObjects: ZoneObjects is not an array"},
        {R"({"zone_id": "z", "ZoneItems": [{"id": "i", "item": 1}]})", "ZoneItems: ZoneItems[0]: item: item is not an object"},
        {R"({"zone_id": "z", "newSpritesheets": [{"id": "s", "colliders": [1]}]})",
         "newSpritesheets: newSpritesheets[0]: colliders: colliders[0]: collider is not an object"},
    };
    for (const auto& c : cases) {
        const auto change = readZoneChange(json::parse(c.json));
        ASSERT_FALSE(change.has_value()) << c.json;
        EXPECT_EQ(change.error(), c.error) << c.json;
    }
}

}  // namespace
}  // namespace talmire::game
