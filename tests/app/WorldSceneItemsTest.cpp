/*
 * Tests the item windows of the world scene against the development server. Each test enters the
 * world, opens panels with their hotkeys at fixed offsets, and drives the mouse through the
 * fixture's input helpers. It then steps frames until the server has received the expected
 * request, compares its JSON payload, and checks how slots, tooltips, prompts and labels follow
 * the server's answer. The `scene` and `w` members are set only by `enter()`, so every test calls
 * it before any other helper. Some tests also save drawn frames as pictures and check pixel
 * colours in them.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "WorldSceneFixture.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/MerchantActionButton.h"
#include "app/hud/NoticeBanner.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/session/GameSession.h"
#include "core/Files.h"
#include "game/hud/FloatingTexts.h"
#include "game/world/Interaction.h"
#include "game/items/LootState.h"
#include "game/items/MerchantModel.h"
#include "ui/Button.h"
#include "ui/DragDrop.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollList.h"
#include "ui/SlotGrid.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The item panels of a world scene against the development server's sample bag: copper ore in
// slot 0, potions in 1, bread in 2, an iron sword in 3, a leather cap in 4, a scroll in 6, a ring
// in 7 and gold in 9; a rusty dagger in the main hand; a merchant and a wolf corpse nearby.
class WorldSceneItemsTest : public WorldSceneTest {
protected:
    // Sets `scene` and `w`, which every other helper reads, then waits for the bag to arrive from
    // the server.
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        // The sample bag fills slots 0, 1, 2, 3, 4, 6, 7 and 9, which is eight entries; before
        // they arrive, every grid would read as empty and slot-id checks would fail.
        ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.inventory.items().size() >= 8; }));
    }

    // Opens a toggled panel with its hotkey and puts it at a place of its own on the right.
    void openAt(SDL_Keycode hotkey, ui::Panel* panel, float x, float y) {
        // `pressKey` toggles the panel, so the assertion checks that the key opened it rather than
        // closed it.
        pressKey(hotkey);
        ASSERT_TRUE(panel->visible);
        // The offset only takes effect when `layout()` runs, so it is called at once; `slotRect`
        // and widget rects then report the panel's new place before the next mouse event.
        panel->offset.x = x;
        panel->offset.y = y;
        scene->uiRoot().layout();
        frames(1);
    }

    ui::Rect slotRect(ui::SlotGrid* grid, int i) const { return grid->slotRect(i); }
    // The centre of a rect, e.g. x 100 and w 40 give 120; `cy` does the same vertically.
    static float cx(const ui::Rect& r) { return r.x + r.w / 2; }
    static float cy(const ui::Rect& r) { return r.y + r.h / 2; }

    // A linear search over `equipmentSlotKeys` that returns the slot's grid index, or -1 for a key
    // not in the list.
    int equipmentIndex(std::string_view key) const {
        for (std::size_t i = 0; i < equipmentSlotKeys.size(); ++i)
            if (equipmentSlotKeys[i] == key) return static_cast<int>(i);
        return -1;
    }

    // A press on one rect, motion in steps, a release on the other.
    void drag(const ui::Rect& from, const ui::Rect& to) {
        // The pointer first moves onto the source, so the press lands on a hovered slot.
        mouseMove(cx(from), cy(from));
        mouseDown(cx(from), cy(from));
        // Four moves, each i/4 of the way; going from x 100 to x 200 gives 125, 150, 175 and 200,
        // so the last move already sits on the target before the release.
        for (int i = 1; i <= 4; ++i) {
            mouseMove(cx(from) + (cx(to) - cx(from)) * i / 4, cy(from) + (cy(to) - cy(from)) * i / 4);
        }
        mouseUp(cx(to), cy(to));
    }

    std::string slotId(ui::SlotGrid* grid, int i) const {
        return i < static_cast<int>(grid->slots.size()) ? grid->slots[i].id : "<none>";
    }

    // The last payload the server received under that name, as its JSON text.
    WorldScene* scene = nullptr;
    // Filled by `enter()` with the scene's panels and HUD widgets.
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneItemsTest, DraggedItemShowsInItsNewSlotUntilTheServerAnswers) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -200, 240);
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 0) == "inv-1"; }));
    // The server now receives moves without answering them, which leaves the client showing its
    // own unconfirmed state.
    control("POST", "config", {{"silent", {"requestMoveInventoryItem"}}});

    // From the ore in slot 0 to slot 12, which is empty in the sample bag.
    drag(slotRect(grid, 0), slotRect(grid, 12));
    ASSERT_TRUE(stepUntilReceived("requestMoveInventoryItem"));
    // The keys come out in alphabetical order, the order in which a default `nlohmann::json`
    // object keeps them.
    EXPECT_EQ(lastPayload("requestMoveInventoryItem"), R"({"inventory_item_id":"inv-1","to_slot":12})");
    frames(1);
    // Before any answer, the item already shows in slot 12 and slot 0 reads as empty.
    EXPECT_EQ(slotId(grid, 12), "inv-1");
    EXPECT_EQ(slotId(grid, 0), "");
    ASSERT_TRUE(scene->pendingMove());

    // One move at a time: a second drag while the first is pending offers no target.
    drag(slotRect(grid, 1), slotRect(grid, 13));
    // A few frames give a second request the time to be sent; the count must stay at one.
    frames(3);
    EXPECT_EQ(receivedNamed("requestMoveInventoryItem").size(), 1u);
    EXPECT_EQ(slotId(grid, 1), "inv-2");

    // Unanswered, the move is forgotten after three seconds and the item shows in its own slot.
    ASSERT_TRUE(stepUntil([&] { return !scene->pendingMove(); }));
    frames(1);
    EXPECT_EQ(slotId(grid, 0), "inv-1");

    // An empty silent list makes the server answer moves again.
    control("POST", "config", {{"silent", nlohmann::json::array()}});
    // Slot 1 holds the potions (`inv-2`), so the answered move swaps the two stacks.
    drag(slotRect(grid, 0), slotRect(grid, 1));
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 1) == "inv-1" && slotId(grid, 0) == "inv-2"; }))
        << "the server's answer swaps the two";
}

TEST_F(WorldSceneItemsTest, DropOntoAnEquipmentSlotEquipsAndDoubleClicksUseOrEquip) {
    enter();
    // The two panels get separate places so that both grids are visible and can be dragged
    // between.
    openAt(SDLK_i, w.inventoryPanel, -340, 240);
    openAt(SDLK_c, w.equipmentPanel, -8, 240);
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ui::SlotGrid* worn = w.equipmentPanel->grid;
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 4) == "inv-5"; }));
    // An empty equipment slot shows its name as a label; the label is cleared once an item fills
    // the slot.
    ASSERT_EQ(worn->slots.at(0).label, "Head");

    drag(slotRect(grid, 4), slotRect(worn, equipmentIndex("head")));
    ASSERT_TRUE(stepUntilReceived("requestEquipItem"));
    // The first equip attempt never forces a replacement.
    EXPECT_EQ(lastPayload("requestEquipItem"), R"({"force":false,"inventory_item_id":"inv-5"})");
    ASSERT_TRUE(stepUntil([&] { return worn->slots.at(0).label.empty() && slotId(grid, 4).empty(); }))
        << "the cap moves from the bag to the head";

    // A click count of 2 is a double click; the potions are a consumable, so they are used rather
    // than equipped.
    mouseClick(cx(slotRect(grid, 1)), cy(slotRect(grid, 1)), SDL_BUTTON_LEFT, 2);
    ASSERT_TRUE(stepUntilReceived("requestUseConsumable"));
    EXPECT_EQ(lastPayload("requestUseConsumable"), R"({"inventory_item_id":"inv-2"})");
    // The iron sword in slot 3 is equipment, so a double click sends the second equip request.
    mouseClick(cx(slotRect(grid, 3)), cy(slotRect(grid, 3)), SDL_BUTTON_LEFT, 2);
    ASSERT_TRUE(stepUntilReceived("requestEquipItem", 2));
    EXPECT_EQ(lastPayload("requestEquipItem"), R"({"force":false,"inventory_item_id":"inv-4"})");
    // The main hand holds the dagger: the server asks first, and confirming replaces it.
    ConfirmPrompt& prompt = *w.confirmPrompt;
    ASSERT_TRUE(stepUntil([&] { return prompt.visible; }));
    // The prompt keeps the id of the item it asks about, so that confirming re-sends for that
    // item.
    EXPECT_EQ(prompt.subjectId, "inv-4");
    mouseClick(cx(prompt.confirmButton->rect), cy(prompt.confirmButton->rect));
    ASSERT_TRUE(stepUntilReceived("requestEquipItem", 3));
    // Confirming repeats the request with `force` set to true, and the prompt closes.
    EXPECT_EQ(lastPayload("requestEquipItem"), R"({"force":true,"inventory_item_id":"inv-4"})");
    EXPECT_FALSE(prompt.visible);

    // A double click on a worn slot takes the item off.
    mouseClick(cx(slotRect(worn, 0)), cy(slotRect(worn, 0)), SDL_BUTTON_LEFT, 2);
    ASSERT_TRUE(stepUntilReceived("requestUnequipItem"));
    EXPECT_EQ(lastPayload("requestUnequipItem"), R"({"slot_name":"head"})");
    // The label "Head" comes back once the server's answer empties the slot.
    ASSERT_TRUE(stepUntil([&] { return worn->slots.at(0).label == "Head"; }));

    // The switch asks for the opposite of what the character shows.
    const ui::Rect helm = w.equipmentPanel->hideHelmButton->rect;
    // The character starts with the helm shown, so the switch asks for `hide` true.
    mouseClick(cx(helm), cy(helm));
    ASSERT_TRUE(stepUntilReceived("requestSetHideHelm"));
    EXPECT_EQ(lastPayload("requestSetHideHelm"), R"({"hide":true})");
}

TEST_F(WorldSceneItemsTest, TooltipsShowItemsAndSlotsButNotWhileDragging) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -340, 240);
    openAt(SDLK_c, w.equipmentPanel, -8, 240);
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ui::SlotGrid* worn = w.equipmentPanel->grid;
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 1) == "inv-2"; }));

    // A point to hover and the tooltip lines expected there; an equipment slot's first line is the
    // slot's name, then "Empty" or the worn item.
    struct Case {
        ui::Rect at;
        std::vector<std::string> lines;
    } cases[] = {
        {slotRect(grid, 1), {"Health Potion", "Consumable", "Restores 50 HP"}},
        {slotRect(grid, 3), {"Iron Sword", "Equipment, Main hand", "Strength +2", "Weapon power +6"}},
        {slotRect(worn, equipmentIndex("chest")), {"Chest", "Empty"}},
        {slotRect(worn, equipmentIndex("main_hand")), {"Main hand", "Rusty Dagger", "Equipment, Main hand"}},
    };
    // Each hover is followed by one frame, so the tooltip can follow the pointer before it is
    // read.
    for (const Case& c : cases) {
        mouseMove(cx(c.at), cy(c.at));
        frames(1);
        EXPECT_TRUE(w.tooltip->visible) << c.lines[0];
        EXPECT_EQ(w.tooltip->lines, c.lines);
    }
    // Slot 12 is empty in the sample bag.
    mouseMove(cx(slotRect(grid, 12)), cy(slotRect(grid, 12)));
    frames(1);
    EXPECT_FALSE(w.tooltip->visible) << "an empty slot has no tooltip";

    // The pointer is pressed on the potions and moved onto the sword without a release; a drag is
    // now under way, and it hides the sword's tooltip.
    mouseMove(cx(slotRect(grid, 1)), cy(slotRect(grid, 1)));
    mouseDown(cx(slotRect(grid, 1)), cy(slotRect(grid, 1)));
    mouseMove(cx(slotRect(grid, 3)), cy(slotRect(grid, 3)));
    frames(1);
    EXPECT_TRUE(w.dragDrop->isDragging());
    EXPECT_FALSE(w.tooltip->visible);
    // Releases over the slot the drag started from.
    mouseUp(cx(slotRect(grid, 1)), cy(slotRect(grid, 1)));
}

TEST_F(WorldSceneItemsTest, StudyingAsksFirstAndTheQuestionGoesWithItsItem) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -200, 240);
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 6) == "inv-6"; }));
    // A single click selects the scroll; for this item the panel's action button reads "Study".
    mouseClick(cx(slotRect(grid, 6)), cy(slotRect(grid, 6)));
    ASSERT_EQ(w.inventoryPanel->placeButton->label, "Study");
    mouseClick(cx(w.inventoryPanel->placeButton->rect), cy(w.inventoryPanel->placeButton->rect));
    // The prompt opens at once, and no request is sent until it is confirmed.
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->purpose, ConfirmPurpose::StudyItem);
    EXPECT_EQ(w.confirmPrompt->message, "Study Scroll of Strike? The scroll will be used up.");
    EXPECT_EQ(w.confirmPrompt->confirmButton->label, "Study");
    EXPECT_TRUE(receivedNamed("requestStudyItem").empty());
    mouseClick(cx(w.confirmPrompt->confirmButton->rect), cy(w.confirmPrompt->confirmButton->rect));
    ASSERT_TRUE(stepUntilReceived("requestStudyItem"));
    EXPECT_EQ(lastPayload("requestStudyItem"), R"({"inventory_item_id":"inv-6"})");
    // Once the study is answered, the scroll is gone from its slot.
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 6).empty(); })) << "the scroll is used up";

    // A question about an item that leaves the bag goes unanswered.
    emit("setCharacterInventoryItems",
         {{"character_id", "c-1001"},
          {"inventory_items", {{{"id", "inv-9"}, {"slot_index", 5}, {"item", {{"name", ""}, {"type", "knowledge"}}}}}}},
         true);
    // The emitted bag holds only `inv-9`, a knowledge item with an empty name; the prompt then
    // falls back to "this scroll".
    ASSERT_TRUE(stepUntil([&] { return slotId(grid, 5) == "inv-9"; }));
    mouseClick(cx(slotRect(grid, 5)), cy(slotRect(grid, 5)));
    mouseClick(cx(w.inventoryPanel->placeButton->rect), cy(w.inventoryPanel->placeButton->rect));
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->message, "Study this scroll? The scroll will be used up.");
    // Emptying the bag removes the item the open question is about, so the prompt closes and no
    // second study request is sent.
    emit("setCharacterInventoryItems", {{"character_id", "c-1001"}, {"inventory_items", nlohmann::json::array()}}, true);
    ASSERT_TRUE(stepUntil([&] { return !w.confirmPrompt->visible; }));
    EXPECT_EQ(receivedNamed("requestStudyItem").size(), 1u);
}

TEST_F(WorldSceneItemsTest, ResizingTheInventorySavesItsRows) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -200, 240);
    // The handle is dragged straight down by 100 px in two moves, which gives the panel six rows.
    const ui::Rect edge = w.inventoryPanel->resizeHandle->rect;
    mouseMove(cx(edge), cy(edge));
    mouseDown(cx(edge), cy(edge));
    mouseMove(cx(edge), cy(edge) + 60);
    mouseMove(cx(edge), cy(edge) + 100);
    mouseUp(cx(edge), cy(edge) + 100);
    frames(1);
    EXPECT_EQ(w.inventoryPanel->shownRows(), 6);
    EXPECT_EQ(scene->hud().inventoryRows, 6);
    // The row count is kept in the scene's HUD settings and written to `hud-settings.json` in the
    // test's folder.
    std::ifstream file(folder->path() / "hud-settings.json");
    const nlohmann::json saved = nlohmann::json::parse(file, nullptr, false);
    EXPECT_EQ(saved.value("inventory_rows", 0), 6) << saved.dump();
}

TEST_F(WorldSceneItemsTest, LootWindowTakesItemsAndClosesWithTheCorpse) {
    enter();
    // The loot request is made through the session directly, not by clicking the corpse.
    ASSERT_TRUE(scene->gameSession().requestLootCorpse("npc-wolf-2"));
    ASSERT_TRUE(stepUntil([&] { return w.lootPanel->visible; }));
    EXPECT_EQ(w.lootPanel->title->text, "Loot - Old Wolf");
    EXPECT_EQ(w.lootPanel->list->items, (std::vector<std::string>{"Wolf Pelt x2", "Copper Ore x1"}));
    // The loot panel was opened last, so it is the last entry of the scene's panel order.
    EXPECT_EQ(scene->openPanelOrder().back(), w.lootPanel);
    // Out from under the radar in the top right corner.
    w.lootPanel->offset.x = -340;
    // Offsets take effect only after `layout()`, so `list->rect` below has its new place.
    w.lootPanel->offset.y = 240;
    scene->uiRoot().layout();
    frames(1);

    const ui::Rect list = w.lootPanel->list->rect;
    // A point 10 px below the list's top falls in its first row, the wolf pelts (`loot-1`).
    mouseClick(list.x + 30, list.y + 10);
    ASSERT_TRUE(stepUntilReceived("requestLootCorpseItem"));
    EXPECT_EQ(lastPayload("requestLootCorpseItem"), R"({"corpse_id":"npc-wolf-2","inventory_item_id":"loot-1"})");
    // The taken row leaves the list once the server answers.
    ASSERT_TRUE(stepUntil([&] { return w.lootPanel->list->items == std::vector<std::string>{"Copper Ore x1"}; }));

    // Removing the wolf's character closes the window, clears the loot state, shows a notice, and
    // drops the panel from the open-panel order.
    emit("resultRemoveCharacter", {{"character_id", "npc-wolf-2"}}, true);
    ASSERT_TRUE(stepUntil([&] { return !w.lootPanel->visible; }));
    EXPECT_FALSE(scene->lootState().isOpen());
    EXPECT_EQ(w.noticeBanner->text, "The corpse is gone.");
    EXPECT_TRUE(std::ranges::find(scene->openPanelOrder(), w.lootPanel) == scene->openPanelOrder().end());
}

TEST_F(WorldSceneItemsTest, MerchantTradesSendTheirRequests) {
    enter();
    // The merchant panel opens from its model, which is given the merchant's wares and the bag.
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return world.findCharacter("npc-merchant-1") != nullptr; }));
    scene->merchantModel().open("npc-merchant-1", world.findCharacter("npc-merchant-1")->merchant_items,
                                world.inventory.items());
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->visible; }));
    EXPECT_EQ(w.merchantPanel->title->text, "Hollis the Trader");
    EXPECT_EQ(w.merchantPanel->goldLabel->text, "Gold: 100");

    // Finds a slot by item id and clicks it; it returns false when no slot holds that id, so the
    // `ASSERT_TRUE` calls below fail.
    auto select = [&](const std::string& id) {
        ui::SlotGrid* grid = w.merchantPanel->grid;
        for (std::size_t i = 0; i < grid->slots.size(); ++i) {
            if (grid->slots[i].id == id) {
                const ui::Rect r = grid->slotRect(static_cast<int>(i));
                mouseClick(cx(r), cy(r));
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(select("stock-1"));
    mouseMove(cx(w.merchantPanel->grid->slotRect(0)), cy(w.merchantPanel->grid->slotRect(0)));
    frames(1);
    ASSERT_TRUE(w.tooltip->visible) << "the merchant's rows have tooltips";
    // `rfind` with position 0 tests for a prefix: the tooltip's last line must begin with "Stock:
    // ".
    EXPECT_EQ(w.tooltip->lines.back().rfind("Stock: ", 0), 0u) << w.tooltip->lines.back();
    // The quantity starts at 1, and one press of the plus button makes it 2.
    mouseClick(cx(w.merchantPanel->plusButton->rect), cy(w.merchantPanel->plusButton->rect));
    EXPECT_EQ(w.merchantPanel->quantityLabel->text, "2");
    // Waits for the icon so that the saved picture shows it.
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->grid->slots.at(0).texture != 0; }));
    keepPicture(drawnFrame(), "merchant.png");
    mouseClick(cx(w.merchantPanel->tradeButton->rect), cy(w.merchantPanel->tradeButton->rect));
    ASSERT_TRUE(stepUntilReceived("requestCharacterBuyMerchantInventoryItem"));
    // The payload is an array holding one request object.
    EXPECT_EQ(lastPayload("requestCharacterBuyMerchantInventoryItem"),
              R"([{"character_id":"c-1001","inventory_item_id":"stock-1","quantity":2,"target_id":"npc-merchant-1"}])");
    // Gold going from 100 to 40 after buying two means 60 was spent; the label follows the bag
    // sent back by the server.
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->goldLabel->text == "Gold: 40"; }))
        << "the bag and the stock come back and the model follows them";

    // The sell tab relabels the trade button and fills the grid with the bag's items, so `inv-1`
    // can be found in it.
    mouseClick(cx(w.merchantPanel->sellTab->rect), cy(w.merchantPanel->sellTab->rect));
    EXPECT_EQ(w.merchantPanel->tradeButton->label, "Sell");
    // No quantity change is made here, so the sale is for the default quantity of 1.
    ASSERT_TRUE(select("inv-1"));
    mouseClick(cx(w.merchantPanel->tradeButton->rect), cy(w.merchantPanel->tradeButton->rect));
    ASSERT_TRUE(stepUntilReceived("requestCharacterSellMerchantInventoryItem"));
    EXPECT_EQ(lastPayload("requestCharacterSellMerchantInventoryItem"),
              R"([{"character_id":"c-1001","inventory_item_id":"inv-1","quantity":1,"target_id":"npc-merchant-1"}])");

    mouseClick(cx(w.merchantPanel->closeButton->rect), cy(w.merchantPanel->closeButton->rect));
    frames(1);
    EXPECT_FALSE(scene->merchantModel().isOpen());
    EXPECT_FALSE(w.merchantPanel->visible);
}

// Every item of the sample bag and every ware of the merchant (the odd curio among them) shows
// its icon: an item without a picture would look like an empty slot.
TEST_F(WorldSceneItemsTest, EveryItemOfTheBagAndTheMerchantShowsItsIcon) {
    // Both panels are open at once, so both grids can be checked for icons.
    enter();
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return world.findCharacter("npc-merchant-1") != nullptr; }));
    openAt(SDLK_i, w.inventoryPanel, -340, 210);
    scene->merchantModel().open("npc-merchant-1", world.findCharacter("npc-merchant-1")->merchant_items,
                                world.inventory.items());
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->visible; }));
    // Collects the ids of filled slots whose texture is still 0, meaning no icon has been loaded
    // for them.
    const auto withoutIcon = [](const ui::SlotGrid& grid) {
        std::vector<std::string> ids;
        for (const auto& slot : grid.slots)
            if (!slot.id.empty() && slot.texture == 0) ids.push_back(slot.id);
        return ids;
    };
    ui::SlotGrid& bag = *w.inventoryPanel->grid;
    ui::SlotGrid& wares = *w.merchantPanel->grid;
    // The result is kept rather than asserted, so a failure can list the ids that still lack
    // icons.
    const bool loaded = stepUntil([&] { return withoutIcon(bag).empty() && withoutIcon(wares).empty(); });
    EXPECT_TRUE(loaded) << "the bag's and the merchant's slots without an icon: "
                        << ::testing::PrintToString(withoutIcon(bag)) << ", " << ::testing::PrintToString(withoutIcon(wares));
    // The wares are checked to include `stock-5`, so its icon is among those checked.
    EXPECT_TRUE(std::ranges::any_of(wares.slots, [](const auto& slot) { return slot.id == "stock-5"; }))
        << "the curio is among the wares";
    EXPECT_TRUE(std::ranges::any_of(bag.slots, [](const auto& slot) { return slot.id == "inv-gold"; }));
    keepPicture(drawnFrame(), "merchant-wares.png");
}

// A click on the copper ore lying beside her picks it up: it leaves the ground, the ore in the bag
// gains one and one "+1 Copper Ore" rises over her; kept as ore-picked-up.png to look at.
TEST_F(WorldSceneItemsTest, AClickOnTheOreOnTheGroundPutsItIntoTheBagWithOneNotice) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -340, 210);
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return world.findZoneItem("zi-1") != nullptr; }));
    const game::ZoneItem* ore = world.findZoneItem("zi-1");
    // Looks for a screen point near the ore's world point (its corner plus 16) where the scene's
    // interaction is picking up `zi-1`; none found fails the assertion below.
    const auto onOre = screenPointWhere(*scene, {ore->x + 16, ore->y + 16}, [&](game::Vec2 p) {
        const auto found = scene->interactionAt(p);
        return found && found->kind == game::InteractionKind::PickUpItem && found->id == "zi-1";
    });
    ASSERT_TRUE(onOre);
    // Sums the quantities of every copper ore entry, so the check holds however the stacks are
    // split.
    const auto carried = [&] {
        std::int64_t quantity = 0;
        for (const auto& entry : world.inventory.items())
            if (entry.item_id == "copper_ore") quantity += entry.quantity;
        return quantity;
    };
    const std::int64_t before = carried();
    // Counts the floating texts that equal "+1 Copper Ore", using their `text` member as the
    // projection.
    const auto notices = [&] {
        return std::ranges::count(scene->floatingTextStore().entries(), std::string("+1 Copper Ore"),
                                  &game::FloatingTexts::Entry::text);
    };

    mouseClick(onOre->x, onOre->y);
    ASSERT_TRUE(stepUntilReceived("requestCharacterPickupZoneItem"));
    EXPECT_EQ(lastPayload("requestCharacterPickupZoneItem"), R"([{"zone_item_id":"zi-1"}])");
    ASSERT_TRUE(stepUntil([&] { return world.findZoneItem("zi-1") == nullptr && carried() == before + 1; }))
        << "on the ground: " << (world.findZoneItem("zi-1") != nullptr) << ", carried " << carried();
    // Waits for the notice and for the ore stack (`inv-1`) to show in slot 0 of the grid.
    ASSERT_TRUE(stepUntil([&] { return notices() > 0 && slotId(w.inventoryPanel->grid, 0) == "inv-1"; }));
    // Two more frames give a duplicate notice the time to appear before exactly one is expected.
    frames(2);
    EXPECT_EQ(notices(), 1);
    // The slot's count text shows the new total, e.g. a stack of 10 before the pickup shows "11".
    EXPECT_EQ(w.inventoryPanel->grid->slots[0].countText, std::to_string(before + 1));
    keepPicture(drawnFrame(), "ore-picked-up.png");
}

// The inventory, equipment and loot windows side by side, kept for people to look at.
TEST_F(WorldSceneItemsTest, ItemWindowsScreenshot) {
    enter();
    openAt(SDLK_i, w.inventoryPanel, -340, 210);
    openAt(SDLK_c, w.equipmentPanel, -8, 210);
    ASSERT_TRUE(scene->gameSession().requestLootCorpse("npc-wolf-2"));
    ASSERT_TRUE(stepUntil([&] { return w.lootPanel->visible; }));
    w.lootPanel->offset.x = -620;
    w.lootPanel->offset.y = 210;
    scene->uiRoot().layout();
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ui::SlotGrid* worn = w.equipmentPanel->grid;
    // Waits until the bag's ten slots exist and the potion's icon and worn slot 3's icon have both
    // loaded, so the frame and its pixels show them.
    ASSERT_TRUE(stepUntil([&] { return grid->slots.size() >= 10 && grid->slots[1].texture != 0 && worn->slots[3].texture != 0; }))
        << "icons load";
    assets::Image frame = drawnFrame();
    keepPicture(frame, "item-windows.png");

    // The potion's icon is red in its slot; the count 5 is drawn at the slot's bottom right.
    const ui::Rect potion = grid->slotRect(1);
    // Sampled 3 px below the potion slot's centre, inside its red icon.
    const Rgb middle = pixel(frame, static_cast<int>(cx(potion)), static_cast<int>(cy(potion)) + 3);
    EXPECT_GT(middle.r, 150);
    EXPECT_LT(middle.g, 100);
    EXPECT_EQ(grid->slots[1].countText, "5");
    // An empty slot is the field colour; the body picture sits between the slot columns. The
    // scene's layout decides how many rows the inventory shows, so the slot is one it shows.
    const auto shown = std::min<std::size_t>(grid->slots.size(), static_cast<std::size_t>(w.inventoryPanel->shownRows()) * 5);
    // `shown` counts five slots per shown row, e.g. 4 rows give 20; the first empty slot among
    // them is slot 5 in the sample bag.
    std::size_t emptyIndex = 0;
    while (emptyIndex < shown && !grid->slots[emptyIndex].id.empty()) ++emptyIndex;
    // An empty slot must be one the panel actually draws, or its pixel would belong to something
    // else.
    ASSERT_LT(emptyIndex, shown) << "an empty slot is shown";
    const ui::Rect empty = grid->slotRect(static_cast<int>(emptyIndex));
    const Rgb field = pixel(frame, static_cast<int>(cx(empty)), static_cast<int>(cy(empty)));
    // The field colour is dark: the three channels together stay under 90.
    EXPECT_LT(field.r + field.g + field.b, 90);
}

}  // namespace
}  // namespace talmire::app
