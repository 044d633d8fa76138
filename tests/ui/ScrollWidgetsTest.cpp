/*
 * Checks the scrolling widgets: the wheel-to-step conversion, a text block that wraps and scrolls,
 * a scroll bar, a text row list and an icon row list. Most tests add one widget under a UiRoot and
 * call layout. They then drive it with synthetic events through handleEvent and read back its
 * scroll, its callbacks or the quads it draws. Drawing is checked in one of two ways: against
 * quads a Painter writes into a separate DrawList with the same calls, or by counting quads in a
 * theme without a font, where no text is drawn. The two fixtures set up a 100-row scroll bar
 * inside a probe that takes wheel events, and a ten-item list with 28-pixel rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "UiTestEvents.h"
#include "render/DrawList.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/IconRowList.h"
#include "ui/Painter.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollList.h"
#include "ui/ScrollState.h"
#include "ui/TextBlock.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::render::DrawList;
using talmire::render::Quad;

namespace {

std::vector<TextBlock::Line> numberedLines(int n) {
    std::vector<TextBlock::Line> lines;
    for (int i = 0; i < n; ++i) lines.push_back({"line " + std::to_string(i), 0xff0000ffu});
    return lines;
}

TEST(WheelSteps, WholeRowsTowardsTheFirstRowForPositiveAmounts) {
    struct Case {
        float dy;
        int steps;
    } cases[] = {{1, -1}, {0.2f, -1}, {2.5f, -3},        {-0.1f, 1},       {-3, 3},
                 {0, 0},  {NAN, 0},   {1e30f, -INT_MAX}, {-1e30f, INT_MAX}};
    // A positive amount moves towards the first row, and any fraction rounds away from zero (0.2
    // gives -1, 2.5 gives -3, -0.1 gives 1); zero and NaN give no step, and amounts past the int
    // range stop at plus or minus INT_MAX.
    for (const auto& c : cases) EXPECT_EQ(wheelSteps(c.dy), c.steps) << c.dy;
}

TEST(TextBlockWidget, ParagraphsSplitAtLineBreaksAndWrapWithTheFont) {
    auto font = openUiFont();
    ASSERT_TRUE(font);
    Theme withFont;
    withFont.font = font.get();
    TextBlock block;
    block.rect = {0, 0, 400, 100};
    // The pieces cover a line break inside a paragraph, an all-space paragraph, an empty one and a
    // trailing break, each in its own colour so the result shows which paragraph every line came
    // from.
    block.setParagraphs({{"one\ntwo", 1}, {"   ", 2}, {"", 3}, {"x\n", 4}});
    struct Expected {
        const char* text;
        std::uint32_t color;
    };
    auto check = [](const std::vector<TextBlock::Line>& lines, std::vector<Expected> expected) {
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, expected[i].text) << i;
            EXPECT_EQ(lines[i].color, expected[i].color) << i;
        }
    };
    // With a font the all-space paragraph yields no line, while the empty one still yields one
    // empty line, and the trailing break adds an empty line in its paragraph's colour.
    check(block.wrapped(withFont), {{"one", 1}, {"two", 1}, {"", 3}, {"x", 4}, {"", 4}});
    // Without a font every piece stays one line, blanks included.
    check(block.wrapped(Theme{}), {{"one", 1}, {"two", 1}, {"   ", 2}, {"", 3}, {"x", 4}, {"", 4}});

    // Wrapping follows the width: a narrower block gives more lines, each fitting.
    const std::string sentence = "the quick brown fox jumps over the lazy dog near the old mill";
    block.setParagraphs({{sentence, 5}});
    block.rect.w = 2000;
    EXPECT_EQ(block.wrapped(withFont).size(), 1u);
    // The text area is 12 pixels narrower than the rect (6 on each side, as the draw test below
    // shows with x 26 and width 288 in a 300-wide block at x 20), so 112 leaves 100 for each
    // wrapped line.
    block.rect.w = 112;
    const auto& narrow = block.wrapped(withFont);
    EXPECT_GT(narrow.size(), 2u);
    for (const auto& line : narrow) EXPECT_LE(font->measure(line.text).w, 100) << line.text;
}

TEST(TextBlockWidget, ScrollIsClampedToTheLinesThatDoNotFit) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* block = root.rootWidget.add<TextBlock>();
    block->offset = {0, 0, 300, 100};  // 100 / 22: 4 lines shown
    root.layout();
    block->setParagraphs(numberedLines(10));
    EXPECT_EQ(block->lineCount(), 10);
    // Ten lines with four whole ones shown leave six that can be scrolled past.
    EXPECT_EQ(block->maxScroll(), 6);

    // A wheel over the block is consumed even when it cannot move the scroll.
    EXPECT_TRUE(root.handleEvent(wheelEvent(10, 10, 1)));  // up at the top stays there
    EXPECT_EQ(block->scroll, 0);
    // -2.5 rounds away from zero to three steps down.
    root.handleEvent(wheelEvent(10, 10, -2.5f));
    EXPECT_EQ(block->scroll, 3);
    // Twenty-three steps would pass the end, so the scroll stops at the maximum of 6.
    root.handleEvent(wheelEvent(10, 10, -20));
    EXPECT_EQ(block->scroll, 6);

    // setScroll returns the value it stored after clamping to 0..maxScroll.
    EXPECT_EQ(block->setScroll(100), 6);
    EXPECT_EQ(block->setScroll(-3), 0);
    block->setScroll(6);
    EXPECT_EQ(block->clampScroll(8), 2);
    block->setScroll(6);
    // Five lines leave a maximum of 1, so a scroll of 6 is pulled down to it when the lines are
    // replaced.
    block->setParagraphs(numberedLines(5));  // fewer lines pull the scroll back
    EXPECT_EQ(block->scroll, 1);
    block->setParagraphs({});
    EXPECT_EQ(block->scroll, 0);
    EXPECT_EQ(block->maxScroll(), 0);
}

TEST(TextBlockWidget, DrawsTheVisibleLinesFromTheScroll) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    auto font = openUiFont();
    ASSERT_TRUE(font && font->attach(*window.renderer));
    Theme theme;
    theme.font = font.get();
    UiRoot root{theme};
    root.setSize(800, 600);
    auto* block = root.rootWidget.add<TextBlock>();
    block->offset = {20, 30, 300, 100};
    root.layout();
    block->setParagraphs(numberedLines(10));
    block->setScroll(3);

    DrawList expected;
    Painter painter(expected);
    // Each expected line sits in a 22-pixel row from the block's top, inset 6 pixels left and
    // right.
    for (int i = 0; i < 4; ++i)
        painter.drawTextInRect(theme, Rect{26, 30 + 22.0f * i, 288, 22}, "line " + std::to_string(3 + i), 0xff0000ffu,
                               0);
    const auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), expected.quads().size());
    // Only the quad rectangles are compared, not colours or texture coordinates.
    for (std::size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(rectOf(quads[i]), rectOf(expected.quads()[i])) << i;
}

TEST(ScrollBarWidget, ThumbSizeAndPlace) {
    const Rect track{5, 10, 12, 100};
    struct Case {
        ScrollState s;
        Rect thumb;
    } cases[] = {
        {{100, 10, 0}, {5, 10, 12, 16}},   // 10 would be less than the 16 minimum
        {{100, 10, 90}, {5, 94, 12, 16}},  // at the end
        {{100, 10, 45}, {5, 52, 12, 16}},
        {{100, 10, 500}, {5, 94, 12, 16}},  // offsets beyond the end place it at the end
        {{4, 2, 1}, {5, 35, 12, 50}},
        {{10, 10, 0}, track},  // nothing overflows: the whole track
        {{0, 0, 0}, track},
    };
    // Thumb height is visible/total of the 100-pixel track but at least 16, and its top moves over
    // the remaining travel in proportion to offset/(total - visible): for 100/10 at 45 that is
    // 45/90 of 84, giving y 10 + 42 = 52; for 4/2 at 1 the thumb is 50 tall and 25 down, at y 35.
    for (const auto& c : cases)
        EXPECT_EQ(ScrollBar::thumbRect(track, c.s), c.thumb) << c.s.total << "/" << c.s.visible << "@" << c.s.offset;
}

TEST(ScrollBarWidget, SetStateClampsAndWritesBackWithoutReporting) {
    ScrollBar bar;
    std::vector<int> reported;
    bar.onScroll = [&](int offset) { reported.push_back(offset); };
    ScrollState s{100, 10, 95};
    // setState clamps the offset into 0..total-visible and writes it back into the caller's state
    // as well as its own, without calling onScroll.
    bar.setState(s);
    EXPECT_EQ(s.offset, 90);
    EXPECT_EQ(bar.state.offset, 90);
    s = {100, 10, -4};
    bar.setState(s);
    EXPECT_EQ(s.offset, 0);
    EXPECT_TRUE(reported.empty());
    // setOffset reports only a change, and reports the clamped value, so 500 arrives as 90.
    bar.setOffset(0);  // unchanged: no report
    bar.setOffset(500);
    EXPECT_EQ(reported, (std::vector<int>{90}));
}

// Puts a 10-by-100 bar at x 100 inside a 200-pixel probe that takes wheel events, so a test can
// see whether the bar or its parent consumed a wheel; 100 rows with 10 visible give a 16-pixel
// thumb at the top.
struct BarFixture : ::testing::Test {
    UiRoot root{Theme{}};
    Probe* parent = nullptr;
    ScrollBar* bar = nullptr;
    std::vector<int> reported;
    void SetUp() override {
        root.setSize(800, 600);
        parent = addProbe(root.rootWidget, {0, 0, 200, 200});
        parent->takesWheel = true;
        bar = parent->add<ScrollBar>();
        bar->offset = {100, 0, 10, 100};
        bar->onScroll = [this](int offset) { reported.push_back(offset); };
        ScrollState s{100, 10, 0};
        bar->setState(s);
    }
};

// With nothing to scroll the offset returns to 0 and the bar stops being hit-testable, so pointer
// lookup and wheels reach the parent, and even a direct press starts no drag.
TEST_F(BarFixture, NothingToScrollDrawsNothingAndPassesEverythingOn) {
    ScrollState s{10, 10, 3};
    bar->setState(s);
    EXPECT_EQ(s.offset, 0);
    EXPECT_FALSE(bar->hitTestable());
    EXPECT_EQ(drawnQuads(root).size(), 0u);
    EXPECT_EQ(root.widgetAt(105, 50), parent);
    root.handleEvent(wheelEvent(105, 50, -1));
    EXPECT_EQ(parent->wheels.size(), 1u);
    bar->onPointerDown(105, 90, 1);
    EXPECT_FALSE(bar->dragging);
    EXPECT_TRUE(reported.empty());
}

TEST_F(BarFixture, TrackPressesPageAndTheWheelSteps) {
    const auto quads = drawnQuads(root);
    // The track fill is the first quad, and the thumb, 16 tall at the top, is the last.
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].colour, root.theme.fieldColor);
    EXPECT_EQ(rectOf(quads[5]), (Rect{100, 0, 10, 16}));
    EXPECT_EQ(quads[5].colour, root.theme.panelBorderColor);

    // A press on the track outside the thumb moves one page, the visible count of 10; after two
    // pages the offset is 20 and the thumb top is 20/90 of 84, about 18.7.
    root.handleEvent(downEvent(105, 90));  // below the thumb: a page down
    root.handleEvent(upEvent(105, 90));
    root.handleEvent(downEvent(105, 90));
    root.handleEvent(upEvent(105, 90));
    root.handleEvent(downEvent(105, 2));  // above the thumb (now at y 18.7): a page up
    root.handleEvent(upEvent(105, 2));
    EXPECT_EQ(reported, (std::vector<int>{10, 20, 10}));

    // The bar moves its offset by one per wheel step: -1.2 rounds to two steps down, from 10 to
    // 12, and 30 steps up stop at 0.
    root.handleEvent(wheelEvent(105, 50, -1.2f));
    root.handleEvent(wheelEvent(105, 50, 30));
    EXPECT_EQ(reported, (std::vector<int>{10, 20, 10, 12, 0}));
    EXPECT_TRUE(parent->wheels.empty());  // the bar handled them
}

TEST_F(BarFixture, DraggingTheThumbMapsThePointerToTheOffset) {
    root.handleEvent(downEvent(105, 5));
    EXPECT_TRUE(bar->dragging);
    // grabOffset is the press's distance below the thumb top; the next motion subtracts it before
    // mapping the pointer onto the 84 pixels of travel.
    EXPECT_FLOAT_EQ(bar->grabOffset, 5);
    root.handleEvent(motionEvent(300, 47));  // (47 - 5) / 84 = 0.5 of 90 rows; captured off the bar
    EXPECT_EQ(bar->state.offset, 45);
    // Pointer positions past either end of the track clamp to the last and first offsets.
    root.handleEvent(motionEvent(105, 500));
    EXPECT_EQ(bar->state.offset, 90);
    root.handleEvent(motionEvent(105, -100));
    EXPECT_EQ(bar->state.offset, 0);
    root.handleEvent(upEvent(105, -100));
    EXPECT_FALSE(bar->dragging);
    // After the release, motion no longer moves the offset.
    root.handleEvent(motionEvent(105, 60));
    EXPECT_EQ(bar->state.offset, 0);
    EXPECT_EQ(reported, (std::vector<int>{45, 90, 0}));

    // A drag ends on a pointer cancel, and when the content stops overflowing.
    root.handleEvent(downEvent(105, 5));
    // Losing window focus acts as a pointer cancel and ends the drag.
    root.handleEvent(focusLostEvent());
    EXPECT_FALSE(bar->dragging);
    bar->onPointerDown(105, 5, 1);
    ASSERT_TRUE(bar->dragging);
    // A total below the visible count leaves nothing to scroll, and setState then ends the running
    // drag.
    ScrollState s{5, 10, 0};
    bar->setState(s);
    EXPECT_FALSE(bar->dragging);
}

// Rows are 28 tall in a 100-tall list, so three whole rows fit above a partial fourth; ten items
// give a maximum scroll of 7.
struct ListFixture : ::testing::Test {
    UiRoot root{Theme{}};
    ScrollList* list = nullptr;
    std::vector<int> selected;
    void SetUp() override {
        root.setSize(800, 600);
        list = root.rootWidget.add<ScrollList>(28.0f);
        list->offset = {0, 0, 200, 100};  // three whole rows fit
        root.layout();
        list->onSelect = [this](int i) { selected.push_back(i); };
        std::vector<std::string> items;
        for (int i = 0; i < 10; ++i) items.push_back("item " + std::to_string(i));
        list->setItems(items);
    }
};

TEST_F(ListFixture, RowAtCountsFromTheScrollAndOnlyWholeShownRows) {
    struct Case {
        int scroll;
        float x, y;
        int row;
    } cases[] = {
        {0, 5, 0, 0},    {0, 5, 30, 1},  {2, 5, 30, 3}, {0, 5, 90, -1},  // the partial fourth row
        {0, 200, 5, -1}, {0, 5, -1, -1}, {7, 5, 60, 9}, {0, -1, 5, -1},
    };
    // rowAt adds the scroll to the row on screen, counts only whole rows, treats x 200 (the right
    // edge) as outside, and gives -1 for points outside the list; with scroll 7, y 60 is screen
    // row 2 and so item 9.
    for (const auto& c : cases) {
        list->scroll = c.scroll;
        EXPECT_EQ(list->rowAt(c.x, c.y), c.row) << c.scroll << " " << c.x << "," << c.y;
    }
    list->scroll = 0;
    list->setItems({"a", "b"});
    EXPECT_EQ(list->rowAt(5, 60), -1);  // past the last item
}

TEST_F(ListFixture, ClicksReportTheRowAndScrollingIsClamped) {
    root.handleEvent(wheelEvent(5, 5, -2));
    EXPECT_EQ(list->scroll, 2);
    // After scrolling by two, y 60 is screen row 2, reported as item 4.
    root.handleEvent(downEvent(5, 60));
    root.handleEvent(upEvent(5, 60));
    EXPECT_EQ(selected, (std::vector<int>{4}));
    root.handleEvent(wheelEvent(5, 5, -50));
    // -50 stops at 7, ten items less three shown.
    EXPECT_EQ(list->scroll, 7);
    root.handleEvent(wheelEvent(5, 5, 50));
    EXPECT_EQ(list->scroll, 0);
    list->scroll = 7;
    // Four items with three shown leave a maximum of 1, so the scroll of 7 is pulled back to it.
    list->setItems({"a", "b", "c", "d"});
    EXPECT_EQ(list->scroll, 1);
}

TEST_F(ListFixture, OnlyTheHoveredRowIsHighlightedAndClicksLeaveNoSelection) {
    list->scroll = 1;
    root.handleEvent(motionEvent(5, 40));  // row 1 on screen: item 2
    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 1u);  // no font: just the highlight
    // Screen row 1 starts at y 28; the highlight follows the hovered row.
    EXPECT_EQ(rectOf(quads[0]), (Rect{0, 28, 200, 28}));
    EXPECT_EQ(quads[0].colour, root.theme.buttonHoverColor);
    root.handleEvent(downEvent(5, 40));
    root.handleEvent(upEvent(5, 40));
    root.handleEvent(motionEvent(500, 500));
    // After the click and moving off, nothing is drawn, so the click leaves no row highlighted,
    // while onSelect still reported item 2.
    EXPECT_TRUE(drawnQuads(root).empty());
    EXPECT_EQ(selected, (std::vector<int>{2}));
}

TEST(IconRowListWidget, SelectionIsKeptByIdUntilTheRowsDropIt) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* list = root.rootWidget.add<IconRowList>(30.0f);
    list->offset = {10, 10, 200, 90};
    root.layout();
    std::vector<std::string> selected;
    list->onSelect = [&](const std::string& id) { selected.push_back(id); };
    // Each row gives an id, a texture, texture coordinates, a label and, last, whether it is
    // dimmed; only the sword has a non-zero texture.
    list->setRows({{"sword", 4, 0, 0, 0.5f, 0.5f, "Sword", false},
                   {"axe", 0, 0, 0, 1, 1, "Axe", true},
                   {"bow", 0, 0, 0, 1, 1, "Bow", false},
                   {"mace", 0, 0, 0, 1, 1, "Mace", false}});
    // Four 30-pixel rows in a 90-tall list leave one row to scroll, so 5 clamps to 1.
    EXPECT_EQ(list->setScroll(5), 1);
    EXPECT_EQ(list->setScroll(0), 0);

    // y 45 is 35 below the list top, in the second row, which is the axe at scroll 0.
    root.handleEvent(downEvent(20, 45));
    root.handleEvent(upEvent(20, 45));
    EXPECT_EQ(list->selectedId, "axe");
    EXPECT_EQ(selected, (std::vector<std::string>{"axe"}));
    // Moving off the list clears the hover, so only the selection is drawn below.
    root.handleEvent(motionEvent(500, 500));

    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 6u);  // the icon of row 0, then the selected row's fill and border
    EXPECT_EQ(quads[0].texture, 4);
    // The icon is inset 2 pixels in its 30-pixel row, leaving 26 square.
    EXPECT_EQ(rectOf(quads[0]), (Rect{12, 12, 26, 26}));
    EXPECT_FLOAT_EQ(quads[0].u1, 0.5f);
    EXPECT_EQ(rectOf(quads[1]), (Rect{10, 40, 200, 30}));
    EXPECT_EQ(quads[1].colour, root.theme.buttonColor);
    EXPECT_EQ(quads[2].colour, root.theme.accentColor);

    // The selection follows the id, not the index: the axe moved to the second row and stays
    // selected, and once it is gone the selection becomes empty.
    list->setRows({{"bow", 0, 0, 0, 1, 1, "Bow", false}, {"axe", 0, 0, 0, 1, 1, "Axe", false}});
    EXPECT_EQ(list->selectedId, "axe");
    list->setRows({{"bow", 0, 0, 0, 1, 1, "Bow", false}});
    EXPECT_EQ(list->selectedId, "");
    list->setSelectedId("bow");
    EXPECT_EQ(list->selectedId, "bow");
}

TEST(IconRowListWidget, TextIsElidedAfterTheIconAndDimmedRowsAtHalfAlpha) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    auto font = openUiFont();
    ASSERT_TRUE(font && font->attach(*window.renderer));
    Theme theme;
    theme.font = font.get();
    UiRoot root{theme};
    root.setSize(800, 600);
    auto* list = root.rootWidget.add<IconRowList>(30.0f);
    list->offset = {10, 10, 120, 60};
    root.layout();
    const std::string longText = "An exceedingly long item name";
    list->setRows({{"a", 0, 0, 0, 1, 1, longText, true}});

    // Text from 10 + 2 + 26 + 6 = 44, width 120 - 34 - 6 = 80.
    const MeasureText measure = [&](std::string_view s) { return font->measure(s).w; };
    const std::string shown = elide(longText, 80, measure);
    // The text must actually be shortened for this test to cover elision.
    ASSERT_NE(shown, longText);
    DrawList expected;
    Painter painter(expected);
    // A dimmed row keeps the text colour's low three bytes and sets the top byte, the alpha, to
    // 127.
    const std::uint32_t dimmed = (theme.textColor & 0x00ffffffu) | (127u << 24);
    painter.drawTextInRect(theme, Rect{44, 10, 80, 30}, shown, dimmed, 0);
    const auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), expected.quads().size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        EXPECT_EQ(rectOf(quads[i]), rectOf(expected.quads()[i]));
        EXPECT_EQ(quads[i].colour, dimmed);
    }
}

}  // namespace
