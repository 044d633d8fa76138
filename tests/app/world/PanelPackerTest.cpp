/*
 * Checks PanelPacker::pack, which takes a right edge, a screen Area and sized items and returns
 * one Placement per item. Each placement holds a position, a stretched height (0 for fixed items)
 * and a column index, which is -1 when the item was cascaded instead of put in a column. Table
 * cases go through check(), which builds the Area, numbers the items in order and compares every
 * placement field. The tables cover the radar and chat obstacles, the choice between existing and
 * new columns, screens too small for their items, and stretching of resizable items. A randomized
 * test then asserts general invariants over many screens.
 */
#include "app/world/PanelPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace talmire::app {
namespace {

using Item = PanelPacker::Item;
using Placement = PanelPacker::Placement;

// The area the world scene hands over for a W by H screen.
PanelPacker::Area areaFor(float W, float H, bool radar) {
    PanelPacker::Area a;
    a.W = W;
    a.H = H;
    // Panels start at y 124. The radar box sits in the top-right corner and the chat box in the
    // bottom-left, both inset 8 px. For a 1280 by 720 screen this gives radar {1096, 8, 176, 184},
    // chat {8, 470, 420, 242} and bottom limit 640, the numbers the cases below are worked from.
    a.top = 124;
    a.radarVisible = radar;
    a.radar = {W - 184, 8, 176, 184};
    a.chat = {8, H - 250, 420, 242};
    a.bottomLimit = H - 80;
    return a;
}

// Items numbered in order: {width, height} or {width, height, resizable}.
struct Size {
    float w, h;
    bool resizable = false;
};
std::vector<Item> itemsOf(const std::vector<Size>& sizes) {
    std::vector<Item> items;
    // The index is the vector's size before the push, so item i carries index i; check() relies on
    // this when it expects placement i to carry index i.
    for (const Size& s : sizes) items.push_back({static_cast<std::int32_t>(items.size()), s.w, s.h, s.resizable});
    return items;
}

// Expected placements: x, y, stretched height (0 for fixed items), column (-1: cascaded).
struct Where {
    float x, y, height;
    int column;
};

struct Case {
    const char* what;
    float W, H;
    bool radar;
    // The right edge handed to pack. The first column is flush with it, so with 1272 a 420-wide
    // item sits at x 852.
    float rightLimit;
    std::vector<Size> items;
    std::vector<Where> expected;
};

void check(const Case& c) {
    SCOPED_TRACE(c.what);
    const std::vector<Placement> got = PanelPacker::pack(c.rightLimit, areaFor(c.W, c.H, c.radar), itemsOf(c.items));
    // Asserted rather than expected, so that a wrong count stops the case before the loop indexes
    // past either vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(got[i].index, static_cast<std::int32_t>(i));
        // EXPECT_FLOAT_EQ allows a few units in the last place, so derived coordinates need not be
        // bit-exact.
        EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x);
        EXPECT_FLOAT_EQ(got[i].y, c.expected[i].y);
        EXPECT_FLOAT_EQ(got[i].height, c.expected[i].height);
        EXPECT_EQ(got[i].column, c.expected[i].column);
    }
}

TEST(PanelPacker, ColumnsUnderAndBesideTheRadar) {
    // Under the radar a column starts at 8 + 184 + 8 = 200. A right edge of 1096 equals the
    // radar's left side, so the column only touches it and starts at 124, while 1097 overlaps by
    // one pixel and drops to 200. The second column's right edge is 852 - 8 = 844, left of the
    // radar, so it starts at 124.
    const Case cases[] = {
        {"nothing on the right: 8 px from the right edge", 1280, 720, false, 1272, {{420, 306}}, {{852, 124, 0, 0}}},
        {"no items", 1280, 720, true, 1272, {}, {}},
        {"under a visible radar the column starts at 200", 1280, 720, true, 1272, {{420, 306}}, {{852, 200, 0, 0}}},
        {"right edge at W - 184 is clear of the radar", 1280, 720, true, 1096, {{420, 306}}, {{676, 124, 0, 0}}},
        {"one pixel further right it is not", 1280, 720, true, 1097, {{420, 306}}, {{677, 200, 0, 0}}},
        {"a second column clear of the radar starts at 124", 1280, 720, true, 1272,
         {{420, 306}, {420, 306}},
         {{852, 200, 0, 0}, {424, 124, 0, 1}}},
    };
    for (const Case& c : cases) check(c);
}

