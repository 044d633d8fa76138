/*
 * Tests faction standing parsing and the mapping of a numeric standing onto five attitudes.
 * readFactionStanding needs a scale object and takes an optional factions array, while
 * readFactionStandingUpdate reads only the array. Both accept either a parsed object or JSON text
 * held in a json string. attitudeFor and attitudeBounds derive the bands from a FactionScale, and
 * standingChangeText words a StandingChange for the player.
 */
#include "game/social/Faction.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

TEST(Faction, ReadersTakeValuesAndText) {
    const char* text = R"({"scale": {"min_standing": -1000, "max_standing": "1000", "hostile_at_or_below": -250,
        "allied_at_or_above": 250.5}, "factions": [{"id": "f1", "name": "Rangers", "standing": "120",
        "attitude": "friendly", "is_base": 1}, {"id": 2}]})";
    // Each payload is tried once already parsed and once as raw text, which the reader parses
    // itself. Unparsable text fails with "invalid JSON".
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto standing = readFactionStanding(payload);
        ASSERT_TRUE(standing.has_value()) << standing.error();
        EXPECT_EQ(standing->scale.min_standing, -1000);
        EXPECT_EQ(standing->scale.max_standing, 1000);
        EXPECT_EQ(standing->scale.hostile_at_or_below, -250);
        // Scale values may arrive as strings ("1000") and keep fractions such as 250.5. A standing
        // given as "120" is read as 120, and is_base takes the number 1 as true.
        EXPECT_EQ(standing->scale.allied_at_or_above, 250.5);
        ASSERT_EQ(standing->factions.size(), 2u);
        EXPECT_EQ(standing->factions[0].name, "Rangers");
        EXPECT_EQ(standing->factions[0].standing, 120);
        EXPECT_EQ(standing->factions[0].attitude, "friendly");
        EXPECT_TRUE(standing->factions[0].is_base);
        EXPECT_EQ(standing->factions[1].id, "2");
        EXPECT_FALSE(standing->factions[1].is_base);
    }
    // An empty scale object gives zero for every bound, and a missing factions key gives an empty
    // list rather than an error.
    const auto noFactions = readFactionStanding(json::parse(R"({"scale": {}})"));
    ASSERT_TRUE(noFactions.has_value());
    EXPECT_TRUE(noFactions->factions.empty());
    EXPECT_EQ(noFactions->scale.allied_at_or_above, 0);

    const char* update = R"({"factions": [{"id": "f1", "standing": -5}]})";
    for (const json& payload : {json::parse(update), json(update)}) {
        const auto factions = readFactionStandingUpdate(payload);
        ASSERT_TRUE(factions.has_value()) << factions.error();
        EXPECT_EQ(factions->at(0).standing, -5);
    }
    // The same leniency applies to updates: with no factions key the result is an empty list.
    EXPECT_TRUE(readFactionStandingUpdate(json::parse("{}"))->empty());

    // Errors inside the factions array carry a 'factions: factions[i]: ' prefix. A null scale
    // counts as no scale, while a scale of the wrong type has its own message.
    struct Case {
        bool full;
        json payload;
        const char* error;
    } cases[] = {
        {true, json::parse("[]"), "faction standing is not an object"},
        {true, json("{broken"), "invalid JSON"},
        {true, json::parse(R"({"factions": []})"), "faction standing has no scale"},
        {true, json::parse(R"({"scale": null})"), "faction standing has no scale"},
        {true, json::parse(R"({"scale": []})"), "faction scale is not an object"},
        {true, json::parse(R"({"scale": {"min_standing": true}})"), "field 'min_standing' has the wrong type"},
        {true, json::parse(R"({"scale": {}, "factions": {}})"), "factions: factions is not an array"},
        {true, json::parse(R"({"scale": {}, "factions": [{"id": "a", "standing": "high"}]})"),
         "factions: factions[0]: field 'standing' has the wrong type"},
        {false, json::parse(R"({"factions": [{"name": "x"}]})"), "factions: factions[0]: missing 'id'"},
        {false, json::parse(R"({"factions": [{"id": "a"}, 1]})"), "factions: factions[1]: faction is not an object"},
        {false, json::parse("5"), "faction standing update is not an object"},
        {false, json::parse(R"({"factions": [{"id": "a", "is_base": "no"}]})"),
         "factions: factions[0]: field 'is_base' has the wrong type"},
    };
    for (const Case& c : cases) {
        const std::string error =
            c.full ? testsupport::errorOf(readFactionStanding(c.payload)) : testsupport::errorOf(readFactionStandingUpdate(c.payload));
        EXPECT_EQ(error, c.error) << c.payload.dump();
    }
}

