/*
 * Tests the inventory panel, whose grid runs in list mode when no item has a slot index and in
 * fixed-slot mode otherwise. Overrides map an item id to a replacement index or to none. The
 * fixture refreshes with an item list, an optional cooldown function and the overrides, then lays
 * out; press clicks slot centres taken from the grid as it is currently scrolled. The tests cover
 * slot layout and counts, which positions accept drops, count and cooldown marks, the action
 * buttons for the selected item, and resizing by whole rows through the bottom handle.
 */
#include "app/panels/InventoryPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ItemPanelFixture.h"
#include "game/combat/ConsumableCooldowns.h"
#include "ui/Button.h"
#include "ui/ResizeHandle.h"
#include "ui/SlotGrid.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;
using Overrides = std::map<std::string, std::optional<int>>;

class InventoryPanelTest : public ItemPanelTest {
protected:
    void SetUp() override {
        ItemPanelTest::SetUp();
        panel = root.rootWidget.add<InventoryPanel>();
        panel->visible = true;
        root.layout();
    }

    void refresh(const std::vector<game::InventoryItem>& items, const Overrides& overrides = {},
                 std::function<int(game::ConsumableKind)> cooldown = {}) {
        // An empty cooldown function is passed through unchanged; the cooldown test shows that
        // this dims nothing.
        panel->refresh(items, *art, cooldown, overrides);
        root.layout();
    }

    // The grid's slot ids in order, "" for an empty slot.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& s : panel->grid->slots) out.push_back(s.id);
        return out;
    }

    // The centre of slot i of the grid as it is scrolled.
    std::pair<int, int> centre(int i) const {
        const ui::Rect r = panel->grid->slotRect(i);
        return {static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)};
    }

    void press(int slot, Uint8 clicks = 1) {
        const auto [x, y] = centre(slot);
        root.handleEvent(downEvent(x, y, SDL_BUTTON_LEFT, clicks));
        root.handleEvent(upEvent(x, y));
    }

    InventoryPanel* panel = nullptr;
};

TEST_F(InventoryPanelTest, SlotAndListModes) {
    const std::vector<std::string> twenty(20, "");
    auto with = [](std::vector<std::string> v, std::size_t size, std::map<std::size_t, std::string> at,
                   std::vector<std::string> appended = {}) {
        // Builds the expected ids: size empty slots, then the given ids at their indexes, then the
        // appended ids after the fixed slots. The first argument is always replaced by the assign.
        v.assign(size, "");
        for (auto& [i, id] : at) v[i] = id;
        v.insert(v.end(), appended.begin(), appended.end());
        return v;
    };
    // Traced from the cases, the fixed slot count uses five slots per row and at least four rows.
    // Otherwise it is one spare row past the row of the highest index, so 19 gives 25 and 22 gives
    // 30; 199 would give 205 but stops at 200. An item is appended after the fixed slots when it
    // has no index, when it is the second item on a taken index, when its override has no value,
    // or when its override of 250 is past the cap.
    struct Case {
        const char* what;
        std::vector<game::InventoryItem> items;
        Overrides overrides;
        std::vector<std::string> slots;
        int fixed;
    } cases[] = {
        {"no slot index: list order", {item("a"), item("b"), item("c")}, {}, {"a", "b", "c"}, 0},
        {"overrides alone keep list mode", {item("a"), item("b")}, {{"a", 3}}, {"a", "b"}, 0},
        {"indexes 0 and 7 with 4 rows: 20 slots", {item("a", 0), item("b", 7)}, {}, with({}, 20, {{0, "a"}, {7, "b"}}), 20},
        {"index 22 gives a spare row: 30 slots", {item("a", 22)}, {}, with({}, 30, {{22, "a"}}), 30},
        {"index 19 needs a fifth row", {item("a", 19)}, {}, with({}, 25, {{19, "a"}}), 25},
        {"an item without an index goes after the fixed slots", {item("x"), item("a", 2)}, {}, with({}, 20, {{2, "a"}}, {"x"}), 20},
        {"the later of two on one index goes after", {item("a", 4), item("b", 4)}, {}, with({}, 20, {{4, "a"}}, {"b"}), 20},
        {"an override moves an item", {item("a", 1), item("b", 2)}, {{"a", 9}}, with({}, 20, {{9, "a"}, {2, "b"}}), 20},
        {"an override without a value hides the own index", {item("a", 1), item("b", 2)}, {{"a", std::nullopt}},
         with({}, 20, {{2, "b"}}, {"a"}), 20},
        {"an override of 250 goes after the fixed slots", {item("a", 1)}, {{"a", 250}}, with({}, 200, {}, {"a"}), 200},
        {"the slot count stops at 200", {item("a", 199), item("b", 3)}, {}, with({}, 200, {{199, "a"}, {3, "b"}}), 200},
    };
    for (const Case& c : cases) {
        refresh(c.items, c.overrides);
        EXPECT_EQ(ids(), c.slots) << c.what;
        // fixedSlotCount is 0 in list mode.
        EXPECT_EQ(panel->fixedSlotCount(), c.fixed) << c.what;
    }
}

