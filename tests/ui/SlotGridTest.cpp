/*
 * Checks SlotGrid, a grid of fixed-size slots with gaps that scrolls by whole rows, maps pointer
 * positions to slot indices and can instead place slots at given rectangles. It hands drags to a
 * DragDrop widget. The fixture logs selection and activation into one list and refuses a drag
 * payload for item1, so the press tests can tell selecting, activating and dragging apart. Drawing
 * is checked by quad counts and order: a slot draws its fill, then its icon or dimming overlay if
 * it has one, then its border.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "UiTestEvents.h"
#include "ui/DragDrop.h"
#include "ui/SlotGrid.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::render::Quad;

namespace {

// Slots named "item0" onwards, with every other field left at its default.
std::vector<SlotGrid::Slot> namedSlots(int n) {
    std::vector<SlotGrid::Slot> slots(n);
    for (int i = 0; i < n; ++i) slots[i].id = "item" + std::to_string(i);
    return slots;
}

// An inventory-like grid (5 columns of 44 with a gap of 4) at (20, 30), 236 by 140.
struct GridFixture : ::testing::Test {
    UiRoot root{Theme{}};
    SlotGrid* grid = nullptr;
    DragDrop* drag = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        root.setSize(800, 600);
        // Five columns with a pitch of 48 need 5 x 44 + 4 x 4 = 236 pixels, since there is no gap
        // after the last column.
        grid = root.rootWidget.add<SlotGrid>(5, 44.0f, 4.0f);
        grid->offset = {20, 30, 236, 140};
        drag = root.rootWidget.add<DragDrop>();
        grid->dragDrop = drag;
        grid->onSelect = [this](const std::string& id) { calls.push_back("select " + id); };
        grid->onActivate = [this](const std::string& id) { calls.push_back("activate " + id); };
        grid->payloadFor = [](const std::string& id) -> std::optional<DragDrop::Payload> {
            if (id == "item1") return std::nullopt;  // cannot be dragged
            return DragDrop::Payload{"inventory_item", id, {}};
        };
        root.layout();
    }
};

TEST_F(GridFixture, VisibleRowsCountTheLastGapAsRoom) {
    EXPECT_EQ(grid->visibleRows(), 3);  // (140 + 4) / 48
    grid->offset.h = 139;
    root.layout();
    // 143 / 48 is just under 3, so only two rows count as visible.
    EXPECT_EQ(grid->visibleRows(), 2);
    grid->offset.h = 10;
    root.layout();
    EXPECT_EQ(grid->visibleRows(), 1);  // never fewer than one
}

TEST_F(GridFixture, SlotsUnderThePointerSkipGapsAndRowsOutOfView) {
    grid->setSlots(namedSlots(23));
    struct Case {
        float dx, dy;  // from the grid's top-left
        int index;
    } cases[] = {
        {0, 0, 0},       {43.9f, 43.9f, 0}, {44, 10, -1},    {45, 10, -1},  {47.9f, 10, -1}, {48, 10, 1},
        {10, 44, -1},    {10, 48, 5},       {200, 100, 14},  {235, 10, 4},
        {10, 139, 10},   {-1, 10, -1},      {10, -0.5f, -1}, {236, 10, -1},  {10, 140, -1},
    };
    // A point lies in a slot when it is within the 44 pixels after a multiple of 48 on both axes;
    // 44 to 47.9 is gap, and (200, 100) is column 4, row 2, which is slot 14.
    for (const auto& c : cases)
        EXPECT_EQ(grid->slotAt(20 + c.dx, 30 + c.dy), c.index) << c.dx << "," << c.dy;

    EXPECT_EQ(grid->setScrollRow(2), 2);
    EXPECT_EQ(grid->slotAt(20 + 10, 30 + 10), 10);
    EXPECT_EQ(grid->slotAt(20 + 10 + 2 * 48, 30 + 10 + 2 * 48), 22);
    EXPECT_EQ(grid->slotAt(20 + 10 + 3 * 48, 30 + 10 + 2 * 48), -1);  // past the 23rd slot
    EXPECT_EQ(grid->slotRect(10), (Rect{20, 30, 44, 44}));
    // Slots scrolled out of view still get rects, placed above the grid's top.
    EXPECT_EQ(grid->slotRect(0), (Rect{20, 30 - 2 * 48, 44, 44}));
    EXPECT_EQ(grid->slotRect(7), (Rect{20 + 2 * 48, 30 - 48, 44, 44}));
}

TEST_F(GridFixture, ScrollIsClampedToTheRowsOutOfView) {
    grid->setSlots(namedSlots(23));
    // 23 slots in rows of five make five rows; three are visible, so the scroll row stops at 2.
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->setScrollRow(9), 2);
    EXPECT_EQ(grid->setScrollRow(-4), 0);
    EXPECT_EQ(grid->scrollBy(1), 1);
    // INT_MAX and INT_MIN clamp to the ends like any other amount.
    EXPECT_EQ(grid->scrollBy(INT_MAX), 2);
    EXPECT_EQ(grid->scrollBy(INT_MIN), 0);

    EXPECT_TRUE(root.handleEvent(wheelEvent(50, 50, -1)));  // towards the player: later rows
    EXPECT_EQ(grid->scrollRow, 1);
    root.handleEvent(wheelEvent(50, 50, 3));
    EXPECT_EQ(grid->scrollRow, 0);

    grid->setScrollRow(2);
    // Twelve slots make three rows, all of them visible, so the scroll row returns to 0.
    grid->setSlots(namedSlots(12));  // 3 rows fit: nothing left to scroll
    EXPECT_EQ(grid->scrollRow, 0);
    grid->setSlots({});
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(GridFixture, PositionsPlaceSlotsRelativeToTheWidgetAndNeverScroll) {
    grid->setSlots(namedSlots(4));
    grid->setScrollRow(0);
    // Positions are rects relative to the grid's top-left; slot 3 has none, so its rect is empty,
    // and with positions set the grid does not scroll.
    grid->setPositions({{0, 0, 52, 52}, {60, 0, 52, 52}, {0, 60, 52, 52}});
    EXPECT_EQ(grid->slotRect(1), (Rect{80, 30, 52, 52}));
    EXPECT_EQ(grid->slotRect(3), (Rect{}));
    EXPECT_EQ(grid->slotAt(81, 31), 1);
    EXPECT_EQ(grid->slotAt(21, 91), 2);
    // x 75 falls between the first and second positioned rects.
    EXPECT_EQ(grid->slotAt(75, 31), -1);
    EXPECT_EQ(grid->setScrollRow(3), 0);

    grid->setSlots(namedSlots(2));  // more positions than slots: only the first two answer
    EXPECT_EQ(grid->slotAt(21, 91), -1);
    // Only the two slots that have positions are drawn, five quads each.
    EXPECT_EQ(drawnQuads(root).size(), 2u * 5u);  // fill and border of each
}

TEST_F(GridFixture, PressesSelectActivateAndStartDrags) {
    auto slots = namedSlots(6);
    // An empty id marks slot 2 as empty.
    slots[2].id.clear();
    grid->setSlots(slots);

    // Pressing an empty slot still reports a selection with an empty id, but offers nothing to
    // drag.
    root.handleEvent(downEvent(20 + 96 + 5, 35));  // the empty third slot
    EXPECT_FALSE(drag->holding());
    root.handleEvent(upEvent(20 + 96 + 5, 35));
    root.handleEvent(downEvent(25, 35, SDL_BUTTON_LEFT, 2));  // double click on the first
    EXPECT_FALSE(drag->holding());
    root.handleEvent(upEvent(25, 35));
    root.handleEvent(downEvent(20 + 48 + 5, 35));  // the second cannot be dragged
    EXPECT_FALSE(drag->holding());
    root.handleEvent(upEvent(20 + 48 + 5, 35));
    root.handleEvent(downEvent(20 + 144 + 5, 35));
    ASSERT_TRUE(drag->holding());
    EXPECT_EQ(drag->heldPayload()->id, "item3");
    EXPECT_EQ(grid->selectedId, "item3");
    // y 200 is below the grid's rect, so nothing is logged.
    root.handleEvent(downEvent(30, 200));  // a press in the gap below the grid: nothing
    // A double click selects before it activates, and a refused payload still selects.
    EXPECT_EQ(calls, (std::vector<std::string>{"select ", "select item0", "activate item0", "select item1",
                                               "select item3"}));
}

TEST_F(GridFixture, ReplacingSlotsKeepsTheSelectionOnlyWhileItsIdIsThere) {
    grid->setSlots(namedSlots(4));
    grid->setSelectedId("item2");
    // item2 is still among the first three slots, so the selection stays; with two slots it is
    // cleared.
    grid->setSlots(namedSlots(3));
    EXPECT_EQ(grid->selectedId, "item2");
    grid->setSlots(namedSlots(2));
    EXPECT_EQ(grid->selectedId, "");
}

TEST_F(GridFixture, DrawsTheRowsInViewWithIconDimmingAndSelection) {
    auto slots = namedSlots(23);
    slots[5].texture = 7;
    slots[5].u0 = 0.25f;
    slots[5].v1 = 0.5f;
    slots[6].dimmed = true;
    grid->setSlots(slots);
    grid->setSelectedId("item7");
    grid->setScrollRow(1);
    const auto quads = drawnQuads(root);
    const Theme& t = root.theme;
    // Rows 1 to 3 (slots 5 to 19): 15 slots of fill and border, one icon and one dimming.
    ASSERT_EQ(quads.size(), 15u * 5u + 2u);
    EXPECT_EQ(rectOf(quads[0]), (Rect{20, 30, 44, 44}));
    EXPECT_EQ(quads[0].colour, t.fieldColor);
    // The icon follows the fill, keeps the slot's texture coordinates and is drawn in opaque
    // white.
    EXPECT_EQ(quads[1].texture, 7);
    EXPECT_EQ(quads[1].u0, 0.25f);
    EXPECT_EQ(quads[1].v1, 0.5f);
    EXPECT_EQ(quads[1].colour, 0xffffffffu);
    EXPECT_EQ(quads[2].colour, t.fieldBorderColor);
    // A normal border edge is one pixel thick.
    EXPECT_EQ(rectOf(quads[2]), (Rect{20, 30, 44, 1}));
    EXPECT_EQ(quads[6].colour, t.fieldColor);  // slot 6
    // Dimming is a translucent black overlay on the slot's rect, drawn after its fill and before
    // its border.
    EXPECT_EQ(quads[7].colour, 0x96000000u);
    EXPECT_EQ(rectOf(quads[7]), (Rect{68, 30, 44, 44}));
    EXPECT_EQ(quads[13].colour, t.accentColor);  // slot 7's border
    // The selected slot's border uses the accent colour and is two pixels thick.
    EXPECT_EQ(rectOf(quads[13]), (Rect{116, 30, 44, 2}));
    EXPECT_EQ(rectOf(quads.back()).y, 30 + 2 * 48 + 1);  // slot 19's right border
}

using SlotText = FontFixture;

// FontFixture supplies a theme with a font; width and lineHeight measure with it, and findQuads
// gives the index where a run of text quads starts.
TEST_F(SlotText, CountSitsBottomRightAndLabelIsCentredAndOutlined) {
    UiRoot root{theme};
    root.setSize(160, 120);
    auto* grid = root.rootWidget.add<SlotGrid>(1, 52.0f, 4.0f);
    grid->offset = {10, 10, 100, 100};
    SlotGrid::Slot slot;
    slot.id = "helm";
    slot.countText = "12";
    slot.label = "Head";
    grid->setSlots({slot});
    const auto quads = drawnQuads(root);
    // The count is right-aligned 3 pixels inside the 52-pixel slot, and its line ends at the
    // slot's bottom.
    const float count = findQuads(quads, textQuads(10 + 52 - width("12") - 3, 10 + 52 - lineHeight(), "12",
                                                   theme.textColor));
    const float label = findQuads(quads, outlinedQuads(10 + (52 - width("Head")) / 2, 10 + (52 - lineHeight()) / 2,
                                                       "Head", theme.textColor, 0xff000000));
    // The count comes straight after the slot's five fill and border quads, and the outlined label
    // after the count.
    EXPECT_EQ(count, 5);
    EXPECT_GT(label, count);
}

}  // namespace
