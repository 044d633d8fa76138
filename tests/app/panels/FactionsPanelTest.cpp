/*
 * Tests the factions panel, which the fixture adds to a 1280x720 root and feeds standings through
 * refresh with a rising change count. The tests then read back the rows, the status label, the
 * scroll bar and the resize behaviour. Each row carries an attitude, a colour, a standing text and
 * a fill fraction taken from the scale. Scrolling is checked through wheel events and the scroll
 * bar, and height through the resize handle and setRows, both of which work in whole rows. The
 * last test uses the app's real font to check how long names are cut.
 */
#include "app/panels/FactionsPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/App.h"
#include "app/panels/FactionRowList.h"
#include "game/world/World.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/UiAssets.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Braced initialisation runs left to right, so the first field copies name before the second field
// moves from it.
game::Faction faction(std::string name, std::int64_t standing) {
    return game::Faction{name, std::move(name), standing, "", false};
}

// The fill cases use the first two scale values as the bar's ends. Fill is (standing - first) /
// (second - first), clamped to 0..1; for example, 1 gives 101 / 200 = 0.505.
game::FactionStandings standings(std::vector<game::Faction> list, game::FactionScale scale = {-100, 100, -50, 50}) {
    return game::FactionStandings{scale, std::move(list)};
}

class FactionsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<FactionsPanel>();
        panel->visible = true;
        root.layout();
    }

    // Each call passes a new change count and then lays out again, so the rects match the rebuilt
    // rows.
    void refresh(const game::FactionStandings* s, bool unavailable = false) {
        panel->refresh(s, ++changes, unavailable);
        root.layout();
    }

    ui::UiRoot root{ui::Theme{}};
    FactionsPanel* panel = nullptr;
    std::int32_t changes = 0;
};

TEST_F(FactionsPanelTest, RowsTakeAttitudeStandingAndFillFromTheScale) {
    // Standings of -500 and 900 lie outside the scale. Their fill is clamped to 0 and 1, but their
    // text keeps the raw value. Between -100 and 50 the attitude changes at -50, 0 (Neutral only
    // at exactly 0, Friendly from 1) and 50.
    struct Case {
        std::int64_t standing;
        const char* attitude;
        std::uint32_t colour;
        const char* text;
        double fill;
    } cases[] = {
        {-100, "Hated", 0xff1e1e96u, "-100", 0.0},   {-75, "Hated", 0xff1e1e96u, "-75", 0.125},
        {-50, "Hostile", 0xff3842e2u, "-50", 0.25},  {0, "Neutral", 0xffaaaaaau, "0", 0.5},
        {1, "Friendly", 0xff8ce29cu, "1", 0.505},    {50, "Allied", 0xff54be3cu, "50", 0.75},
        {-500, "Hated", 0xff1e1e96u, "-500", 0.0},   {900, "Allied", 0xff54be3cu, "900", 1.0},
    };
    std::vector<game::Faction> list;
    for (const Case& c : cases) list.push_back(faction("F" + std::to_string(c.standing), c.standing));
    const auto s = standings(list);
    refresh(&s);
    ASSERT_EQ(panel->rowList->rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FactionRow& row = panel->rowList->rows[i];
        EXPECT_EQ(row.attitude, cases[i].attitude) << cases[i].standing;
        EXPECT_EQ(row.colour, cases[i].colour) << cases[i].standing;
        EXPECT_EQ(row.standing, cases[i].text);
        EXPECT_DOUBLE_EQ(row.fill, cases[i].fill) << cases[i].standing;
    }
    // The four tick positions equal the fills of -75, -50, 0 and 50 in the cases above.
    const std::array<double, 4> bounds{0.125, 0.25, 0.5, 0.75};
    EXPECT_EQ(panel->rowList->bounds, bounds);
    EXPECT_FALSE(panel->status->visible);
}

TEST_F(FactionsPanelTest, StatusReadsLoadingUnavailableOrNoFactions) {
    // The status depends on two things: whether a record exists and whether the panel was told it
    // is unavailable. With no record it shows loading or unavailable. An empty record shows "No
    // factions.", and a non-empty record hides the status even after unavailable was reported.
    struct Case {
        const char* what;
        bool standing;
        bool unavailable;
        const char* status;  // empty: hidden
    } cases[] = {
        {"waiting", false, false, "Loading..."},
        {"given up", false, true, "Faction standing isn't available."},
        {"empty record", true, false, "No factions."},
        {"record after giving up", true, true, ""},
    };
    const auto none = standings({});
    const auto one = standings({faction("Wardens", 10)});
    EXPECT_EQ(panel->status->text, "Loading...");
    EXPECT_TRUE(panel->status->visible);
    for (const Case& c : cases) {
        // An empty expected status picks the one-faction record, because only a non-empty list
        // hides the status.
        const game::FactionStandings* s = c.standing ? (*c.status ? &none : &one) : nullptr;
        refresh(s, c.unavailable);
        EXPECT_EQ(panel->status->visible, *c.status != '\0') << c.what;
        if (*c.status) {
            EXPECT_EQ(panel->status->text, c.status) << c.what;
        }
        if (s == nullptr) {
            EXPECT_TRUE(panel->rowList->rows.empty()) << c.what;
        }
    }
}

