/*
 * Tests FloatingTexts, a bounded list of rising texts for damage, heals, said messages and
 * effects. add places each entry with a seeded horizontal jitter and stacks it 22 px higher for
 * each recent text close by; prune drops texts once 1500 ms old, and motion turns an entry's age
 * into rise and fade. say, addHpChange and the effect helpers build on add, each with its own kind
 * and text.
 */
#include "game/hud/FloatingTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace talmire::game {
namespace {

TEST(FloatingTextsTest, StackingJitterAndPruning) {
    // Seed 1 makes the jitter draws repeatable.
    FloatingTexts texts(1);
    texts.add(0, "12", {100, 100}, 0);
    // Horizontal gaps decide stacking here: 30 from the first stacks, while 41 and 71 do not.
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
    // The jitter takes the top 24 bits of the 32-bit generator state as a fraction in [0, 1),
    // centres it and scales by 30, so it falls in [-15, 15).
    EXPECT_DOUBLE_EQ(e[0].xJitter, ((state >> 8) * 0x1p-24 - 0.5) * 30);
    for (const auto& entry : e) EXPECT_TRUE(entry.xJitter >= -15 && entry.xJitter < 15);

    // A text lives 1500 ms: the first, added at 0, survives pruning at 1499 and goes at 1500,
    // leaving 7 in front.
    EXPECT_EQ(texts.prune(1499), 0u);
    EXPECT_EQ(texts.prune(1500), 1u);
    EXPECT_EQ(texts.entries().front().text, "7");
    texts.clear();
    EXPECT_TRUE(texts.entries().empty());
}

TEST(FloatingTextsTest, AFloodKeepsTheNewestTextsInTheirOrder) {
    FloatingTexts texts(1);
    // The start time moves 1 ms every 100 adds, so many kept texts share a start; only the newest
    // kMaxTexts remain, oldest first.
    for (int i = 0; i < 100000; ++i) texts.add(1, std::to_string(i), {50, 50}, 1000 + i / 100);
    const auto& e = texts.entries();
    ASSERT_EQ(e.size(), FloatingTexts::kMaxTexts);
    EXPECT_EQ(e.front().text, std::to_string(100000 - FloatingTexts::kMaxTexts));
    EXPECT_EQ(e.back().text, "99999");
    EXPECT_EQ(e.back().yOffset, -22.0 * (FloatingTexts::kMaxTexts - 1)) << "every kept text still stacks";
    // 1,500 ms after the oldest kept texts, those are gone and the later ones stay.
    ASSERT_EQ(e.front().startMs, 1997);
    const auto oldest = std::count_if(e.begin(), e.end(), [](const auto& entry) { return entry.startMs == 1997; });
    // Pruning at 1997 plus the life removes exactly the texts that started at 1997, and pruning at
    // 1999 plus the life removes all the rest.
    EXPECT_EQ(texts.prune(1997 + FloatingTexts::kLifeMs), static_cast<std::size_t>(oldest));
    EXPECT_EQ(e.front().startMs, 1998);
    EXPECT_EQ(texts.prune(1999 + FloatingTexts::kLifeMs), FloatingTexts::kMaxTexts - oldest);
}

TEST(FloatingTextsTest, Motion) {
    FloatingTexts::Entry entry;
    entry.startMs = 1000;
    // Rise is 75 × (1 − (1 − t)²) with t = age / 1500, so age 900 gives 75 × 0.84 = 63; alpha
    // stays 1 until the last 600 ms and then falls linearly, so age 1200 gives 300 / 600 = 0.5;
    // the text is hidden before its start and from age 1500.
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

TEST(FloatingTextsTest, JitterOfTheFirstTwoTextsWithSeedOne) {
    FloatingTexts texts(1);
    texts.add(0, "a", {0, 0}, 0);
    texts.add(0, "b", {500, 0}, 0);
    // Successive adds take successive generator draws, so the second text's jitter differs from
    // the first.
    EXPECT_NEAR(texts.entries()[0].xJitter, -7.906, 1e-3);
    EXPECT_NEAR(texts.entries()[1].xJitter, -3.922, 1e-3);
}

TEST(FloatingTextsTest, SayShortensAndSkipsARepeatWithin800Ms) {
    FloatingTexts texts(1);
    // A repeat is checked against the last text shown only, timed from when it was shown: at 800
    // the mana message shows again 800 ms after 0, at 950 it shows because Out of range came
    // between, and at 1000 it is 50 ms after 950.
    struct Step {
        std::int64_t at;
        const char* text;
        bool shown;
    } steps[] = {
        {0, "Not enough mana", true},   {799, "Not enough mana", false}, {800, "Not enough mana", true},
        {900, "Out of range", true},    {950, "Not enough mana", true},  {1000, "Not enough mana", false},
    };
    std::size_t shown = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(texts.say(step.text, {10, 20}, step.at), step.shown) << step.at << " " << step.text;
        if (step.shown) ++shown;
    }
    ASSERT_EQ(texts.entries().size(), shown);
    // Said texts use kind 2 and keep the given position.
    EXPECT_EQ(texts.entries().back().kind, 2);
    EXPECT_EQ(texts.entries().back().text, "Not enough mana");
    EXPECT_EQ(texts.entries().back().x, 10);

    // The shortened text is what a repeat is compared with.
    const std::string longText(70, 'x');
    // Seventy characters cut to 57 plus an ellipsis, and that shortened text said 100 ms later
    // counts as a repeat.
    EXPECT_TRUE(texts.say(longText, {0, 0}, 5000));
    EXPECT_EQ(texts.entries().back().text, std::string(57, 'x') + "...");
    EXPECT_FALSE(texts.say(std::string(57, 'x') + "...", {0, 0}, 5100));
}

TEST(FloatingTextsTest, ShortenSaidTextCountsUtf8Characters) {
    const std::string e = "\xc3\xa9";  // one character, two bytes
    std::string sixtyOneWide;
    for (int i = 0; i < 61; ++i) sixtyOneWide += e;
    std::string fiftySevenWide;
    for (int i = 0; i < 57; ++i) fiftySevenWide += e;
    std::string fiftySevenDotted(57, 'a');
    fiftySevenDotted += "...";
    // Texts over 60 characters become their first 57 plus an ellipsis; the count is in UTF-8
    // characters, so 60 two-byte characters, 120 bytes, pass unchanged.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {std::string(60, 'a'), std::string(60, 'a')},
        {std::string(61, 'a'), fiftySevenDotted},
        {sixtyOneWide, fiftySevenWide + "..."},
        {sixtyOneWide.substr(0, 120), sixtyOneWide.substr(0, 120)},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shortenSaidText(c.text), c.expected) << c.text.size();
}