TEST(PanelPacker, SameColumnOrANewOne) {
    // With H 1080 the bottom limit is 1000. In the last case item 0 ends at 824, so item 1 (306)
    // needs a new column at 424. Item 2 (150) fits back in column 0 at 832, ending at 982. Item 3
    // would need 990 + 150 there, so it goes to column 1 at 124 + 306 + 8 = 438.
    const Case cases[] = {
        {"room below: the same column, 8 px under", 1280, 1080, false, 1272,
         {{420, 306}, {420, 306}},
         {{852, 124, 0, 0}, {852, 438, 0, 0}}},
        {"no room below: a column 8 px to the left", 1280, 720, false, 1272,
         {{420, 306}, {420, 306}},
         {{852, 124, 0, 0}, {424, 124, 0, 1}}},
        {"a narrower item goes flush with the column's right edge", 1280, 1080, false, 1272,
         {{420, 306}, {264, 200}},
         {{852, 124, 0, 0}, {1008, 438, 0, 0}}},
        {"a wider item does not fit a narrow column", 1280, 1080, false, 1272,
         {{264, 200}, {420, 200}},
         {{1008, 124, 0, 0}, {580, 124, 0, 1}}},
        {"an older column with room is filled before the newest", 1280, 1080, false, 1272,
         {{420, 700}, {420, 306}, {420, 150}, {420, 150}},
         {{852, 124, 0, 0}, {424, 124, 0, 1}, {852, 832, 0, 0}, {424, 438, 0, 1}}},
    };
    for (const Case& c : cases) check(c);
}

// A 700 by 720 screen: the first column (392..692) already lies over the chat, whose top less
// the gap is 462; the bottom limit is 640.
TEST(PanelPacker, ColumnsOverTheChatFillToItsTopFirst) {
    // In the second case the 250-high item would end at 688 in column 0, past 640, so it opens
    // column 1 at 84. The 60-high item would end at 498 in column 0, past the chat's 462, but at
    // 442 in column 1, so column 1 wins. The 100-high item ends past 462 in both columns (538 and
    // 550) and goes to column 0.
    const Case cases[] = {
        {"an item that fits only down to the bottom limit goes there when no column takes it otherwise",
         700, 720, false, 692,
         {{300, 306}, {300, 150}},
         {{392, 124, 0, 0}, {392, 438, 0, 0}}},
        {"a later column within the chat's limit is preferred to an earlier one beyond it",
         700, 720, false, 692,
         {{300, 306}, {300, 250}, {300, 60}, {300, 100}},
         {{392, 124, 0, 0}, {84, 124, 0, 1}, {84, 382, 0, 1}, {392, 438, 0, 0}}},
        {"a new column over the chat may reach the bottom limit when the item needs it",
         700, 720, false, 692,
         {{300, 400}},
         {{392, 124, 0, 0}}},
    };
    for (const Case& c : cases) check(c);
}

TEST(PanelPacker, ScreenTooSmall) {
    // Each cascaded item moves 24 px left and 24 px down from the previous mark: (72, 124), (48,
    // 148), (24, 172). The resizable one stretches to the bottom limit, 320 - 172 = 148. In the
    // third case 124 + 600 exceeds 640 everywhere, so the item stays in column 1, where it was
    // first tried. In the last case the 700-high item cascades from (44, 124), the newest column's
    // item, to (20, 148), not from (472, 332), where item 2 went.
    const Case cases[] = {
        // 500 by 400: the bottom limit is 320, no 306-high panel fits under 124 anywhere.
        {"the first column tried is kept; later items cascade from the last placed", 500, 400, false, 492,
         {{420, 306}, {420, 306}, {420, 306, true}},
         {{72, 124, 0, 0}, {48, 148, 0, -1}, {24, 172, 148, -1}}},
        {"an item wider than the room still gets a column at the left edge", 300, 720, false, 292,
         {{420, 306}},
         {{8, 124, 0, 0}}},
        {"too tall for every column, it goes where it was first tried", 1280, 720, false, 1272,
         {{420, 100}, {420, 600}},
         {{852, 124, 0, 0}, {424, 124, 0, 1}}},
        {"an item in an older column leaves the cascade's mark on the newest", 900, 720, false, 892,
         {{420, 200}, {420, 600}, {420, 200}, {420, 700}},
         {{472, 124, 0, 0}, {44, 124, 0, 1}, {472, 332, 0, 0}, {20, 148, 0, -1}}},
    };
    for (const Case& c : cases) check(c);
}

