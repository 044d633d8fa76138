/*
 * Drives the world scene against the development server's stations and checks the station window
 * from end to end. A click in the world opens a station's panel, its recipe lines and buttons are
 * clicked at their on-screen rectangles, and the tests check the requests the client sends and the
 * chat lines, labels and tooltip that the answers produce. The fixture's enter must run first: it
 * stores the scene, its widgets and the station panel, and waits until the inventory and station
 * lists have arrived. World positions become screen points through the scene's overlay camera, so
 * each click is aimed at the view as it stands when the click is made.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "WorldSceneFixture.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/StationPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/play/StationPanelModel.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"
#include "ui/TextField.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The development server's stations around the own character at (480, 320): its anvil at (380, 230),
// furnace at (580, 230), cooking fire at (290, 160), alchemy station at (290, 260) and farm plot at
// (480, 190) with carrots growing, and another player's ripe plot. The player knows three smithing recipes (one locked),
// one smelting and one alchemy recipe; the bread in the bag makes the brew.
class WorldSceneStationsTest : public WorldSceneTest {
protected:
    // The wait asks for at least eight bag items and exactly six stations: the five own stations
    // and the other player's plot from the class comment. Later tests look stations up with at(),
    // which throws if the list has not arrived yet.
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        panel = w.stationPanel;
        ASSERT_TRUE(stepUntil([&] {
            const game::World& world = scene->gameSession().world;
            return world.inventory.items().size() >= 8 && world.stations.stations().size() == 6;
        }));
    }

    // The overlay camera moves with the view, so a point computed here is only good until the view
    // moves again.
    game::Vec2 onScreen(double x, double y) const {
        const auto at = scene->overlayCamera().worldToScreen(x, y);
        return {at.x, at.y};
    }

    void clickWorld(double x, double y) {
        const game::Vec2 at = onScreen(x, y);
        mouseClick(static_cast<float>(at.x), static_cast<float>(at.y));
    }

    // The test waits on both the model being open and the panel being visible. The extra frame
    // lets the panel be drawn with its new contents before tests read its widgets' rectangles.
    void openStation(double x, double y, const std::string& id) {
        clickWorld(x, y);
        ASSERT_TRUE(stepUntil([&] { return scene->stationModel().isOpen() && panel->visible; }));
        EXPECT_EQ(scene->stationModel().stationId(), id);
        frames(1);
    }

    // Clicks the middle of the widget's current rectangle, so the widget must already be laid out.
    void click(const ui::Widget* widget) {
        mouseClick(widget->rect.x + widget->rect.w / 2, widget->rect.y + widget->rect.h / 2);
    }

    // Row centres are counted from the list's top edge: for index 0 and a row height of 20 the
    // click lands 10 px below the top, 40 px in from the left. It only hits that row while the
    // list shows its first row at the top.
    void clickLine(std::size_t index) {
        const ui::Rect r = panel->list->rect;
        mouseClick(r.x + 40, r.y + panel->list->rowHeight * (static_cast<float>(index) + 0.5f));
    }

    // Only chat tab 0 is searched, which is where these tests expect the crafting and collecting
    // lines.
    bool chatHas(const std::string& text) const {
        for (const game::ChatMessage& line : scene->chat().tab(0))
            if (line.text == text) return true;
        return false;
    }

    // A smithing hammer in the main hand and a bag of twelve iron ingots, as the server reports them.
    void equipSmith() {
        // The hammer has 40 of its 50 uses left; the hammer warning is checked against this hammer
        // in the anvil test.
        emit("resultCharacterEquipmentUpdate",
             {{"character_id", "c-1001"},
              {"action", "set"},
              {"slot_name", "main_hand"},
              {"slot_data",
               {{"id", "eq-hammer"},
                {"item_id", "hammer"},
                {"uses_remaining", 40},
                {"item",
                 {{"id", "hammer"}, {"name", "Smithing Hammer"}, {"type", "tool"}, {"tool_type", "hammer"},
                  {"max_uses", 50}, {"equipment_slot", "main_hand"}}}}}},
             true);
        emit("setCharacterInventoryItems",
             {{"character_id", "c-1001"},
              {"inventory_items",
               {{{"id", "inv-ingots"},
                 {"item_id", "iron_ingot"},
                 {"quantity", 12},
                 {"slot_index", 40},
                 {"item", {{"id", "iron_ingot"}, {"name", "Iron Ingot"}, {"type", "material"}, {"is_stackable", true}}}}}}},
             true);
        // The emitted messages take effect on later steps, so the test waits until the ingots are
        // in the bag and a hammer is equipped in the main hand.
        ASSERT_TRUE(stepUntil([&] {
            const game::World& world = scene->gameSession().world;
            return game::findInventoryItem(world.inventory.items(), "inv-ingots") != nullptr &&
                   world.inventory.findEquipped("main_hand") != nullptr &&
                   world.inventory.findEquipped("main_hand")->item.tool_type == "hammer";
        }));
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
    StationPanel* panel = nullptr;
};

// Twelve ingots at two per dagger give the "can make 6" of the first line. The ingredient line
// shows what is held against what one item needs, and the locked steel sword names its skill
// requirement instead of a count.
TEST_F(WorldSceneStationsTest, AnvilStartsABatchOfFiveAndItsCompletionIsInTheChat) {
    enter();
    equipSmith();
    openStation(380, 230, "st-anvil-1");
    EXPECT_EQ(panel->titleLabel->text, "Anvil");
    EXPECT_FALSE(panel->hammerWarning->visible);
    ASSERT_GE(panel->list->items.size(), 5u);
    EXPECT_EQ(panel->list->items[0], "Iron Dagger (can make 6)");
    EXPECT_EQ(panel->list->items[1], "    Iron Ingot 12/2");
    EXPECT_EQ(panel->list->items[4], "Steel Sword - Requires Smithing 50.00");

    clickLine(0);
    // A clicked line is marked as selected with a leading "> ".
    EXPECT_EQ(panel->list->items[0], "> Iron Dagger (can make 6)");
    ASSERT_TRUE(panel->fiveButton->visible);
    ASSERT_TRUE(panel->fiveButton->enabled);
    click(panel->fiveButton);
    EXPECT_EQ(panel->quantityField->text, "5");
    click(panel->startButton);
    ASSERT_TRUE(stepUntilReceived("requestStartSmithing"));
    // The expected payload has its keys in alphabetical order, as nlohmann::json writes them by
    // default.
    EXPECT_EQ(lastPayload("requestStartSmithing"), R"({"quantity":5,"recipe_id":"iron_dagger","station_id":"st-anvil-1"})");
    frames(1);
    EXPECT_FALSE(scene->stationModel().isOpen()) << "a batch start closes the window";
    EXPECT_FALSE(panel->visible);
    // Each forged item is reported with its place in the batch, from (1/5) up to (5/5).
    ASSERT_TRUE(stepUntil([&] { return chatHas("You forged 1x Iron Dagger. (5/5)"); }));
    EXPECT_TRUE(chatHas("You forged 1x Iron Dagger. (1/5)"));

    // The next anvil opens on the same recipe and batch.
    openStation(380, 230, "st-anvil-1");
    // Reopening the window restores the last recipe and batch size instead of starting empty.
    EXPECT_EQ(scene->stationModel().selectedId(), "iron_dagger");
    EXPECT_EQ(panel->quantityField->text, "5");
}

TEST_F(WorldSceneStationsTest, BrewShowsItsTimeAndTooltipAndIsCollected) {
    enter();
    openStation(290, 260, "st-alchemy-1");
    EXPECT_EQ(panel->titleLabel->text, "Alchemy Station");
    ASSERT_EQ(panel->list->items.at(0), "Healing Draught (can make 2)");
    clickLine(0);
    EXPECT_EQ(panel->startButton->label, "Start Brew");
    ASSERT_TRUE(panel->startButton->enabled);
    // The server is told to stay silent on this request, so the button stays disabled for as long
    // as the test watches it.
    control("POST", "config", {{"silent", {"requestStartBrew"}}});
    click(panel->startButton);
    ASSERT_TRUE(stepUntilReceived("requestStartBrew"));
    EXPECT_EQ(lastPayload("requestStartBrew"), R"({"recipe_id":"healing_draught","station_id":"st-alchemy-1"})");
    frames(2);
    EXPECT_TRUE(scene->stationActionPending());
    EXPECT_TRUE(panel->startButton->visible);
    EXPECT_FALSE(panel->startButton->enabled) << "held while the answer is awaited";
    // Unanswered, the hold ends after five seconds.
    ASSERT_TRUE(stepUntil([&] { return !scene->stationActionPending(); }));
    EXPECT_TRUE(panel->startButton->enabled);

    // An empty list ends the silence, so the second start gets an answer.
    control("POST", "config", {{"silent", nlohmann::json::array()}});
    click(panel->startButton);
    // Stage 1 is the brewing state; in this state the recipe list and the start button are hidden.
    ASSERT_TRUE(stepUntil([&] { return scene->stationModel().stage() == 1; }));
    frames(1);
    EXPECT_FALSE(scene->stationActionPending()) << "the station's change ends the hold";
    EXPECT_FALSE(panel->list->visible);
    EXPECT_FALSE(panel->startButton->visible);
    EXPECT_EQ(panel->statusLabel->text, "Healing Draught");
    EXPECT_EQ(panel->stateLabel->text, "Brewing");
    // The brew time comes from the recipe's twelve minutes, matching the brew_time_minutes sent in
    // the ready update below.
    EXPECT_EQ(panel->timerLabel->text, "about 12 min");

    // The tooltip over the own brewing station, with no widget under the pointer: the window,
    // placed beside the others, may stand over the station, so it is closed first.
    pressKey(SDLK_ESCAPE);
    ASSERT_FALSE(scene->stationModel().isOpen());
    const game::Vec2 station = onScreen(290, 260);
    mouseMove(static_cast<float>(station.x), static_cast<float>(station.y));
    ASSERT_TRUE(stepUntil([&] { return w.tooltip->visible; }));
    EXPECT_EQ(w.tooltip->lines, (std::vector<std::string>{"Healing Draught", "about 12 min"}));
    const game::Vec2 plot = onScreen(480, 190);
    mouseMove(static_cast<float>(plot.x), static_cast<float>(plot.y));
    frames(2);
    ASSERT_TRUE(w.tooltip->visible);
    ASSERT_EQ(w.tooltip->lines.size(), 2u);
    EXPECT_EQ(w.tooltip->lines[0], "Carrot");
    // Time passes while the test runs, so the carrot's remaining time may already have rounded
    // down by a minute.
    EXPECT_TRUE(w.tooltip->lines[1] == "about 15 min" || w.tooltip->lines[1] == "about 14 min") << w.tooltip->lines[1];

    // The brew is ready: collecting sends its request and empties the station.
    openStation(290, 260, "st-alchemy-1");
    // The ready update reuses the stored brewed_at, so it describes the same brew that is already
    // running.
    const auto& stored = scene->gameSession().world.stations.stations().at("st-alchemy-1");
    // Brew stage 2 is the ready state, which shows the collect button and hides pick-up.
    nlohmann::json ready = {{"id", "st-alchemy-1"}, {"character_id", "c-1001"}, {"zone_id", "mistvale"}, {"x", 290},
                            {"y", 260}, {"brew_stage", 2}, {"brewed_at", stored.brewed_at}, {"brew_time_minutes", 12},
                            {"recipe_id", "healing_draught"}, {"recipe_name", "Healing Draught"},
                            {"output_item_name", "Health Potion"}};
    emit("resultAlchemyStationUpdated", ready, true);
    ASSERT_TRUE(stepUntil([&] { return panel->collectButton->visible; }));
    EXPECT_EQ(panel->stateLabel->text, "Ready to collect!");
    EXPECT_EQ(panel->statusLabel->text, "Health Potion");
    EXPECT_FALSE(panel->pickUpButton->visible);
    click(panel->collectButton);
    ASSERT_TRUE(stepUntilReceived("requestCollectBrew"));
    EXPECT_EQ(lastPayload("requestCollectBrew"), R"({"station_id":"st-alchemy-1"})");
    ASSERT_TRUE(stepUntil([&] { return chatHas("You collect 1x Health Potion."); }));
    ASSERT_TRUE(stepUntil([&] { return panel->startButton->visible && panel->pickUpButton->visible; }));
}

TEST_F(WorldSceneStationsTest, WalkingAwayClosesTheWindow) {
    enter();
    openStation(580, 230, "st-furnace-1");
    EXPECT_EQ(panel->titleLabel->text, "Furnace");
    EXPECT_EQ(panel->list->items.at(0), "Copper Bar (can make 1)");
    EXPECT_TRUE(panel->pickUpButton->visible);

    // The move to (900, 600) takes the character far from the furnace at (580, 230), which must
    // close the window.
    emit("resultMoveCharacter", nlohmann::json::array({{{"character_id", "c-1001"}, {"x", 900}, {"y", 600}}}));
    ASSERT_TRUE(stepUntil([&] { return !scene->stationModel().isOpen(); }));
    frames(1);
    EXPECT_FALSE(panel->visible);
    // A closed window must also leave the scene's order of open panels.
    EXPECT_TRUE(std::ranges::find(scene->openPanelOrder(), panel) == scene->openPanelOrder().end());
}

// A farm plot stands where its picture is: the own plot's bed of soil is drawn around (480, 190),
// on the road, and a click there opens the plot, while a click just beside the bed only walks.
TEST_F(WorldSceneStationsTest, AFarmPlotIsDrawnAndClickedWhereItsBedIs) {
    enter();
    const game::Station& plot = scene->gameSession().world.stations.stations().at("st-plot-1");
    ASSERT_FALSE(plot.image_filepath.empty()) << "the plot names its picture";
    ASSERT_TRUE(stepUntil([&] { return scene->art().imageSize(plot.image_filepath, 0).first > 0; }));
    const auto [bedW, bedH] = scene->art().imageSize(plot.image_filepath, 0);
    // The bed is centred on the plot's position: a 64 x 32 picture at (480, 190) gives a left edge
    // of 448 and a bottom edge of 206.
    const double left = plot.x - bedW / 2, bottom = plot.y + bedH / 2;
    frames(10);  // the fade-in
    const assets::Image frame = drawnFrame();
    keepPicture(frame, "farm-plots.png");
    // The bed's lower half is bare soil, darker than the road below it.
    const game::Vec2 soil = onScreen(left + 10, bottom - 10);
    const game::Vec2 road = onScreen(plot.x, bottom + 8);
    const Rgb bed = pixel(frame, static_cast<int>(soil.x), static_cast<int>(soil.y));
    const Rgb beside = pixel(frame, static_cast<int>(road.x), static_cast<int>(road.y));
    // Only the green channel is compared; the road must be more than 30 greener than the soil.
    EXPECT_GT(beside.g - bed.g, 30) << "soil " << bed.r << "," << bed.g << "," << bed.b << " road " << beside.r << ","
                                    << beside.g << "," << beside.b;

    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    // Four pixels left of the bed is open ground: the click only sends a walk and must not open
    // the plot.
    clickWorld(left - 4, plot.y);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    // The view follows the walk: the next click is aimed once it has ended.
    ASSERT_TRUE(stepUntil([&] { return !scene->gameSession().world.myCharacter()->walk; }));
    EXPECT_FALSE(scene->stationModel().isOpen()) << "beside the bed is open ground";
    openStation(left + 10, bottom - 10, "st-plot-1");
}

TEST_F(WorldSceneStationsTest, StationWindowScreenshot) {
    enter();
    equipSmith();
    openStation(380, 230, "st-anvil-1");
    clickLine(0);
    // Ten frames let the fade-in finish before the picture is kept.
    frames(10);
    keepPicture(drawnFrame(), "station-anvil.png");
}

// Another player's plot is titled with its owner's name, who is in the zone: the rider Wren.
TEST_F(WorldSceneStationsTest, AnotherPlayersPlotNamesItsOwner) {
    enter();
    openStation(660, 150, "st-plot-2");
    // The title uses the owner's name, which the scene knows because the owner is in the zone.
    EXPECT_EQ(panel->titleLabel->text, "Wren's garden");
    keepPicture(drawnFrame(), "station-foreign-plot.png");
}

}  // namespace
}  // namespace talmire::app
