#include "app/panels/AbilitiesPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/panels/AbilityList.h"
#include "app/panels/AbilitySlotRow.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;
using Bar = std::array<std::string, 5>;

// The panel under a root of its own, fed from a World whose ability results are applied the way
// the game session applies them. Every save the panel asks for is recorded; whether it "went
// out" is up to the test.
class AbilitiesPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<AbilitiesPanel>();
        panel->visible = true;
        panel->setOnSaveBar([this](const Bar& bar) {
            saves.push_back(bar);
            return sent;
        });
        root.layout();
    }

    void know(const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            game::AbilityDef def;
            def.id = id;
            def.name = id + "-name";
            world.abilities[id] = def;
            world.knowledge.push_back(id);
        }
    }

    void refresh() {
        panel->refresh(world, nullptr);
        root.layout();
    }

    static nlohmann::json slotsJson(const Bar& bar) {
        nlohmann::json slots = nlohmann::json::array();
        for (std::size_t i = 0; i < bar.size(); ++i)
            if (!bar[i].empty()) slots.push_back({{"slot", i + 1}, {"ability_id", bar[i]}});
        return slots;
    }
    void saved(const Bar& bar) {
        ASSERT_TRUE(world.dispatch("resultSaveAbilityBar", {{"success", true}, {"ability_slots", slotsJson(bar)}}));
    }
    void saveFailed() {
        ASSERT_TRUE(world.dispatch("resultSaveAbilityBar", {{"success", false}, {"error", "Not allowed"}}));
    }
    // What the character's world state does when it brings the bar.
    void barFromWorldState(const Bar& bar) {
        world.abilityBar = bar;
        ++world.abilityBarLoadCount;
    }

    void clickRow(int shownRow) {
        const ui::Rect r = panel->list->rect;
        const int x = static_cast<int>(r.x + 60), y = static_cast<int>(r.y + 18 + 36 * shownRow);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }
    void clickSlot(int slot) {
        const ui::Rect r = panel->slotRow->rect;
        const int x = static_cast<int>(r.x + 22 + 50 * (slot - 1)), y = static_cast<int>(r.y + 22);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }

    testsupport::FakeClock clock;
    game::World world{&clock};
    ui::UiRoot root{ui::Theme{}};
    AbilitiesPanel* panel = nullptr;
    std::vector<Bar> saves;
    bool sent = true;
};

TEST_F(AbilitiesPanelTest, WorkingBarFollowsSavesResultsFailuresAndResets) {
    know({"a", "b", "c", "d"});
    world.abilityBar = {"a", "", "", "", ""};
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "", "", "", ""}));

    // Two quick edits send two saves of the whole bar.
    clickRow(1);
    clickRow(2);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0], (Bar{"a", "b", "", "", ""}));
    EXPECT_EQ(saves[1], (Bar{"a", "b", "c", "", ""}));
    EXPECT_EQ(panel->pendingSaves(), 2);
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "b", "c", "", ""})) << "no answer yet: the edits stay";

    // The first answer does not undo the second edit; the second one brings the server's bar.
    saved({"a", "b", "", "", ""});
    refresh();
    EXPECT_EQ(panel->pendingSaves(), 1);
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "b", "c", "", ""}));
    saved({"a", "b", "c", "", ""});
    refresh();
    EXPECT_EQ(panel->pendingSaves(), 0);
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "b", "c", "", ""}));

    // A failure puts back the bar the server last confirmed, even with another save under way.
    clickSlot(1);
    clickRow(3);
    EXPECT_EQ(panel->workingBar(), (Bar{"d", "b", "c", "", ""}));
    saveFailed();
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "b", "c", "", ""}));
    EXPECT_EQ(panel->pendingSaves(), 1);

    // A bar from the world state wins over everything and forgets the pending saves.
    clickSlot(2);
    barFromWorldState({"", "", "", "", "d"});
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"", "", "", "", "d"}));
    EXPECT_EQ(panel->pendingSaves(), 0);

    // A save that did not go out counts nothing; the edit stays until the server says otherwise.
    sent = false;
    clickRow(0);
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "", "", "", "d"}));
    EXPECT_EQ(panel->pendingSaves(), 0);
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "", "", "", "d"}));
    saved({"", "", "", "", "d"});
    refresh();
    EXPECT_EQ(panel->workingBar(), (Bar{"", "", "", "", "d"})) << "a result with nothing pending takes the bar";
}

TEST_F(AbilitiesPanelTest, ClicksThatChangeNothing) {
    know({"a", "b", "c", "d", "e"});
    world.knowledge.push_back("lost");  // known, but without a definition
    world.abilityBar = {"a", "ghost", "", "", ""};
    refresh();
    ASSERT_EQ(panel->list->entries().size(), 5u) << "abilities without a definition are left out";
    EXPECT_EQ(panel->slotRow->views[0].abilityId, "a");
    EXPECT_EQ(panel->slotRow->views[1].abilityId, "") << "an id without a definition shows empty";

    clickRow(0);   // already on the bar
    clickSlot(2);  // shown empty, although the bar holds an id
    clickSlot(3);  // empty
    clickRow(5);   // the space below the last entry
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "ghost", "", "", ""}));

    // The unknown id keeps its slot; the free ones fill up, then nothing more goes in.
    clickRow(1);
    clickRow(2);
    clickRow(3);
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(panel->workingBar(), (Bar{"a", "ghost", "b", "c", "d"}));
    clickRow(4);
    EXPECT_EQ(saves.size(), 3u) << "a full bar takes nothing";
}

