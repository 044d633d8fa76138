/*
 * Checks the hourly darkness table and the DarknessByHour state, which eases between hourly values
 * over 3000 ms, holds a static zone's own darkness, and starts afresh on another zone or a missing
 * hour.
 */
#include "game/world/DarknessByHour.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

// An empty lighting mode eases like a dynamic zone in these tests.
Zone zone(std::string id, std::string lightingMode = "", double defaultDarkness = 0) {
    Zone z;
    z.id = std::move(id);
    z.lighting_mode = std::move(lightingMode);
    z.lighting_default_darkness = defaultDarkness;
    return z;
}

TEST(DarknessByHour, HoursOfTheNight) {
    const double expected[25] = {0, 75, 70, 60, 50, 30, 10, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 10, 30, 50, 60, 65, 70};
    for (int h = 0; h <= 24; ++h) EXPECT_EQ(darknessForHour(h), expected[h]) << h;
    EXPECT_EQ(darknessForHour(-1), 0);
    EXPECT_EQ(darknessForHour(25), 0);
}

TEST(DarknessByHour, EasesOverThreeSecondsWhenTheHourChanges) {
    const Zone meadow = zone("meadow");
    DarknessByHour d;
    EXPECT_EQ(d.current(0), 0);
    d.update(&meadow, 18, 1000);
    EXPECT_EQ(d.current(1000), 0);  // the first hour is taken at once
    d.update(&meadow, 18, 2000);    // the same hour starts nothing
    EXPECT_EQ(d.startMs, 1000);

    d.update(&meadow, 20, 10'000);  // 0 -> 30
    // The ease runs from 10000 to 13000 ms: a quarter of the time gives a sixteenth of the 30,
    // three quarters gives fifteen sixteenths, and the value holds at 0 before and at 30 after.
    struct Case {
        std::int64_t at;
        double value;
    } ease[] = {{9000, 0}, {10'000, 0}, {10'750, 30 * 0.0625}, {11'500, 15}, {12'250, 30 * 0.9375}, {13'000, 30},
                {99'000, 30}};
    for (const Case& c : ease) EXPECT_NEAR(d.current(c.at), c.value, 1e-9) << c.at;

    // A change in the middle of an ease starts from where the darkness stands.
    d.update(&meadow, 21, 20'000);
    // The new ease starts from that midpoint, 40, and ends 3000 ms later at 24500.
    d.update(&meadow, 1, 21'500);  // halfway from 30 to 50
    EXPECT_NEAR(d.from, 40, 1e-9);
    EXPECT_EQ(d.to, 75);
    EXPECT_NEAR(d.current(24'500), 75, 1e-9);
}

TEST(DarknessByHour, StaticLightingKeepsTheZonesOwnDarkness) {
    // Static darkness is cut to a whole number in 0..100: 55.9 gives 55, while 150 and 1e300 give
    // 100.
    struct Case {
        double defaultDarkness;
        double value;
    } cases[] = {{55.9, 55}, {150, 100}, {-5, 0}, {1e300, 100}, {-1e300, 0}, {0, 0}};
    for (const Case& c : cases) {
        const Zone cave = zone("cave", "static", c.defaultDarkness);
        DarknessByHour d;
        d.update(&cave, 12, 0);
        EXPECT_EQ(d.current(0), c.value) << c.defaultDarkness;
        // The hour changes but the static value holds, with no ease.
        d.update(&cave, 1, 100);
        EXPECT_EQ(d.current(5000), c.value) << c.defaultDarkness;
        EXPECT_EQ(d.hour, 1);
    }
}

TEST(DarknessByHour, AnotherZoneOrAMissingHourStartsAfresh) {
    const Zone cave = zone("cave", "static", 80);
    const Zone meadow = zone("meadow", "dynamic");
    DarknessByHour d;
    d.update(&cave, 12, 0);
    EXPECT_EQ(d.current(0), 80);
    d.update(&meadow, 1, 500);  // no ease between zones
    EXPECT_FALSE(d.staticLighting);
    EXPECT_EQ(d.current(500), 75);

    d.update(&meadow, std::nullopt, 600);
    EXPECT_FALSE(d.set);
    EXPECT_EQ(d.current(600), 0);
    d.update(&meadow, 1, 700);
    EXPECT_TRUE(d.set);
    d.update(nullptr, 1, 800);
    EXPECT_EQ(d.current(800), 0);
}

}  // namespace
}  // namespace talmire::game