TEST_F(InventoryPanelTest, DropPositionsStopAtTheFixedSlots) {
    const std::vector<game::InventoryItem> listed{item("a"), item("b")};
    refresh(listed);
    auto [x, y] = centre(0);
    // In list mode, slotAt returns no position even over a filled slot.
    EXPECT_FALSE(panel->slotAt(x, y)) << "list mode has no drop positions";

    const std::vector<game::InventoryItem> placed{item("a", 3), item("b")};
    refresh(placed);
    std::tie(x, y) = centre(3);
    EXPECT_EQ(panel->slotAt(x, y), 3);
    std::tie(x, y) = centre(19);
    EXPECT_EQ(panel->slotAt(x, y), 19) << "an empty fixed slot is a drop position";
    // Scrolling down brings slot 20, b's appended slot, into view. The grid's slotAt hits it, but
    // the panel's slotAt refuses any slot past the fixed ones.
    panel->onWheel(-10);  // down to the appended slot
    std::tie(x, y) = centre(20);
    EXPECT_EQ(panel->grid->slotAt(x, y), 20);
    EXPECT_FALSE(panel->slotAt(x, y)) << "an appended slot is drawn but is no drop position";
}

TEST_F(InventoryPanelTest, CountsAndCooldownsMarkTheSlots) {
    game::ItemDef potion = def("Potion", "consumable", "", true);
    potion.consumable_type = "potion";
    game::ItemDef bread = def("Bread", "consumable", "", true);
    // The ore with a count of 12 shows "12", while the one with a count of one shows no count.
    const std::vector<game::InventoryItem> items{item("one", std::nullopt, def("Ore")), item("twelve", std::nullopt, def("Ore"), 12),
                                                 item("potion", std::nullopt, potion, 2), item("bread", std::nullopt, bread)};
    // The cooldown function gives 3 for potions and 0 otherwise. The potion slot is dimmed and
    // shows the remaining 3 as its label; bread does not map to Potion, so it gets 0 and stays
    // undimmed.
    refresh(items, {}, [](game::ConsumableKind kind) { return kind == game::ConsumableKind::Potion ? 3 : 0; });
    const auto& s = panel->grid->slots;
    EXPECT_EQ(s[0].countText, "");
    EXPECT_EQ(s[1].countText, "12");
    EXPECT_TRUE(s[2].dimmed);
    EXPECT_EQ(s[2].label, "3");
    EXPECT_FALSE(s[3].dimmed) << "food has no cooldown left";
    EXPECT_EQ(s[3].label, "");

    refresh(items);
    EXPECT_FALSE(panel->grid->slots[2].dimmed) << "no cooldown function dims nothing";
    EXPECT_EQ(panel->grid->slots[2].texture, 0) << "icons not loaded leave the slot untextured";
}

