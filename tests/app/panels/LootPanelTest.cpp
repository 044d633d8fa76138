/*
 * Checks LootPanel against a game::LootState. Visibility follows whether loot is shown, the title
 * and rows are built when the loot changes, and a click on a row passes that row's item id to
 * onTake.
 */
#include "app/panels/LootPanel.h"

#include <gtest/gtest.h>

#include "game/items/LootState.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Builds a loot item with only id, name and quantity; rows show the name followed by "x" and the
// quantity.
game::InventoryItem lootItem(std::string id, std::string name, long long quantity) {
    game::InventoryItem i;
    i.id = std::move(id);
    i.item.name = std::move(name);
    i.quantity = quantity;
    return i;
}

TEST(LootPanel, FollowsTheModelAndTakesTheClickedRow) {
    ui::UiRoot root{ui::Theme{}};
    root.setSize(1280, 720);
    auto* panel = root.rootWidget.add<LootPanel>();
    std::vector<std::string> taken;
    panel->onTake = [&](const std::string& id) { taken.push_back(id); };
    game::LootState loot;

    panel->refresh(loot);
    EXPECT_FALSE(panel->visible);

    loot.show({"npc-9", "Old Wolf", {}});
    panel->refresh(loot);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->title->text, "Loot - Old Wolf");
    EXPECT_TRUE(panel->emptyLabel->visible);
    EXPECT_TRUE(panel->list->items.empty());

    loot.show({"npc-9", "Old Wolf", {lootItem("l1", "Wolf Pelt", 2), lootItem("l2", "Copper Ore", 1)}});
    panel->refresh(loot);
    EXPECT_EQ(panel->list->items, (std::vector<std::string>{"Wolf Pelt x2", "Copper Ore x1"}));
    EXPECT_FALSE(panel->emptyLabel->visible);

    // Between changes only the visibility follows the model: the rows stay as built.
    panel->list->items = {"scribbled"};
    panel->refresh(loot);
    EXPECT_EQ(panel->list->items, std::vector<std::string>{"scribbled"});
    panel->refresh(loot);
    // Shows the loot again so the clicks below run against freshly shown rows.
    loot.show({"npc-9", "Old Wolf", {lootItem("l1", "Wolf Pelt", 2), lootItem("l2", "Copper Ore", 1)}});
    panel->refresh(loot);

    root.layout();
    const ui::Rect list = panel->list->rect;
    const int x = static_cast<int>(list.x + 20);
    // Rows are 28 pixels high, so y + 38 lands in row 1 (Copper Ore, id l2), while the click below
    // the rows takes nothing.
    root.handleEvent(downEvent(x, static_cast<int>(list.y + 28 + 10)));
    root.handleEvent(upEvent(x, static_cast<int>(list.y + 28 + 10)));
    root.handleEvent(downEvent(x, static_cast<int>(list.y + 3 * 28 + 10)));  // below the rows
    root.handleEvent(upEvent(x, static_cast<int>(list.y + 3 * 28 + 10)));
    EXPECT_EQ(taken, std::vector<std::string>{"l2"});

    // Closing the loot hides the panel again.
    loot.close();
    panel->refresh(loot);
    EXPECT_FALSE(panel->visible);
}

}  // namespace
}  // namespace talmire::app