TEST(PanelPacker, ResizableItemsStretch) {
    // A column clear of the chat stretches to 640, giving 640 - 124 = 516. At x 422 the column
    // overlaps the chat (8..428), so the limit is the chat's top less the gap, 462, giving 338. An
    // item placed at 438 in the second pass stretches to 640, giving 202. In the last case item 0
    // stretches to 332 - 8, 200 high, which accounts for item 1 even though that item is placed
    // after it; item 2 stretches from 646 to 1000.
    const Case cases[] = {
        {"alone in a column clear of the chat: to H - 80", 1280, 720, false, 1272,
         {{420, 306, true}},
         {{852, 124, 516, 0}}},
        {"alone in a column over the chat, placed within its limit: to H - 258", 850, 720, false, 842,
         {{420, 306, true}},
         {{422, 124, 338, 0}}},
        {"placed over the chat in the second pass: to H - 80", 700, 720, false, 692,
         {{300, 306}, {300, 150, true}},
         {{392, 124, 0, 0}, {392, 438, 202, 0}}},
        {"above another panel of its column: to 8 px above it", 1280, 1080, false, 1272,
         {{420, 200, true}, {420, 306}, {420, 100, true}},
         {{852, 124, 200, 0}, {852, 332, 0, 0}, {852, 646, 354, 0}}},
    };
    for (const Case& c : cases) check(c);
}

// Many panel sets on many screens: the packer ends, gives one placement per item in order, keeps
// items of columns apart, and keeps them on the screen whenever every item could fit.
TEST(PanelPacker, RandomSetsStayOnScreenAndApart) {
    // A fixed seed makes every run reproducible, and the trace below names the failing run's
    // screen.
    std::mt19937 random(4021);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const float widths[] = {264, 312, 400, 420, 480};
    for (int run = 0; run < 20000; ++run) {
        const float W = std::floor(uniform(300, 2600));
        const float H = std::floor(uniform(300, 1500));
        const bool radar = random() % 2 == 0;
        const PanelPacker::Area area = areaFor(W, H, radar);
        // The right edge lies between 30% and 100% of W - 8, floored, so many runs leave less room
        // than the screen.
        const float rightLimit = std::floor(uniform(0.3f, 1.0f) * (W - 8));
        std::vector<Item> items;
        const int count = static_cast<int>(random() % 13);
        for (int i = 0; i < count; ++i) {
            // Most widths and heights come from the usual panel sizes. A quarter of the widths and
            // a third of the heights are random, and about a third of the items are resizable.
            const float w = random() % 4 == 0 ? std::floor(uniform(40, 700)) : widths[random() % 5];
            const float h = random() % 3 == 0 ? std::floor(uniform(40, 900)) : (random() % 2 ? 306.0f : 450.0f);
            items.push_back({i, w, h, random() % 3 == 0});
        }
        std::ostringstream what;
        what << "run " << run << ": " << W << "x" << H << (radar ? " radar" : "") << " right " << rightLimit;
        SCOPED_TRACE(what.str());

        const std::vector<Placement> got = PanelPacker::pack(rightLimit, area, items);
        ASSERT_EQ(got.size(), items.size());
        bool allFit = true;
        // Bounds are asserted only when each item fits inside the 8 px side margins and inside the
        // height left under a column starting at 200 beneath the radar; the small-screen cases
        // show items leaving the screen otherwise.
        for (const Item& item : items)
            allFit = allFit && item.width <= W - 16 && item.height <= area.bottomLimit - 200;
        std::vector<ui::Rect> placed;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].index, items[i].index);
            // Cascaded items (column -1) are laid over other panels by the cascade, so they take
            // part in neither the bounds check nor the overlap check.
            if (got[i].column < 0) continue;
            // Fixed items report a stretched height of 0, so the taller of the two values is the
            // space the item occupies.
            const float h = std::max(items[i].height, got[i].height);
            const ui::Rect r{got[i].x, got[i].y, items[i].width, h};
            if (allFit) {
                EXPECT_GE(r.x, 8) << i;
                EXPECT_LE(r.x + r.w, W - 8) << i;
                EXPECT_GE(r.y, 124) << i;
                EXPECT_LE(r.y + items[i].height, area.bottomLimit) << i;
                if (items[i].resizable) {
                    EXPECT_LE(r.y + got[i].height, area.bottomLimit) << i;
                }
            }
            for (const ui::Rect& other : placed) {
                // Shared edges count as apart; only an intersection with positive area fails.
                const bool apart = r.x + r.w <= other.x || other.x + other.w <= r.x || r.y + r.h <= other.y ||
                                   other.y + other.h <= r.y;
                // ASSERT returns from the test at the first overlap, so one bad run does not flood
                // the output.
                ASSERT_TRUE(apart) << "item " << i << " overlaps an earlier one";
            }
            placed.push_back(r);
        }
    }
}

}  // namespace
}  // namespace talmire::app