TEST_F(InventoryPanelTest, ActionButtonsFollowTheSelectedItem) {
    game::ItemDef potionWithSlot = def("Tonic", "consumable", "head");
    game::ItemDef sword = def("Sword", "equipment", "main_hand");
    game::ItemDef stackedSlot = def("Arrows", "ammo", "off_hand", true);
    game::ItemDef scroll = def("Scroll", "knowledge");
    game::ItemDef deed = def("Deed", "mount_deed");
    game::ItemDef anvil = def("Anvil", "anvil");
    game::ItemDef ore = def("Ore", "ore");
    const std::vector<game::InventoryItem> items{item("tonic", 0, potionWithSlot), item("sword", 1, sword),
                                                 item("arrows", 2, stackedSlot), item("scroll", 3, scroll),
                                                 item("deed", 4, deed),           item("anvil", 5, anvil),
                                                 item("ore", 6, ore)};
    std::vector<std::string> calls;
    panel->onEquip = [&](const std::string& id) { calls.push_back("equip " + id); };
    panel->onDrop = [&](const std::string& id) { calls.push_back("drop " + id); };
    panel->onUseConsumable = [&](const std::string& id) { calls.push_back("use " + id); };
    panel->onStudy = [&](const game::InventoryItem& i) { calls.push_back("study " + i.id); };
    panel->onSummonMount = [&](const std::string& id) { calls.push_back("summon " + id); };
    panel->onPlace = [&](const std::string& type) { calls.push_back("place " + type); };
    refresh(items);

    // Traced from the cases: Equip shows for any item with an equipment slot unless its def has
    // the fourth argument set. The third button reads Use for consumables, Study for knowledge and
    // Summon for mount deeds, and shows as Place only for the anvil. A double click uses
    // consumables and equips equipment.
    struct Case {
        int slot;
        bool equip;
        const char* third;
        bool thirdShown;
        const char* thirdCall;       // what the third button calls
        const char* activationCall;  // what a double click calls, "" for nothing
    } cases[] = {
        {0, true, "Use", true, "use tonic", "use tonic"},
        {1, true, "Place", false, "place equipment", "equip sword"},
        {2, false, "Place", false, "place ammo", ""},
        {3, false, "Study", true, "study scroll", ""},
        {4, false, "Summon", true, "summon deed", ""},
        {5, false, "Place", true, "place anvil", ""},
        {6, false, "Place", false, "place ore", ""},
    };
    for (const Case& c : cases) {
        press(c.slot);
        EXPECT_EQ(panel->equipButton->visible, c.equip) << c.slot;
        EXPECT_TRUE(panel->dropButton->visible) << c.slot;
        EXPECT_EQ(panel->placeButton->label, c.third) << c.slot;
        EXPECT_EQ(panel->placeButton->visible, c.thirdShown) << c.slot;
        calls.clear();
        // The handlers are called directly, bypassing visibility. The hidden third button still
        // calls place with the item's type.
        panel->placeButton->onClick();
        panel->equipButton->onClick();
        panel->dropButton->onClick();
        std::vector<std::string> expected{c.thirdCall};
        if (c.equip) expected.push_back(std::string("equip ") + items[c.slot].id);
        expected.push_back("drop " + items[c.slot].id);
        EXPECT_EQ(calls, expected) << c.slot;
        calls.clear();
        press(c.slot, 2);
        EXPECT_EQ(calls, std::string(c.activationCall).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.activationCall})
            << c.slot;
    }

    // Slot 10 is empty. Selecting it clears the selection, hides every button, and leaves every
    // handler doing nothing.
    press(10);  // an empty slot
    EXPECT_EQ(panel->grid->selectedId, "");
    EXPECT_FALSE(panel->equipButton->visible);
    EXPECT_FALSE(panel->dropButton->visible);
    EXPECT_EQ(panel->placeButton->label, "Place");
    EXPECT_FALSE(panel->placeButton->visible);
    calls.clear();
    panel->dropButton->onClick();
    panel->placeButton->onClick();
    EXPECT_TRUE(calls.empty());

    // Select the sword, then refresh without it, so the equip handler has no item left to act on.
    press(1);
    const std::vector<game::InventoryItem> without{item("tonic", 0, potionWithSlot)};
    refresh(without);
    calls.clear();
    panel->equipButton->onClick();
    EXPECT_TRUE(calls.empty()) << "an item gone from the list is not acted on";
}

TEST_F(InventoryPanelTest, DraggingTheBottomEdgeResizesByRows) {
    std::vector<int> saved;
    panel->setOnRowsChanged([&](int rows) { saved.push_back(rows); });
    const std::vector<game::InventoryItem> items{item("a", 0)};
    refresh(items);
    // Four rows show by default, and a 50 px drag adds one row.
    ASSERT_EQ(panel->shownRows(), 4);
    const ui::Rect edge = panel->resizeHandle->rect;
    const int x = static_cast<int>(edge.x + edge.w / 2), y = static_cast<int>(edge.y + edge.h / 2);
    root.handleEvent(downEvent(x, y));
    root.handleEvent(motionEvent(x, y + 50));
    root.layout();
    EXPECT_EQ(panel->shownRows(), 5);
    // 344 px is the panel height for five rows.
    EXPECT_EQ(panel->offset.h, 344);
    root.handleEvent(upEvent(x, y + 50));
    // The release reports the new row count once.
    EXPECT_EQ(saved, std::vector<int>{5});

    root.layout();
    const ui::Rect moved = panel->resizeHandle->rect;
    const int y2 = static_cast<int>(moved.y + moved.h / 2);
    root.handleEvent(downEvent(x, y2));
    // A 10 px drag is too short for a whole row, so the count stays at 5 and nothing is saved.
    root.handleEvent(motionEvent(x, y2 + 10));
    root.handleEvent(upEvent(x, y2 + 10));
    EXPECT_EQ(saved, std::vector<int>{5}) << "a release with the same count saves nothing";
}

}  // namespace
}  // namespace talmire::app
