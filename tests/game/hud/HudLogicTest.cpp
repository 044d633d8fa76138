/*
 * Tests the HUD's pure helpers and two small models: war-zone countdown, meter and owner texts,
 * radar zoom and projection, the radar dot list built from a World, the trailing vital bar,
 * time-of-day and season texts, and double-to-int64 saturation. RadarModel::rebuild reads a World
 * backed by a fake clock, and VitalBarTrail carries state from one update call to the next, so its
 * timeline depends on the order of those calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/hud/RadarModel.h"
#include "game/records/SaturatingMath.h"
#include "game/world/TimeOfDay.h"
#include "game/hud/VitalBarTrail.h"
#include "game/social/WarZoneText.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

TEST(WarZoneText, CountdownMeterAndOwner) {
    // Countdowns round up to whole seconds, show minutes with no hours field, and give 0:00 for
    // zero or less; the int64 maximum rounds up to 9223372036854776 s, which is 153722867280912
    // minutes and 56 seconds.
    struct Countdown { std::int64_t ms; const char* text; } countdowns[] = {
        {-5, "0:00"}, {0, "0:00"}, {1, "0:01"}, {60000, "1:00"}, {60001, "1:01"}, {125000, "2:05"},
        {4500000, "75:00"}, {std::numeric_limits<std::int64_t>::max(), "153722867280912:56"},
    };
    for (const auto& c : countdowns) EXPECT_EQ(formatCountdown(c.ms), c.text) << c.ms;

    // The meter rounds half up and clamps at 100%; zero, negative and NaN show nothing.
    struct Meter { double meter; const char* text; } meters[] = {
        {0, ""}, {-3, ""}, {std::nan(""), ""}, {50, "50%"}, {49.5, "50%"}, {49.4, "49%"}, {150, "100%"},
        {std::numeric_limits<double>::infinity(), "100%"},
    };
    for (const auto& c : meters) {
        WarZoneState state;
        state.meter = c.meter;
        EXPECT_EQ(warZoneMeterText(state), c.text) << c.meter;
    }

    // The owners players and monsters are capitalised; any other name is shown as given.
    EXPECT_EQ(warZoneOwnerText("players"), "Held by Players");
    EXPECT_EQ(warZoneOwnerText("monsters"), "Held by Monsters");
    EXPECT_EQ(warZoneOwnerText("Clan Ash"), "Held by Clan Ash");

    WarZoneState locked;
    locked.lock_until = 5000;
    // Remaining lock time is lock_until minus now, floored at 0, and saturates to the maximum when
    // now is the int64 minimum.
    EXPECT_EQ(locked.lockRemainingMs(4000), 1000);
    EXPECT_EQ(locked.lockRemainingMs(5000), 0);
    EXPECT_EQ(locked.lockRemainingMs(std::numeric_limits<std::int64_t>::min()),
              std::numeric_limits<std::int64_t>::max());
}

TEST(RadarProjection, ZoomPointsAndChords) {
    // Levels run 0 to 2; a stored level outside that is clamped before stepping, so 7 stepped down
    // gives 1, and an oversized step stops at 2.
    EXPECT_EQ(stepRadarZoom(2, +1), 2);
    EXPECT_EQ(stepRadarZoom(0, -1), 0);
    EXPECT_EQ(stepRadarZoom(1, +1), 2);
    EXPECT_EQ(stepRadarZoom(7, -1), 1);  // a stored level out of range is clamped first
    EXPECT_EQ(stepRadarZoom(0, std::numeric_limits<int>::max()), 2);
    // Levels 0, 1 and 2 give 2, 4 and 8 pixels per tile, with levels outside clamped.
    struct Zoom { int level, factor; } zooms[] = {{-4, 2}, {0, 2}, {1, 4}, {2, 8}, {9, 8}};
    for (const auto& z : zooms) EXPECT_EQ(radarZoomFactor(z.level), z.factor) << z.level;

    // The view is centred on (100, 100) with a 148 px radar, so the middle is 74; one tile of
    // offset moves a dot by the level's factor, e.g. 32 units at tile 32 and level 2 moves it 8
    // px, from 74 to 82. A tile size of 0 or less counts as 64.
    struct Case { int level; double tile; Vec2 world; Vec2 radar; } cases[] = {
        {0, 32, {100, 100}, {74, 74}},        // the centre is the middle
        {0, 32, {132, 100}, {76, 74}},        // one tile is two pixels at level 0
        {2, 32, {132, 68}, {82, 66}},         // eight at level 2
        {1, 0, {164, 100}, {78, 74}},         // tile size 0 means 64
        {1, -5, {100, 36}, {74, 70}},
    };
    for (const auto& c : cases) {
        const RadarView view{100, 100, 148, c.level, c.tile};
        const Vec2 p = radarPoint(view, c.world);
        EXPECT_DOUBLE_EQ(p.x, c.radar.x) << c.level << " " << c.world.x;
        EXPECT_DOUBLE_EQ(p.y, c.radar.y) << c.level << " " << c.world.y;
    }
    const RadarView view{0, 0, 148, 0, 64};
    // The radar is a circle of radius 74: (148, 74) lies exactly 74 from the middle, while (148,
    // 75) lies just outside.
    EXPECT_TRUE(onRadar(view, {148, 74}));  // on the circle counts
    EXPECT_FALSE(onRadar(view, {148, 75}));

    // Rows outside the radar, including row 148 of a 148.9 px radar, and a NaN size give no chord.
    EXPECT_FALSE(radarChord(148, -1));
    EXPECT_FALSE(radarChord(148, 148));
    EXPECT_FALSE(radarChord(148.9, 148));
    EXPECT_FALSE(radarChord(std::nan(""), 0));
    const auto top = radarChord(148, 0);
    ASSERT_TRUE(top);
    // Rows are measured at their centre: row 0 sits 73.5 from the middle, so its half-width is the
    // square root of 74² − 73.5².
    const double c0 = std::sqrt(74.0 * 74.0 - 73.5 * 73.5);
    EXPECT_DOUBLE_EQ(top->left, 74 - c0);
    EXPECT_DOUBLE_EQ(top->right, 74 + c0);
    const auto middle = radarChord(148, 74);
    ASSERT_TRUE(middle);
    // Row 74 passes close to the middle, so its chord spans nearly the full 148.
    EXPECT_NEAR(middle->right - middle->left, 148, 0.01);
}

// Builds a character at a position with the given hp; other fields keep their defaults.
Character makeCharacter(const std::string& id, const std::string& type, double x, double y, double hp = 10) {
    Character c;
    c.id = id;
    c.type = type;
    c.x = x;
    c.y = y;
    c.vital_hp = hp;
    return c;
}

TEST(RadarModelRebuild, OrderTypesMarkedTargetAndTheDeadLeftOut) {
    testsupport::FakeClock clock;
    World world(&clock);
    // With no own character and nothing in the world, the dot list is empty.
    EXPECT_TRUE(RadarModel::rebuild(world, {0, 0, 148, 0, 64}, std::nullopt).empty());

    world.myCharacterId = "me";
    Character me = makeCharacter("me", "player", 1000, 1000, 0);  // dead, and still shown
    me.is_dead = true;
    world.characters.emplace("me", me);
    world.characters.emplace("a-player", makeCharacter("a-player", "player", 1032, 1000));
    world.characters.emplace("b-giver", makeCharacter("b-giver", "npc_questgiver", 1000, 1032));
    world.characters.emplace("c-busy", makeCharacter("c-busy", "npc_questgiver", 1000, 968));
    world.characters.emplace("d-orc", makeCharacter("d-orc", "npc_monster", 968, 1000));
    world.characters.emplace("e-dead-orc", makeCharacter("e-dead-orc", "npc_monster", 968, 968, 0));
    Character flagged = makeCharacter("f-flagged", "npc_monster", 968, 1032);
    flagged.is_dead = true;
    world.characters.emplace("f-flagged", flagged);
    world.characters.emplace("g-horse", makeCharacter("g-horse", "npc_mount", 1064, 1064));
    world.characters.emplace("h-far", makeCharacter("h-far", "player", 9000, 1000));
    world.quests.quest_markers["b-giver"] = QuestMarker::Available;
    world.quests.quest_markers["c-busy"] = QuestMarker::InProgress;
    ZoneObject tree;
    tree.x = 1064;
    tree.y = 1000;
    world.zoneObjects.push_back(tree);
    ZoneItem node, loot;
    node.id = "n";
    node.forage_node_id = "berries";
    node.x = 936;
    node.y = 1000;
    loot.id = "l";
    loot.x = 936;
    loot.y = 1000;
    world.zoneItems.assign({node, loot});
    Station anvil;
    anvil.id = "anvil";
    anvil.x = 1000;
    anvil.y = 1064;
    world.stations.replaceAll({anvil});

    // At level 0 and tile 64, 64 world units are 2 px, so the tree 64 east of the centre lands at
    // 76 and a-player 32 east at 75.
    const RadarView view{1000, 1000, 148, 0, 64};
    const auto dots = RadarModel::rebuild(world, view, std::string("d-orc"));
    // Dots come as zone objects, stations, forage nodes, then characters by id with the own
    // character last; the loot without a forage node, the monsters at 0 hp or flagged dead and the
    // far player are left out. The last field marks the target, and the in-progress quest giver
    // shares kind 4 with the mount.
    const std::vector<RadarDot> expected = {
        {5, 76, 74, 0}, {6, 74, 76, 0}, {7, 72, 74, 0},
        {1, 75, 74, 0}, {2, 74, 75, 0}, {4, 74, 73, 0}, {3, 73, 74, 1}, {4, 76, 76, 0},
        {0, 74, 74, 0},
    };
    EXPECT_EQ(dots, expected);
    // Targeting the own character marks its dot, still the last one.
    const auto self = RadarModel::rebuild(world, view, std::string("me"));
    EXPECT_EQ(self.back(), (RadarDot{0, 74, 74, 1}));
}

TEST(VitalBarTrailTimeline, LossesGainsAndRestarts) {
    Character c = makeCharacter("me", "player", 0, 0);
    VitalBarTrail trail;
    // The first update only records the value; nothing trails yet.
    trail.update(c, 100, 100, 0);
    EXPECT_FALSE(trail.sample(0).active);

    trail.update(c, 60, 100, 1000);  // a loss: the old value holds, then closes
    // A loss holds the old fraction for 150 ms, then closes linearly over 350 ms: at 1325 the
    // close is 175/350 done, giving 1.0 + 0.5 × (0.6 − 1.0) = 0.8, and at 1500 the trail ends.
    struct Point { std::int64_t at; bool active; double value; } timeline[] = {
        {1000, true, 1.0}, {1149, true, 1.0}, {1325, true, 0.8}, {1499, true, 0.6 + 0.4 / 350}, {1500, false, 0},
    };
    for (const auto& p : timeline) {
        const auto s = trail.sample(p.at);
        EXPECT_EQ(s.active, p.active) << p.at;
        if (p.active) {
            EXPECT_NEAR(s.trailFraction, p.value, 1e-9) << p.at;
        }
    }

    // Two losses 100 ms apart: the second trail starts from the first trail's value.
    trail.update(c, 100, 100, 2000);
    trail.update(c, 80, 100, 3000);
    // The second loss falls within the first one's hold, so the trail still starts from 1.0 and
    // its hold restarts at 3100.
    trail.update(c, 50, 100, 3100);
    EXPECT_DOUBLE_EQ(trail.trailFrom, 1.0);
    EXPECT_NEAR(trail.sample(3100).trailFraction, 1.0, 1e-9);
    // Later in the close: the second start takes the present value.
    trail.update(c, 40, 100, 3425);  // age 325: 1.0 + 175/350 x (0.5 - 1.0) = 0.75
    EXPECT_NEAR(trail.trailFrom, 0.75, 1e-9);

    // A gain that passes the present value ends the trail at once.
    trail.update(c, 90, 100, 3500);
    EXPECT_FALSE(trail.sample(3500).active);

    // A gain below the present value after the hold keeps closing from where it is.
    trail.update(c, 100, 100, 5000);
    trail.update(c, 20, 100, 6000);
    trail.update(c, 30, 100, 6325);  // present value 1.0 + 175/350 x (0.2 - 1.0) = 0.6
    EXPECT_TRUE(trail.trailing);
    EXPECT_NEAR(trail.trailFrom, 0.6, 1e-9);
    // The start is set 150 ms back to 6175, so the close goes on at once from 0.6 instead of
    // holding again.
    EXPECT_EQ(trail.trailStartMs, 6175);

    // Another character or another maximum starts afresh; reset forgets.
    trail.update(makeCharacter("other", "player", 0, 0), 10, 100, 6400);
    EXPECT_FALSE(trail.sample(6400).active);
    trail.update(c, 50, 100, 6500);
    // A new maximum of 200 restarts without trailing and gives the fraction 10 / 200 = 0.05.
    trail.update(c, 10, 200, 6600);
    EXPECT_FALSE(trail.trailing);
    EXPECT_DOUBLE_EQ(trail.fraction, 0.05);
    trail.reset();
    EXPECT_FALSE(trail.set);
    trail.update(c, 5, 0, 7000);  // no maximum: the fraction is 0
    EXPECT_DOUBLE_EQ(trail.fraction, 0);
}

TEST(TimeOfDayTexts, NamesIconsAndSeasons) {
    struct Hour { int hour; const char* name; } hours[] = {
        {0, "night"}, {4, "night"}, {5, "dawn"}, {7, "dawn"}, {8, "morning"}, {11, "morning"}, {12, "midday"},
        {15, "midday"}, {16, "afternoon"}, {18, "afternoon"}, {19, "dusk"}, {21, "dusk"}, {22, "night"}, {24, "night"},
        {-3, "night"},
    };
    // Hours split as dawn 5 to 7, morning 8 to 11, midday 12 to 15, afternoon 16 to 18, dusk 19 to
    // 21 and night otherwise, including hours outside 0 to 23.
    for (const auto& c : hours) EXPECT_EQ(timeOfDayName(c.hour), c.name) << c.hour;
    EXPECT_EQ(timeOfDayIcon(9), "img/ui/icons/time-of-day_morning.webp");
    // The text capitalises the period's name and shows the hour with :00.
    EXPECT_EQ(timeOfDayText(WorldTime{9, 3, 2, 14}), "Morning (9:00)");
    // The third WorldTime value picks the season, 2 giving spring and 12 winter; 0 and 13 give no
    // icon.
    EXPECT_EQ(seasonIcon(2), "img/ui/icons/season_spring.webp");
    EXPECT_EQ(seasonIcon(12), "img/ui/icons/season_winter.webp");
    EXPECT_EQ(seasonIcon(0), "");
    EXPECT_EQ(seasonIcon(13), "");
    // Month 8 gives autumn and month 0 no text; the three values after the hour appear as given.
    EXPECT_EQ(seasonText(WorldTime{9, 3, 2, 14}), "Spring (3/2/14)");
    EXPECT_EQ(seasonText(WorldTime{9, 3, 8, 1}), "Autumn (3/8/1)");
    EXPECT_EQ(seasonText(WorldTime{9, 3, 0, 1}), "");
}

TEST(SaturatingConversion, RealNumbersIntoInt64) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case { double value; std::int64_t expected; } cases[] = {
        {0, 0}, {41.9, 41}, {-41.9, -41}, {1e300, kMax}, {-1e300, kMin}, {9223372036854775808.0, kMax},
        {-9223372036854775808.0, kMin}, {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin}, {std::nan(""), 0},
    };
    // Values truncate toward zero; anything at or past the int64 range, both infinities and
    // exactly 2^63 included, saturates to the nearer end, and NaN gives 0.
    for (const auto& c : cases) EXPECT_EQ(toInt64Saturated(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace talmire::game