TEST_F(AbilitiesPanelTest, ListNamesOnBarMarksAndTheEmptyLabel) {
    refresh();
    EXPECT_TRUE(panel->emptyLabel->visible);
    EXPECT_TRUE(panel->list->entries().empty());

    know({"a", "b"});
    world.abilities["b"].title = "Bolt";
    barFromWorldState({"", "", "b", "", ""});
    panel->visible = false;
    refresh();
    EXPECT_TRUE(panel->list->entries().empty()) << "a hidden panel does not rebuild";
    panel->visible = true;
    refresh();
    EXPECT_FALSE(panel->emptyLabel->visible);
    const auto& entries = panel->list->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].abilityId, "a");
    EXPECT_EQ(entries[0].displayName, "a-name") << "no title: the name";
    EXPECT_FALSE(entries[0].onBar);
    EXPECT_EQ(entries[1].displayName, "Bolt");
    EXPECT_TRUE(entries[1].onBar);
    EXPECT_EQ(panel->slotRow->views[2].abilityId, "b");
    EXPECT_EQ(panel->slotRow->views[2].icon, 0) << "no art: no icon";
}

TEST_F(AbilitiesPanelTest, ScrollingHitTestAndRowResizing) {
    know({"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    std::vector<int> reported;
    panel->setOnRowsChanged([&](int rows) { reported.push_back(rows); });
    refresh();
    ASSERT_EQ(panel->shownRows(), 6);
    EXPECT_EQ(panel->offset.h, 320);
    const ui::Rect list = panel->list->rect;
    EXPECT_EQ(list.h, 216);

    // Left and top edges belong to the list, right and bottom ones do not.
    struct Point {
        float x, y;
        int row;
    } points[] = {
        {list.x, list.y, 0},           {list.x + list.w - 1, list.y + 35.9f, 0}, {list.x, list.y + 36, 1},
        {list.x, list.y + 215, 5},     {list.x, list.y + 216, -1},                {list.x + list.w, list.y, -1},
        {list.x - 1, list.y + 10, -1}, {list.x + 10, list.y - 1, -1},
    };
    for (const Point& p : points) EXPECT_EQ(panel->list->rowAt(p.x, p.y), p.row) << p.x << "," << p.y;

    // The wheel scrolls 0 to 4 and no further; the scroll bar follows at the next refresh.
    const int cx = static_cast<int>(list.x + 50), cy = static_cast<int>(list.y + 50);
    for (int i = 0; i < 6; ++i) root.handleEvent(wheelEvent(cx, cy, -1));
    EXPECT_EQ(panel->list->scrollOffset(), 4);
    EXPECT_EQ(panel->list->rowAt(list.x, list.y), 4);
    EXPECT_EQ(panel->list->rowAt(list.x, list.y + 215), 9);
    root.handleEvent(wheelEvent(cx, cy, 1));
    EXPECT_EQ(panel->list->scrollOffset(), 3);
    refresh();
    EXPECT_EQ(panel->scrollBar->state.total, 10);
    EXPECT_EQ(panel->scrollBar->state.visible, 6);
    EXPECT_EQ(panel->scrollBar->state.offset, 3);
    // The scroll bar moves the list.
    panel->scrollBar->setOffset(1);
    EXPECT_EQ(panel->list->scrollOffset(), 1);

    // Dragging the handle down a row shows seven and reports them on release.
    auto drag = [&](float dy) {
        const ui::Rect h = panel->resizeHandle->rect;
        const int x = static_cast<int>(h.x + h.w / 2), y = static_cast<int>(h.y + h.h / 2);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(motionEvent(x, static_cast<int>(y + dy)));
        root.handleEvent(upEvent(x, static_cast<int>(y + dy)));
        root.layout();
    };
    drag(36);
    EXPECT_EQ(panel->shownRows(), 7);
    EXPECT_EQ(panel->offset.h, 356);
    EXPECT_EQ(panel->list->offset.h, 252);
    EXPECT_EQ(panel->scrollBar->offset.h, 252);
    EXPECT_EQ(reported, std::vector<int>{7});
    drag(0);
    EXPECT_EQ(reported, std::vector<int>{7}) << "a drag that ends where it began reports nothing";

    // The height available limits the rows, never below three; the preference comes back.
    panel->scrollBar->setOffset(3);
    panel->fitToHeight(300);
    EXPECT_EQ(panel->shownRows(), 5);
    EXPECT_EQ(panel->list->scrollOffset(), 3);
    panel->fitToHeight(10);
    EXPECT_EQ(panel->shownRows(), 3);
    EXPECT_EQ(panel->offset.h, 212);
    panel->fitToHeight(2000);
    EXPECT_EQ(panel->shownRows(), 7);
    EXPECT_EQ(panel->list->scrollOffset(), 3) << "seven rows of ten scroll to 3 at most";
    panel->setRows(2);
    EXPECT_EQ(panel->shownRows(), 3);
}

}  // namespace
}  // namespace talmire::app
