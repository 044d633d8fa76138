#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OfflineWorldSceneFixture.h"
#include "app/hud/ClockHud.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/GuildPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/panels/LootPanel.h"
#include "app/panels/PartyPanel.h"
#include "game/items/LootState.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The floating panels placed by the scene itself, on the 1280 by 720 screen of the test window:
// panels are 124 (200 under the radar) to 640 high, the radar covers x 1096..1272.
class WorldSceneLayoutOfflineTest : public OfflineWorldSceneTest {
protected:
    void SetUp() override {
        OfflineWorldSceneTest::SetUp();
        if (!app) return;
        scene = enterScene();
        w = scene->widgets();
    }

    static void expectApart(const std::vector<std::pair<const char*, const ui::Panel*>>& panels) {
        for (std::size_t i = 0; i < panels.size(); ++i) {
            for (std::size_t j = i + 1; j < panels.size(); ++j) {
                const ui::Rect a = panels[i].second->rect, b = panels[j].second->rect;
                const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << panels[i].first << " overlaps " << panels[j].first;
            }
        }
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneLayoutOfflineTest, TheInventoryGivesUpRowsSoTheLootAndAbilitiesFitUnderIt) {
    ASSERT_EQ(scene->uiRoot().rootWidget.rect.w, 1280);
    ASSERT_EQ(scene->uiRoot().rootWidget.rect.h, 720);
    ASSERT_TRUE(scene->hud().radarVisible);
    key(*app, SDLK_i);
    key(*app, SDLK_k);
    scene->lootState().show(game::LootCorpse{"npc-wolf-2", "Grey Wolf", {}});
    step(*app);
    step(*app);
    ASSERT_TRUE(w.lootPanel->visible);

    // The inventory in the outer column under the radar; the loot beside it in the inner column;
    // the abilities under the inventory, which showed 4 rows and now shows what leaves room.
    EXPECT_EQ(w.inventoryPanel->preferredRows(), 4);
    EXPECT_EQ(w.inventoryPanel->shownRows(), 2);
    struct Expected {
        const char* what;
        const ui::Panel* panel;
        float x, y, h;
    } expected[] = {
        {"inventory", w.inventoryPanel, 1280 - 8 - 264, 200, 200},
        {"loot", w.lootPanel, 1280 - 280 - 264, 200, 236},
        {"abilities", w.abilitiesPanel, 1280 - 8 - 264, 408, 212},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.panel->anchor, 2);
        EXPECT_FLOAT_EQ(e.panel->rect.x, e.x);
        EXPECT_FLOAT_EQ(e.panel->rect.y, e.y);
        EXPECT_FLOAT_EQ(e.panel->rect.h, e.h);
        EXPECT_LE(e.panel->rect.y + e.panel->rect.h, 640);
    }
    EXPECT_EQ(w.abilitiesPanel->shownRows(), 3);

    // The character sheet goes left of the right-hand columns, clear of the radar.
    key(*app, SDLK_p);
    step(*app);
    EXPECT_FLOAT_EQ(w.characterSheetPanel->rect.x + w.characterSheetPanel->rect.w, 1280 - 280 - 264 - 8);
    EXPECT_FLOAT_EQ(w.characterSheetPanel->rect.y, 124);
    expectApart({{"inventory", w.inventoryPanel},
                 {"loot", w.lootPanel},
                 {"abilities", w.abilitiesPanel},
                 {"character", w.characterSheetPanel}});

    // With the loot gone the abilities move up beside the inventory, which keeps the rows that
    // still leave room for them, and take their six rows back.
    scene->lootState().close();
    step(*app);
    step(*app);
    EXPECT_FLOAT_EQ(w.abilitiesPanel->rect.x, 1280 - 280 - 264);
    EXPECT_FLOAT_EQ(w.abilitiesPanel->rect.y, 200);
    EXPECT_EQ(w.abilitiesPanel->shownRows(), 6);
    EXPECT_EQ(w.inventoryPanel->shownRows(), 4);
}

TEST_F(WorldSceneLayoutOfflineTest, RadarHiddenColumnsStartAt124AndTheClockTurnsCompact) {
    key(*app, SDLK_m);
    ASSERT_FALSE(scene->hud().radarVisible);
    key(*app, SDLK_c);
    key(*app, SDLK_g);
    key(*app, SDLK_o);
    step(*app);
    EXPECT_TRUE(w.clockHud->compact);
    EXPECT_FLOAT_EQ(w.equipmentPanel->rect.x, 1280 - 280 - 312);
    EXPECT_FLOAT_EQ(w.equipmentPanel->rect.y, 124);
    // The guild panel left of the equipment; the party panel fits neither under it (below 640)
    // nor in a column to its left, so it cascades 24 px left of and below the guild panel.
    const float guildRight = 1280 - 280 - 312 - 8;
    EXPECT_FLOAT_EQ(w.guildPanel->rect.x + w.guildPanel->rect.w, guildRight);
    EXPECT_FLOAT_EQ(w.guildPanel->rect.y, 124);
    EXPECT_FLOAT_EQ(w.partyPanel->rect.x, w.guildPanel->rect.x - 24);
    EXPECT_FLOAT_EQ(w.partyPanel->rect.y, 148);
    expectApart({{"equipment", w.equipmentPanel}, {"guild", w.guildPanel}});

    key(*app, SDLK_m);
    step(*app);
    EXPECT_FALSE(w.clockHud->compact);
    EXPECT_FLOAT_EQ(w.equipmentPanel->rect.y, 200) << "the right-hand columns start under the radar";
    EXPECT_FLOAT_EQ(w.guildPanel->rect.y, 124) << "a packed column clear of the radar starts at 124";
}

TEST_F(WorldSceneLayoutOfflineTest, TheJournalStretchesToTheHeightItsColumnLeaves) {
    key(*app, SDLK_m);
    ASSERT_FALSE(scene->hud().radarVisible);
    key(*app, SDLK_j);
    step(*app);
    EXPECT_FLOAT_EQ(w.journalPanel->rect.h, 306) << "its own lines fit as they are";
    // Asked for more lines than fit between 124 and the bottom strip at 640, it shows the whole
    // lines that fit, alone at the right and clear of the radar.
    w.journalPanel->setLines(60);
    step(*app);
    step(*app);
    EXPECT_FLOAT_EQ(w.journalPanel->rect.x + w.journalPanel->rect.w, 1280 - 8);
    EXPECT_FLOAT_EQ(w.journalPanel->rect.y, 124);
    EXPECT_LE(w.journalPanel->rect.y + w.journalPanel->rect.h, 640);
    EXPECT_GT(w.journalPanel->rect.h, 640 - 124 - 40);
}

}  // namespace
}  // namespace talmire::app