TEST(FloatingTextsTest, HpChangeTextsAndAmounts) {
    // Losses give kind 0 with the bare amount and gains kind 1 with a plus; an old value of 0 or
    // less, or no change, gives no text, and a fall below 0 still shows the whole drop, 10 to -4
    // giving 14.
    struct Case {
        double oldHp;
        double newHp;
        int kind;  // -1: no text
        const char* text;
    } cases[] = {
        {0, 50, -1, ""},      {100, 99.5, 0, "0.5"}, {40, 65, 1, "+25"}, {50, 50, -1, ""},
        {-5, 10, -1, ""},     {30, 0, 0, "30"},      {10, -4, 0, "14"},  {1, 1.25, 1, "+0.25"},
    };
    for (const Case& c : cases) {
        FloatingTexts texts(1);
        texts.addHpChange({5, 6}, c.oldHp, c.newHp, 0);
        if (c.kind < 0) {
            EXPECT_TRUE(texts.entries().empty()) << c.oldHp << " -> " << c.newHp;
            continue;
        }
        ASSERT_EQ(texts.entries().size(), 1u) << c.oldHp << " -> " << c.newHp;
        EXPECT_EQ(texts.entries()[0].kind, c.kind);
        EXPECT_EQ(texts.entries()[0].text, c.text);
    }
    // Amounts print with up to 15 significant digits and no trailing zeros, switching to exponent
    // form at 1e15.
    struct Amount {
        double value;
        const char* text;
    } amounts[] = {{10, "10"}, {0.5, "0.5"}, {-3, "-3"}, {1e15, "1e+15"}, {999999999999999, "999999999999999"},
                   {1.0 / 3, "0.333333333333333"}};
    for (const Amount& a : amounts) EXPECT_EQ(amountText(a.value), a.text) << a.value;
}

TEST(FloatingTextsTest, EffectTextsStackAtOnePoint) {
    FloatingTexts texts(1);
    // The effect texts share one point, so the third sits two 22 px steps up; the beneficial
    // effect uses kind 3, the other kind 4, and the wear-off kind 5.
    effectAppliedText(texts, "Shield of Faith", true, {100, 100}, 50);
    effectAppliedText(texts, "Slow", false, {100, 100}, 50);
    effectWoreOffText(texts, "Haste", {100, 100}, 50);
    const auto& e = texts.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, 3);
    EXPECT_EQ(e[0].text, "Shield of Faith!");
    EXPECT_EQ(e[1].kind, 4);
    EXPECT_EQ(e[1].text, "Slow!");
    EXPECT_EQ(e[2].kind, 5);
    EXPECT_EQ(e[2].text, "Haste wore off");
    EXPECT_EQ(e[2].yOffset, -44);
}

}  // namespace
}  // namespace talmire::game
