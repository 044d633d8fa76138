/*
 * Checks the world scene's journal and factions windows against the development server: the
 * requests they send, the lines and rows they show, their bar colours, and the row counts they
 * save to the HUD settings file. enter() must run first, because it sets scene and w, which every
 * helper reads. Server data is injected with emit and awaited with stepUntil. dragHandle resizes a
 * panel the way a player would, and savedHud reads back what the resize wrote.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "WorldSceneFixture.h"
#include "app/hud/ChatTabButton.h"
#include "app/panels/FactionRowList.h"
#include "app/panels/FactionsPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/TextBlock.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The journal and factions windows against the development server: its quest log and
// collection journal, and its one faction (the Wardens at 10 on a scale of -100 to 100).
class WorldSceneRecordsTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
    }

    // Drags a panel's bottom handle down by dy and lets go.
    void dragHandle(const ui::ResizeHandle* handle, float dy) {
        const ui::Rect edge = handle->rect;
        // Grabs the handle at its centre.
        const float x = edge.x + edge.w / 2, y = edge.y + edge.h / 2;
        mouseMove(x, y);
        mouseDown(x, y);
        // The button stays down through a midpoint before the release. For dy = 66 the pointer
        // goes to y + 33, then y + 66.
        mouseMove(x, y + dy / 2);
        mouseMove(x, y + dy);
        mouseUp(x, y + dy);
        // Gives the release a frame to take effect before the caller reads the new size.
        frames(1);
    }

    // Moves a panel clear of the radar for the kept pictures.
    void clearOfTheRadar(ui::Widget* widget) {
        widget->offset.x = -160;
        widget->offset.y = 200;
        // Reruns the layout so the new offset moves the rect before the next frame is drawn.
        scene->uiRoot().layout();
        frames(1);
    }

    nlohmann::json savedHud() {
        std::ifstream file(services.hudSettingsPath);
        // Parsing with exceptions off turns an unreadable file into a discarded value instead of
        // throwing.
        return nlohmann::json::parse(file, nullptr, false);
    }

    std::vector<std::string> journalTexts() const {
        std::vector<std::string> out;
        // One string per paragraph, in display order.
        for (const auto& line : w.journalPanel->text->paragraphs) out.push_back(line.text);
        return out;
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneRecordsTest, JournalAsksForBothRecordsAndSavesItsLines) {
    enter();
    // The quest the server's log speaks of (the side quest it holds done), and one the log leaves
    // out, which keeps its progress.
    emit("resultWorldState_Quests",
         {{"player_quests",
           {{{"id", "pq-1"}, {"quest_id", "q-ore"}, {"status", "active"}},
            {{"id", "pq-2"},
             {"quest_id", "q-wolves"},
             {"status", "active"},
             {"progress", {{{"objective_id", "o-wolves"}, {"current_count", 2}}}}}}},
          {"quest_definitions",
           {{{"id", "q-ore"}, {"title", "Ore for the Smith"}, {"type", "side"},
             {"objectives", {{{"id", "o-ore"}, {"type", "gather"}, {"target_name", "Copper Ore"}, {"quantity_required", 5}}}}},
            {{"id", "q-wolves"}, {"title", "Wolves at the Gate"}, {"type", "primary"},
             {"objectives", {{{"id", "o-wolves"}, {"type", "kill"}, {"target_name", "Grey Wolf"}, {"quantity_required", 4}}}}}}},
          {"quest_markers", nlohmann::json::object()}},
         true);
    // Waits until both injected quests are in the world's quest list before the journal asks the
    // server.
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.quests.player_quests.size() == 2; }));

    pressKey(SDLK_j);
    ASSERT_TRUE(w.journalPanel->visible);
    ASSERT_TRUE(stepUntilReceived("requestQuestLog"));
    ASSERT_TRUE(stepUntilReceived("requestCollectionJournal"));
    // pq-1 turns complete only when the quest log's answer is applied over the injected state.
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.quests.player_quests[0].status == "complete"; }));
    frames(1);
    EXPECT_EQ(w.journalPanel->tabButtons[0]->label, "Quests (2)");
    EXPECT_EQ(w.journalPanel->tabButtons[1]->label, "Collection (4)");
    const std::vector<std::string> quests = journalTexts();
    // Five lines: the primary quest first with its 2 of 4 kills, and the completed side quest
    // further down with a leading mark.
    ASSERT_EQ(quests.size(), 5u);
    EXPECT_EQ(quests[0], "Wolves at the Gate (Primary)");
    EXPECT_NE(quests[1].find("2/4"), std::string::npos) << quests[1];
    EXPECT_EQ(quests[3], "\u221a Ore for the Smith");
    clearOfTheRadar(w.journalPanel);
    keepPicture(drawnFrame(), "journal-quests.png");

    const ui::Rect tab = w.journalPanel->tabButtons[1]->rect;
    mouseClick(tab.x + tab.w / 2, tab.y + tab.h / 2);
    frames(1);
    // The collection's 2 items, 1 quest and 1 recipe make the 4 in the tab label.
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Items (2)", "Copper Ore \u00d73", "Bread", "Quests (1)",
                                                        "Ore for the Smith", "Recipes (1)", "Hearty Stew"}));
    keepPicture(drawnFrame(), "journal-collection.png");

    // A 66 px drag gives 13 lines, held both in the HUD state and in the saved file.
    dragHandle(w.journalPanel->resizeHandle, 66);
    EXPECT_EQ(w.journalPanel->shownLines(), 13);
    EXPECT_EQ(scene->hud().journalLines, 13);
    EXPECT_EQ(savedHud().value("journal_lines", 0), 13) << savedHud().dump();
}

TEST_F(WorldSceneRecordsTest, FactionsShowTheStandingAndSaveTheirRows) {
    enter();
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.factions.has_value(); }));
    pressKey(SDLK_f);
    ASSERT_TRUE(w.factionsPanel->visible);
    frames(1);
    ASSERT_EQ(w.factionsPanel->rowList->rows.size(), 1u);
    const FactionRow& row = w.factionsPanel->rowList->rows[0];
    EXPECT_EQ(row.name, "Wardens");
    // Standing 10 on the -100 to 100 scale reads Friendly.
    EXPECT_EQ(row.attitude, "Friendly");
    EXPECT_EQ(row.standing, "10");
    EXPECT_FALSE(w.factionsPanel->status->visible);

    // A standing change becomes a chat line.
    emit("resultFactionStandingUpdate", {{"factions", {{{"id", "wardens"}, {"name", "Wardens"}, {"standing", 60}}}}},
         true);
    // Standing 60 is at or above the allied mark of 50.
    ASSERT_TRUE(stepUntil([&] { return w.factionsPanel->rowList->rows.at(0).attitude == "Allied"; }));
    const auto& all = scene->chat().tab(0);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const game::ChatMessage& m) { return m.text.find("Wardens") != std::string::npos; }));
    // The world's change list is emptied once the change has become a chat line.
    EXPECT_TRUE(scene->gameSession().world.factionChanges.empty());
    // A fuller picture: a negative standing and a name too long for its column.
    emit("resultFactionStanding",
         {{"scale", {{"min_standing", -100}, {"max_standing", 100}, {"hostile_at_or_below", -50}, {"allied_at_or_above", 50}}},
          {"factions",
           {{{"id", "wardens"}, {"name", "Wardens"}, {"standing", 60}},
            {{"id", "marches"}, {"name", "The Sworn Brotherhood of the Eastern Marches and Fens"}, {"standing", -80}},
            {{"id", "traders"}, {"name", "Traders"}, {"standing", -30}},
            {{"id", "farmers"}, {"name", "Farmers"}, {"standing", 20}}}}},
         true);
    ASSERT_TRUE(stepUntil([&] { return w.factionsPanel->rowList->rows.size() == 4; }));
    EXPECT_EQ(w.factionsPanel->rowList->rows[1].standing, "-80");
    // -80 lies below the hostile mark of -50.
    EXPECT_EQ(w.factionsPanel->rowList->rows[1].attitude, "Hated");
    clearOfTheRadar(w.factionsPanel);
    const assets::Image frame = drawnFrame();
    keepPicture(frame, "factions.png");
    // The Wardens' bar: Allied green up to 80 %, the dark track after it, a light tick at the middle.
    const ui::Rect list = w.factionsPanel->rowList->rect;
    const float barW = list.w - 60;
    const int barY = static_cast<int>(list.y + 25 + 6);
    auto near = [](Rgb p, int r, int g, int b) {
        // A tolerance of 12 per channel allows for slight colour differences in the drawn bar.
        return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
    };
    // Standing 60 fills (60 + 100) / 200 = 80 % of the bar. So 30 % falls in the green fill, 90 %
    // in the track after it, and 50 % on the middle tick.
    EXPECT_TRUE(near(pixel(frame, static_cast<int>(list.x + barW * 0.3f), barY), 0x3c, 0xbe, 0x54));
    EXPECT_TRUE(near(pixel(frame, static_cast<int>(list.x + barW * 0.9f), barY), 0x10, 0x0e, 0x14));
    EXPECT_TRUE(near(pixel(frame, static_cast<int>(list.x + barW * 0.5f), barY), 0xf0, 0xec, 0xe2));

    dragHandle(w.factionsPanel->resizeHandle, 88);
    // An 88 px drag gives 7 rows, saved as factions_rows.
    EXPECT_EQ(w.factionsPanel->shownRows(), 7);
    EXPECT_EQ(savedHud().value("factions_rows", 0), 7) << savedHud().dump();
}

TEST_F(WorldSceneRecordsTest, FactionsReadUnavailableOnceTheSessionStopsAsking) {
    // Faction standing requests get no answer, so the panel has to give up on its own.
    control("POST", "config", {{"silent", {"requestFactionStanding"}}});
    enter();
    pressKey(SDLK_f);
    frames(1);
    EXPECT_EQ(w.factionsPanel->status->text, "Loading...");
    // Three requests five seconds apart on the scene's clock: quarter-second frames keep it
    // with real time on a busy machine.
    ASSERT_TRUE(stepUntil([&] { return w.factionsPanel->status->text == "Faction standing isn't available."; }, 250));
    // Exactly three requests were sent before the panel showed the unavailable text.
    EXPECT_EQ(receivedNamed("requestFactionStanding").size(), 3u);
    EXPECT_TRUE(w.factionsPanel->status->visible);
}

}  // namespace
}  // namespace talmire::app
