/*
 * Tests DragDrop with a SlotGrid as the source and Panels as drop targets. A press on a slot
 * starts a hold with the payload that payloadFor builds, and motion of at least 4 pixels turns the
 * hold into a drag. Targets are asked through zoneAt in registration order, and the first to
 * answer gives currentZone. A release while dragging over an accepting zone calls that target's
 * onDrop, and every release ends the hold. DragDrop draws a zone outline and the carried icon
 * after everything else.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "UiTestEvents.h"
#include "ui/DragDrop.h"
#include "ui/Panel.h"
#include "ui/SlotGrid.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;

namespace {

// A one-slot grid at (0, 0) whose slot drags "sword", and two drop panels: a bag at
// (200, 0, 100, 100) that accepts and a shop at (250, 50, 100, 100), over it, that refuses.
struct DragFixture : ::testing::Test {
    UiRoot root{Theme{}};
    SlotGrid* grid = nullptr;
    Panel* bag = nullptr;
    Panel* shop = nullptr;
    DragDrop* drag = nullptr;
    std::vector<std::string> drops;

    // zoneAt answers only inside the owner's rect, with a fixed accept flag. onDrop logs "name
    // kind:id at x,y" with truncated coordinates. log is held by reference, so it must outlive the
    // target; the fixture's drops does.
    static DragDrop::Target zoneTarget(Widget* owner, bool accepts, std::vector<std::string>& log,
                                       const std::string& name) {
        DragDrop::Target target;
        target.owner = owner;
        target.zoneAt = [owner, accepts](float x, float y, const DragDrop::Payload&) -> std::optional<DragDrop::Zone> {
            if (!owner->rect.contains(x, y)) return std::nullopt;
            return DragDrop::Zone{owner->rect, accepts};
        };
        target.onDrop = [&log, name](const DragDrop::Payload& p, float x, float y) {
            log.push_back(name + " " + p.kind + ":" + p.id + " at " + std::to_string(static_cast<int>(x)) + "," +
                          std::to_string(static_cast<int>(y)));
        };
        return target;
    }

    void SetUp() override {
        root.setSize(800, 600);
        grid = root.rootWidget.add<SlotGrid>(1, 44.0f, 4.0f);
        grid->offset = {0, 0, 44, 44};
        bag = root.rootWidget.add<Panel>();
        bag->offset = {200, 0, 100, 100};
        shop = root.rootWidget.add<Panel>();
        shop->offset = {250, 50, 100, 100};
        drag = root.rootWidget.add<DragDrop>();
        grid->dragDrop = drag;
        // The payload carries no icon drawer, so DragDrop draws its own placeholder box.
        grid->payloadFor = [](const std::string& id) -> std::optional<DragDrop::Payload> {
            return DragDrop::Payload{"inventory_item", id, {}};
        };
        SlotGrid::Slot slot;
        slot.id = "sword";
        grid->setSlots({slot});
        drag->targets.push_back(zoneTarget(bag, true, drops, "bag"));
        drag->targets.push_back(zoneTarget(shop, false, drops, "shop"));
        // Laid out now so each rect, which zoneAt reads, matches its offset before any event
        // arrives.
        root.layout();
    }
};

// Distances from the press: (13, 10) is 3 and (13, 12) is about 3.6, both too short. (10, 14) is
// exactly 4 and starts the drag, so the threshold includes 4.
TEST_F(DragFixture, DraggingStartsFourPixelsFromThePress) {
    root.handleEvent(downEvent(10, 10));
    EXPECT_TRUE(drag->holding());
    root.handleEvent(motionEvent(13, 10));
    EXPECT_FALSE(drag->isDragging());
    root.handleEvent(motionEvent(13, 12));  // 3.6 pixels away
    EXPECT_FALSE(drag->isDragging());
    root.handleEvent(motionEvent(10, 14));
    EXPECT_TRUE(drag->isDragging());
    root.handleEvent(motionEvent(10, 10));  // once started it stays on
    EXPECT_TRUE(drag->isDragging());
}

// A hold that never became a drag ends on release without calling any target, and drop reports
// false.
TEST_F(DragFixture, APressReleasedWithoutMotionDropsNothing) {
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(motionEvent(12, 12));
    EXPECT_FALSE(drag->drop(220, 20));  // a release far away, but the pointer never dragged
    EXPECT_FALSE(drag->holding());
    EXPECT_TRUE(drops.empty());
}

// (260, 60) lies in the bag (200 to 300, 0 to 100) and in the shop (250 to 350, 50 to 150). The
// bag answers because it was registered first. After the drop, holding, dragging and the zone are
// all cleared.
TEST_F(DragFixture, DropGoesToTheFirstRegisteredTargetThatAnswers) {
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(motionEvent(260, 60));  // over both: the bag was registered first
    ASSERT_TRUE(drag->currentZone().has_value());
    EXPECT_TRUE(drag->currentZone()->accepts);
    EXPECT_EQ(drag->currentZone()->rect, bag->rect);
    root.handleEvent(upEvent(260, 60));
    EXPECT_EQ(drops, (std::vector<std::string>{"bag inventory_item:sword at 260,60"}));
    EXPECT_FALSE(drag->holding());
    EXPECT_FALSE(drag->isDragging());
    EXPECT_FALSE(drag->currentZone().has_value());
}

// (320, 120) is in the shop alone. The outline's top strip is 3 pixels, and the placeholder is 40
// x 40 centred on the pointer: 320 - 20, 120 - 20.
TEST_F(DragFixture, ARefusingZoneShowsTheRejectOutlineAndTakesNoDrop) {
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(motionEvent(320, 120));  // the shop only
    auto quads = drawnQuads(root);
    // The outline (4 quads) and the placeholder icon come last, over everything else.
    ASSERT_GE(quads.size(), 5u);
    const std::size_t outline = quads.size() - 5;
    EXPECT_EQ(rectOf(quads[outline]), (Rect{250, 50, 100, 3}));
    EXPECT_EQ(quads[outline].colour, root.theme.rejectColor);
    EXPECT_EQ(rectOf(quads.back()), (Rect{300, 100, 40, 40}));
    EXPECT_EQ(quads.back().colour, root.theme.buttonHoverColor);

    // Over the bag the same outline takes the accept colour.
    root.handleEvent(motionEvent(210, 20));
    quads = drawnQuads(root);
    EXPECT_EQ(quads[quads.size() - 5].colour, root.theme.acceptColor);

    // Releasing over a refusing zone calls no onDrop but still ends the hold.
    root.handleEvent(motionEvent(320, 120));
    root.handleEvent(upEvent(320, 120));
    EXPECT_TRUE(drops.empty());
    EXPECT_FALSE(drag->holding());
}

// The empty target inserted at the front moves the bag to index 1 and the shop to 2. A target
// without zoneAt is skipped, and so is the hidden bag, which leaves the shop to answer. targetAt
// also reports which target answered.
TEST_F(DragFixture, HiddenOwnersAndTargetsWithoutZonesAreSkipped) {
    drag->targets.insert(drag->targets.begin(), DragDrop::Target{});  // no zoneAt
    root.handleEvent(downEvent(10, 10));
    bag->visible = false;
    root.handleEvent(motionEvent(260, 60));
    ASSERT_TRUE(drag->currentZone().has_value());
    EXPECT_FALSE(drag->currentZone()->accepts);  // the shop answers now
    DragDrop::Target* which = nullptr;
    EXPECT_TRUE(drag->targetAt(260, 60, &which).has_value());
    EXPECT_EQ(which, &drag->targets[2]);
    EXPECT_FALSE(drag->targetAt(500, 500, &which).has_value());
}

// Losing window focus cancels the drag, so the later release drops nothing.
TEST_F(DragFixture, ALostWindowFocusCancelsTheDrag) {
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(motionEvent(220, 20));
    root.handleEvent(focusLostEvent());
    EXPECT_FALSE(drag->holding());
    EXPECT_FALSE(drag->isDragging());
    root.handleEvent(upEvent(220, 20));
    EXPECT_TRUE(drops.empty());
}

// A payload with its own drawer gets the 40 x 40 box centred on the pointer, (80, 280) for (100,
// 300), instead of the placeholder. It is not called while the item is only pressed.
TEST_F(DragFixture, ThePayloadDrawsItsOwnIconInTheBoxUnderThePointer) {
    Rect box;
    grid->payloadFor = [&box](const std::string& id) -> std::optional<DragDrop::Payload> {
        return DragDrop::Payload{"inventory_item", id, [&box](Painter&, const Theme&, const Rect& r) { box = r; }};
    };
    root.handleEvent(downEvent(10, 10));
    drawnQuads(root);
    EXPECT_EQ(box, Rect{});  // pressed, not yet dragging: nothing drawn
    root.handleEvent(motionEvent(100, 300));
    const auto quads = drawnQuads(root);
    EXPECT_EQ(box, (Rect{80, 280, 40, 40}));
    EXPECT_NE(quads.back().colour, root.theme.buttonHoverColor);
}

// onDrop may start a new hold. That hold survives the release that triggered it and carries the
// new "split" payload.
TEST_F(DragFixture, ADropTargetMayStartTheNextDrag) {
    drag->targets[0].onDrop = [this](const DragDrop::Payload& p, float x, float y) {
        drops.push_back(p.id);
        drag->begin(x, y, DragDrop::Payload{"split", p.id, {}});
    };
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(motionEvent(220, 20));
    root.handleEvent(upEvent(220, 20));
    EXPECT_EQ(drops, (std::vector<std::string>{"sword"}));
    ASSERT_TRUE(drag->holding());
    EXPECT_EQ(drag->heldPayload()->kind, "split");
}

// A second begin replaces the payload and needs fresh motion before dragging. After cancel, move
// and drop do nothing and drop reports false.
TEST(DragDrop, ASecondBeginReplacesThePayloadAndWaitsForMotionAgain) {
    DragDrop drag;
    drag.begin(0, 0, {"a", "1", {}});
    drag.move(10, 0);
    EXPECT_TRUE(drag.isDragging());
    drag.begin(10, 0, {"b", "2", {}});
    EXPECT_FALSE(drag.isDragging());
    EXPECT_EQ(drag.heldPayload()->kind, "b");
    drag.cancel();
    drag.move(50, 50);  // nothing held: moves change nothing
    EXPECT_FALSE(drag.isDragging());
    EXPECT_FALSE(drag.drop(50, 50));
}

}  // namespace