TEST_F(FactionsPanelTest, ScaleWithoutSpanGivesEmptyBarsAndTicksAtTheLeft) {
    // With min equal to max the span is zero. Every fill and tick then comes out as 0 rather than
    // the result of a division by zero.
    const auto s = standings({faction("A", 5)}, {10, 10, 10, 10});
    refresh(&s);
    EXPECT_EQ(panel->rowList->rows.at(0).fill, 0.0);
    EXPECT_EQ(panel->rowList->bounds, (std::array<double, 4>{0, 0, 0, 0}));
}

TEST_F(FactionsPanelTest, WheelAndScrollBarStayWithinTheLastFullPage) {
    std::vector<game::Faction> list;
    for (int i = 0; i < 12; ++i) list.push_back(faction("F" + std::to_string(i), i));
    const auto s = standings(list);
    refresh(&s);
    // Five rows show by default, so with twelve factions the furthest scroll is 12 - 5 = 7.
    ASSERT_EQ(panel->shownRows(), 5);
    const ui::Rect r = panel->rowList->rect;
    const int x = static_cast<int>(r.x + 20), y = static_cast<int>(r.y + 20);
    // Twenty wheel steps down overshoot the end and are held at 7.
    for (int i = 0; i < 20; ++i) root.handleEvent(wheelEvent(x, y, -1));
    EXPECT_EQ(panel->rowList->scroll, 7);
    refresh(&s);
    // The scroll bar only takes up the list's offset at the next refresh.
    EXPECT_EQ(panel->scrollBar->state.offset, 7);
    EXPECT_EQ(panel->scrollBar->state.total, 12);
    for (int i = 0; i < 20; ++i) root.handleEvent(wheelEvent(x, y, 1));
    EXPECT_EQ(panel->rowList->scroll, 0);
    refresh(&s);
    EXPECT_EQ(panel->scrollBar->state.offset, 0) << "the bar follows at the next refresh";
    // Setting the bar far past the end pushes the list's scroll to the same clamped limit of 7.
    panel->scrollBar->setOffset(99);
    EXPECT_EQ(panel->rowList->scroll, 7);

    // Growing the panel shows more rows and pulls the scroll back.
    panel->setRows(10);
    EXPECT_EQ(panel->offset.h, 86 + 44 * 10);
    EXPECT_EQ(panel->rowList->scroll, 2);
}

TEST_F(FactionsPanelTest, HandleResizesByWholeRowsAndReportsOnce) {
    std::vector<int> reported;
    panel->setOnRowsChanged([&](int n) { reported.push_back(n); });
    // The default height is 306 = 86 + 44 * 5, the five-row default.
    EXPECT_EQ(panel->offset.h, 306);
    const ui::Rect h = panel->resizeHandle->rect;
    const int x = static_cast<int>(h.x + h.w / 2), y = static_cast<int>(h.y + 4);
    root.handleEvent(downEvent(x, y));
    // A 100 px drag down adds two whole rows (88 px), giving seven. A drag far upward stops at the
    // two-row minimum.
    root.handleEvent(motionEvent(x, y + 100));
    EXPECT_EQ(panel->shownRows(), 7);
    root.handleEvent(motionEvent(x, y - 1000));
    EXPECT_EQ(panel->shownRows(), 2);
    root.handleEvent(upEvent(x, y - 1000));
    // Only the release reports the row count, once, with the final value of two. The seven reached
    // mid-drag is never reported.
    EXPECT_EQ(reported, std::vector<int>{2});
    // fitToHeight limits rows to what fits in the given height. 86 + 44 * 3 + 10 holds three rows,
    // so a request for 200 gives three.
    panel->fitToHeight(86 + 44 * 3 + 10);
    panel->setRows(200);
    EXPECT_EQ(panel->shownRows(), 3);
}

// The name column with the real font: a long name ends in "..." within 276 px.
class FactionRowNamesTest : public AppTest {};

// Rows are set directly on a FactionRowList. shownName measures each name with the theme's font
// and cuts any name wider than kNameWidth, ending it with "...". A theme without a font leaves
// names whole.
TEST_F(FactionRowNamesTest, LongNamesAreCutToTheNameColumn) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    const ui::Theme& theme = app->uiAssets->theme();
    ASSERT_NE(theme.font, nullptr);
    FactionRowList list;
    list.setRows({{"Wardens", "Neutral", "0", 0, 0.5},
                  {std::string(80, 'W') + " of the Long Name", "Neutral", "0", 0, 0.5}},
                 {});
    EXPECT_EQ(list.shownName(0, theme), "Wardens");
    const std::string cut = list.shownName(1, theme);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(theme.font->measure(cut).w, FactionRowList::kNameWidth);
    EXPECT_EQ(list.shownName(1, ui::Theme{}), std::string(80, 'W') + " of the Long Name") << "no font, no cut";
}

}  // namespace
}  // namespace talmire::app
