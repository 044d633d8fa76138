#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/App.h"
#include "app/hud/AbilityBar.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/AbilityList.h"
#include "app/panels/AbilitySlotRow.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/FactionsPanel.h"
#include "app/panels/GuildPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/panels/PartyPanel.h"
#include "app/session/GameSession.h"
#include "ui/Label.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using Panels = std::vector<std::pair<const char*, const ui::Panel*>>;

// Every hotkey panel open on a 1920 by 1080 screen: the right-hand columns and three packed
// columns leftwards of them, nothing overlapping, every panel between the top area and the
// HUD strip. The picture is kept for people to look at.
TEST_F(WorldSceneTest, HotkeyPanelsOpenPackedBesideEachOther) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    SDL_SetWindowSize(app->window, 1920, 1080);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = SDL_GetWindowID(app->window);
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 1920;
    resized.window.data2 = 1080;
    SDL_PushEvent(&resized);
    ASSERT_TRUE(stepUntil([&] { return scene->uiRoot().rootWidget.rect.w == 1920; }));
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.myCharacter() != nullptr; }));

    for (SDL_Keycode key : {SDLK_p, SDLK_i, SDLK_c, SDLK_k, SDLK_j, SDLK_f, SDLK_g, SDLK_o}) pressKey(key);
    frames(3);
    const WorldScene::Widgets w = scene->widgets();
    const Panels panels = {
        {"character", w.characterSheetPanel}, {"inventory", w.inventoryPanel}, {"equipment", w.equipmentPanel},
        {"abilities", w.abilitiesPanel},       {"journal", w.journalPanel},     {"factions", w.factionsPanel},
        {"guild", w.guildPanel},               {"party", w.partyPanel},
    };
    for (const auto& [name, panel] : panels) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(panel->visible);
        EXPECT_GE(panel->rect.x, 8);
        EXPECT_LE(panel->rect.x + panel->rect.w, 1920 - 8);
        EXPECT_GE(panel->rect.y, 124);
        EXPECT_LE(panel->rect.y + panel->rect.h, 1080 - 80);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        for (std::size_t j = i + 1; j < panels.size(); ++j) {
            const ui::Rect a = panels[i].second->rect, b = panels[j].second->rect;
            EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y)
                << panels[i].first << " overlaps " << panels[j].first;
        }
    }
    // The right-hand columns under the radar; the packed ones from 8 px left of them, at 124.
    EXPECT_FLOAT_EQ(w.equipmentPanel->rect.x + w.equipmentPanel->rect.w, 1920 - 280);
    EXPECT_FLOAT_EQ(w.equipmentPanel->rect.y, 200);
    EXPECT_FLOAT_EQ(w.inventoryPanel->rect.x + w.inventoryPanel->rect.w, 1920 - 8);
    EXPECT_FLOAT_EQ(w.abilitiesPanel->rect.y, w.inventoryPanel->rect.y + w.inventoryPanel->rect.h + 8);
    EXPECT_FLOAT_EQ(w.characterSheetPanel->rect.x + w.characterSheetPanel->rect.w, w.equipmentPanel->rect.x - 8);
    EXPECT_FLOAT_EQ(w.characterSheetPanel->rect.y, 124);
    EXPECT_FLOAT_EQ(w.journalPanel->rect.x, w.characterSheetPanel->rect.x) << "under the character sheet";
    EXPECT_FLOAT_EQ(w.factionsPanel->rect.x + w.factionsPanel->rect.w, w.characterSheetPanel->rect.x - 8);
    EXPECT_FLOAT_EQ(w.partyPanel->rect.y, 124) << "a third column";

    // The character sheet shows the own character.
    EXPECT_EQ(w.characterSheetPanel->nameLabel->text, scene->gameSession().world.myCharacter()->name);
    keepPicture(drawnFrame(), "world-scene-panels-packed.png");
}

// A click on a known ability in the abilities window puts it on the bar and saves the whole bar;
// the HUD's ability bar follows only the server's answer. A click on a slot empties it.
TEST_F(WorldSceneTest, AbilityWindowClicksSaveTheBarAndTheHudFollowsTheAnswer) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return world.knowledge.size() == 2 && world.abilityBar[0] == "strike"; }));
    const WorldScene::Widgets w = scene->widgets();
    pressKey(SDLK_k);
    ASSERT_TRUE(stepUntil([&] { return w.abilitiesPanel->list->entries().size() == 2; }));
    const auto& entries = w.abilitiesPanel->list->entries();
    EXPECT_EQ(entries[0].displayName, "Strike");
    EXPECT_TRUE(entries[0].onBar);
    EXPECT_EQ(entries[1].displayName, "Mending Light");
    EXPECT_FALSE(entries[1].onBar);

    const ui::Rect list = w.abilitiesPanel->list->rect;
    mouseClick(list.x + 80, list.y + 36 + 18);
    ASSERT_TRUE(stepUntilReceived("requestSaveAbilityBar", 1));
    EXPECT_EQ(receivedNamed("requestSaveAbilityBar").back(),
              nlohmann::json::array({R"({"ability_slots":[{"ability_id":"strike","slot":1},{"ability_id":"mend","slot":2}]})"}));
    EXPECT_EQ(w.abilitiesPanel->slotRow->views[1].abilityId, "mend") << "the edit shows at once";
    ASSERT_TRUE(stepUntil([&] { return w.abilityBar->slot(2).abilityId == "mend"; }));
    EXPECT_EQ(w.abilitiesPanel->pendingSaves(), 0);

    // The tooltip of a bar slot in the window names the ability by its title.
    const ui::Rect slots = w.abilitiesPanel->slotRow->rect;
    mouseMove(slots.x + 50 + 22, slots.y + 22);
    frames(2);
    ASSERT_TRUE(w.tooltip->visible);
    ASSERT_FALSE(w.tooltip->lines.empty());
    EXPECT_EQ(w.tooltip->lines[0], "Mending Light");

    mouseClick(slots.x + 22, slots.y + 22);
    ASSERT_TRUE(stepUntilReceived("requestSaveAbilityBar", 2));
    EXPECT_EQ(receivedNamed("requestSaveAbilityBar").back(),
              nlohmann::json::array({R"({"ability_slots":[{"ability_id":"mend","slot":2}]})"}));
    ASSERT_TRUE(stepUntil([&] { return w.abilityBar->slot(1).abilityId.empty(); }));
    EXPECT_EQ(w.abilityBar->slot(2).abilityId, "mend");
}

}  // namespace
}  // namespace talmire::app