TEST(Faction, AttitudeBoundaries) {
    // With these numbers Hated holds at or below -625, midway between min_standing and
    // hostile_at_or_below. Hostile runs to -250, Neutral from -249 to 0, Friendly above 0 and
    // Allied from 250 up. Out-of-range standings such as ±1e300 land in the end bands.
    const FactionScale scale{-1000, 1000, -250, 250};
    struct Case {
        double standing;
        Attitude attitude;
    } cases[] = {
        {-1e300, Attitude::Hated}, {-625, Attitude::Hated},   {-624, Attitude::Hostile}, {-250, Attitude::Hostile},
        {-249, Attitude::Neutral}, {0, Attitude::Neutral},    {1, Attitude::Friendly},   {249, Attitude::Friendly},
        {250, Attitude::Allied},   {1e300, Attitude::Allied},
    };
    for (const Case& c : cases) EXPECT_EQ(attitudeFor(scale, c.standing), c.attitude) << c.standing;

    const AttitudeBounds bounds = attitudeBounds(scale);
    EXPECT_EQ(bounds.hatedUpTo, -625);
    EXPECT_EQ(bounds.hostileUpTo, -250);
    EXPECT_EQ(bounds.neutralUpTo, 0);
    EXPECT_EQ(bounds.alliedFrom, 250);

    // An all-zero scale collapses every band onto 0: zero and below read as Hated, anything above
    // zero as Allied, so a standing exactly on a shared bound takes the lower band.
    const FactionScale zeros;
    EXPECT_EQ(attitudeFor(zeros, 0), Attitude::Hated);
    EXPECT_EQ(attitudeFor(zeros, -3), Attitude::Hated);
    EXPECT_EQ(attitudeFor(zeros, 0.001), Attitude::Allied);
}

TEST(Faction, NamesAndChangeTexts) {
    EXPECT_EQ(attitudeName(Attitude::Hated), "Hated");
    EXPECT_EQ(attitudeName(Attitude::Hostile), "Hostile");
    EXPECT_EQ(attitudeName(Attitude::Neutral), "Neutral");
    EXPECT_EQ(attitudeName(Attitude::Friendly), "Friendly");
    EXPECT_EQ(attitudeName(Attitude::Allied), "Allied");
    // A value outside the enum is named Neutral rather than failing.
    EXPECT_EQ(attitudeName(static_cast<Attitude>(9)), "Neutral");

    // When the attitude changes, the text names the new attitude in lowercase, and an unknown new
    // value reads as neutral. When it stays the same, the last field picks the wording: true gives
    // "worse", false gives "better".
    struct Case {
        StandingChange change;
        const char* text;
    } cases[] = {
        {{"Rangers", Attitude::Neutral, Attitude::Friendly, false}, "Rangers now considers you friendly."},
        {{"Rangers", Attitude::Hostile, Attitude::Hated, true}, "Rangers now considers you hated."},
        {{"Rangers", Attitude::Neutral, Attitude::Hostile, true}, "Rangers now considers you hostile."},
        {{"Rangers", Attitude::Friendly, Attitude::Allied, false}, "Rangers now considers you allied."},
        {{"Rangers", Attitude::Allied, Attitude::Neutral, true}, "Rangers now considers you neutral."},
        {{"Rangers", Attitude::Allied, static_cast<Attitude>(7), true}, "Rangers now considers you neutral."},
        {{"Rangers", Attitude::Neutral, Attitude::Neutral, true}, "Your standing with Rangers got worse."},
        {{"Rangers", Attitude::Neutral, Attitude::Neutral, false}, "Your standing with Rangers got better."},
    };
    for (const Case& c : cases) EXPECT_EQ(standingChangeText(c.change), c.text);
}

}  // namespace
}  // namespace talmire::game
