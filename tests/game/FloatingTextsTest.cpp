/*
 * Tests FloatingTexts, which holds short texts that float up from a point. A text added near one
 * that is under 750 ms old is raised 22 above it. Each text takes a sideways jitter from a
 * generator seeded at construction, prune drops texts 1500 ms old, and motion turns an entry's age
 * into rise and fade.
 */
#include "game/FloatingTexts.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

TEST(FloatingTextsTest, StackingJitterAndPruning) {
    FloatingTexts texts(1);
    texts.add(0, "12", {100, 100}, 0);
    texts.add(0, "7", {130, 70}, 100);     // near: stacks
    texts.add(0, "far", {171, 100}, 100);  // 41 away from the second, 71 from the first
    texts.add(0, "later", {100, 100}, 800);  // the first is 800 ms old by then
    const auto& e = texts.entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].yOffset, 0);
    EXPECT_EQ(e[1].yOffset, -22);
    EXPECT_EQ(e[2].yOffset, 0);
    EXPECT_EQ(e[3].yOffset, -22) << "only the text added at 100 ms is younger than 750 ms";
    // The first draw of the seed 1: state 1664525 + 1013904223.
    const std::uint32_t state = 1u * 1664525u + 1013904223u;
    // The top 24 bits of the state times 2^-24 lie in [0, 1); minus 0.5, times 30, that is [-15,
    // 15).
    EXPECT_DOUBLE_EQ(e[0].xJitter, ((state >> 8) * 0x1p-24 - 0.5) * 30);
    for (const auto& entry : e) EXPECT_TRUE(entry.xJitter >= -15 && entry.xJitter < 15);

    EXPECT_EQ(texts.prune(1499), 0u);
    // prune returns how many texts it dropped; the one started at 0 goes at exactly 1500.
    EXPECT_EQ(texts.prune(1500), 1u);
    EXPECT_EQ(texts.entries().front().text, "7");
    texts.clear();
    EXPECT_TRUE(texts.entries().empty());
}

TEST(FloatingTextsTest, Motion) {
    FloatingTexts::Entry entry;
    entry.startMs = 1000;
    // Rise is 75 * (1 - (1 - t)^2), with t the age over 1500 ms, so at 900 ms it is 75 * 0.84 =
    // 63. Alpha is 1 until 900 ms, then (1500 - age) / 600, which is 0.5 at 1200 ms.
    struct Case {
        std::int64_t now;
        bool visible;
        double rise;
        double alpha;
    } cases[] = {
        {999, false, 0, 0}, {1000, true, 0, 1},   {1900, true, 63, 1},
        {2200, true, 72, 0.5}, {2499, true, 75 * (1 - (1 / 1500.0) * (1 / 1500.0)), 1 / 600.0}, {2500, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto motion = FloatingTexts::motion(entry, c.now);
        EXPECT_EQ(motion.visible, c.visible) << c.now;
        EXPECT_NEAR(motion.rise, c.rise, 1e-9) << c.now;
        EXPECT_NEAR(motion.alpha, c.alpha, 1e-9) << c.now;
    }
}

}  // namespace
}  // namespace talmire::game
