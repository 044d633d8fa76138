#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include "OfflineWorldSceneFixture.h"
#include "app/hud/NoticeBanner.h"
#include "app/panels/InventoryPanel.h"
#include "ui/Button.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "ui/DragDrop.h"
#include "ui/SlotGrid.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// A world scene over a game session that never connects, so every request fails to send.
class WorldSceneItemsOfflineTest : public OfflineWorldSceneTest {
protected:
    void SetUp() override {
        OfflineWorldSceneTest::SetUp();
        // The scene is entered only when the base setup produced an app.
        if (app) scene = enterScene();
    }


    WorldScene* scene = nullptr;
};

TEST_F(WorldSceneItemsOfflineTest, AMoveThatCannotBeSentShowsTheItemBackAtOnce) {
    game::InventoryItem ore;
    ore.id = "inv-1";
    ore.item.name = "Copper Ore";
    ore.slot_index = 0;
    scene->gameSession().world.inventory.replace({ore}, {});
    const WorldScene::Widgets w = scene->widgets();
    key(*app, SDLK_i);
    ASSERT_TRUE(w.inventoryPanel->visible);
    w.inventoryPanel->offset.y = 240;  // clear of the radar
    // Lays the panel out again at its new offset, so the slot rectangles read below are where the
    // pointer events land.
    scene->uiRoot().layout();
    step(*app);
    ui::SlotGrid* grid = w.inventoryPanel->grid;
    ASSERT_EQ(grid->slots.at(0).id, "inv-1");

    const ui::Rect from = grid->slotRect(0), to = grid->slotRect(7);
    pointer(SDL_MOUSEMOTION, from.x + 20, from.y + 20);
    pointer(SDL_MOUSEBUTTONDOWN, from.x + 20, from.y + 20);
    pointer(SDL_MOUSEMOTION, to.x + 20, to.y + 20);
    // Moving onto slot 7 with the button held starts the drag, and the empty slot is reported as a
    // zone that accepts the item.
    ASSERT_TRUE(w.dragDrop->isDragging());
    ASSERT_TRUE(w.dragDrop->currentZone());
    EXPECT_TRUE(w.dragDrop->currentZone()->accepts);
    pointer(SDL_MOUSEBUTTONUP, to.x + 20, to.y + 20);

    EXPECT_FALSE(scene->pendingMove()) << "a move never sent is not pending";
    EXPECT_EQ(grid->slots.at(0).id, "inv-1");
    EXPECT_EQ(grid->slots.at(7).id, "");

    // Nothing blocks the next drag, and the slot the item lies in offers no target.
    pointer(SDL_MOUSEMOTION, from.x + 20, from.y + 20);
    pointer(SDL_MOUSEBUTTONDOWN, from.x + 20, from.y + 20);
    pointer(SDL_MOUSEMOTION, to.x + 20, to.y + 20);
    ASSERT_TRUE(w.dragDrop->currentZone());
    pointer(SDL_MOUSEMOTION, from.x + 30, from.y + 30);
    EXPECT_FALSE(w.dragDrop->currentZone()) << "its own slot is no target";
    pointer(SDL_MOUSEBUTTONUP, from.x + 30, from.y + 30);
}

TEST_F(WorldSceneItemsOfflineTest, PlacingIsRefusedWhileRiding) {
    game::World& world = scene->gameSession().world;
    game::Character me;
    me.id = "c-1001";
    me.type = "player";
    me.mounted = true;
    me.vital_hp = 100;  // alive: a dead character's panels close
    world.myCharacterId = me.id;
    world.characters.emplace(me.id, me);
    game::InventoryItem anvil;
    anvil.id = "inv-1";
    anvil.item.name = "Anvil";
    anvil.item.type = "anvil";
    world.inventory.replace({anvil}, {});
    const WorldScene::Widgets w = scene->widgets();
    key(*app, SDLK_i);
    w.inventoryPanel->offset.y = 240;
    scene->uiRoot().layout();
    step(*app);
    // Selecting the anvil by its id is what shows the Place button, once the next step has run.
    w.inventoryPanel->grid->setSelectedId("inv-1");
    step(*app);
    ASSERT_TRUE(w.inventoryPanel->placeButton->visible);
    click(*app, *w.inventoryPanel->placeButton);
    // The refusal is already on the banner right after the click, with no step in between.
    EXPECT_EQ(w.noticeBanner->text, "You can't do that while riding.");
}

}  // namespace
}  // namespace talmire::app
