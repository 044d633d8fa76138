// The whole client played from its first scene to the world and through it, the way a player
// plays it: the App built as the program's entry builds it, in a hidden window, against the
// development server's scripted world, driven only by SDL events pushed into the App's queue and
// by the server's test controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/startup/Startup.h"
#include "app/feedback/SoundLoader.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/LoginWidgets.h"
#include "app/frontend/UpdateScene.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassBar.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/FrameName.h"
#include "app/hud/MerchantActionButton.h"
#include "app/hud/NoticeBanner.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/TargetFrame.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/panels/QuestDialogPanel.h"
#include "app/panels/StationPanel.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "app/world/WorldScene.h"
#include "app/world/ZoneTransition.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "render/Camera.h"
#include "game/combat/Ability.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "game/world/Interaction.h"
#include "game/world/KeyboardMovement.h"
#include "game/play/StationPanelModel.h"
#include "game/items/MerchantModel.h"
#include "game/play/QuestDialogModel.h"
#include "game/world/World.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"
#include "ui/SlotGrid.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;

class PlayThroughTest : public WorldSceneTest {
protected:
    void SetUp() override {
        startServer();
        if (HasFatalFailure()) return;

        // The program keeps its settings and asset cache in the per-user data folder; here that
        // is the test's own.
        if (const char* before = std::getenv("LOCALAPPDATA")) savedLocalAppData = before;
        ::setenv("LOCALAPPDATA", (folder->path() / "data").c_str(), 1);
        const std::string base = server->baseUrl();
        const core::EnvironmentLookup environment = [base](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "TM_BASE_URL") return base;
            return std::nullopt;
        };
        setup.reset(new ClientSetup(
            standardClientSetup(CommandLine{}, realClock, environment, core::dataDirectory(), programDirectory())));

        // As the program's window, only hidden; the UI assets are the source tree's, since the
        // test program has no link to them beside it.
        AppConfig appConfig = setup->appConfig;
        appConfig.hidden = true;
        appConfig.assetsDir = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui";
        if (__lsan_disable) appConfig.rendererDriver = "software";
        auto created = createApp(std::move(appConfig));
        ASSERT_TRUE(created) << created.error();
        app = std::move(*created);
        {
            LeakCheckPause pause;  // the window's first present, as in the other App tests
            app->frame();
        }
        app->push(std::make_unique<UpdateScene>(setup->services, std::string()));
    }

    void TearDown() override {
        app.reset();  // its scenes hold the services
        setup.reset();
        if (savedLocalAppData)
            ::setenv("LOCALAPPDATA", savedLocalAppData->c_str(), 1);
        else
            ::unsetenv("LOCALAPPDATA");
    }

    void clickOn(const ui::Widget& widget) {
        mouseClick(std::round(widget.rect.x + widget.rect.w / 2), std::round(widget.rect.y + widget.rect.h / 2));
    }
    void picture(const std::string& stage) { keepPicture(drawnFrame(), "play-through-" + stage + ".png"); }

    // The web requests the server has seen, as "METHOD url", with their bodies.
    struct WebRequest {
        std::string line;
        std::string body;
    };
    std::vector<WebRequest> webRequests(std::string_view prefix) {
        std::vector<WebRequest> found;
        auto seen = server->devServer().requests();
        EXPECT_TRUE(seen) << seen.error();
        if (!seen) return found;
        for (const auto& request : *seen) {
            const std::string url = request["url"];
            if (url.starts_with(prefix)) found.push_back({request["method"].get<std::string>() + " " + url, request["body"]});
        }
        return found;
    }
    std::vector<std::string> webLines(std::string_view prefix) {
        std::vector<std::string> lines;
        for (const auto& r : webRequests(prefix)) lines.push_back(r.line);
        return lines;
    }

    // The world scene's parts, once it is on top.
    game::World& world() { return scene->gameSession().world; }
    const game::Character& own() { return *world().myCharacter(); }
    double hpOf(const std::string& id) {
        const game::Character* c = world().findCharacter(id);
        return c ? c->vital_hp : -1;
    }
    std::optional<ScreenPoint> interactionPoint(game::Vec2 near, game::InteractionKind kind, const std::string& id) {
        return screenPointWhere(*scene, near, [&](game::Vec2 p) {
            const auto found = scene->interactionAt(p);
            return found && found->kind == kind && found->id == id;
        });
    }
    std::optional<ScreenPoint> characterPoint(const std::string& id) {
        const game::Character* c = world().findCharacter(id);
        if (c == nullptr) return std::nullopt;
        const std::string ownId = own().id;
        return screenPointWhere(*scene, {c->x, c->y}, [&](game::Vec2 p) {
            const game::Character* at = scene->characterAt(p, ownId);
            return at != nullptr && at->id == id && !scene->interactionAt(p);
        });
    }
    // A screen point whose click on open ground walks the character to within `within` of
    // `goal`: a click walks by its offset from the view's centre, which is not the world point
    // under it where the view meets the zone's edge.
    std::optional<ScreenPoint> clickWalkingTo(game::Vec2 goal, double within) {
        const render::Camera& camera = scene->overlayCamera();
        const int cx = camera.screenWidth / 2, cy = camera.screenHeight / 2;
        const game::Vec2 from{own().x, own().y};
        const double x0 = cx + (goal.x - from.x) * camera.zoom, y0 = cy + (goal.y - from.y) * camera.zoom;
        for (int radius = 0; radius <= 120; radius += 2) {
            for (int dy = -radius; dy <= radius; dy += 2) {
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    const float sx = static_cast<float>(std::round(x0 + dx)), sy = static_cast<float>(std::round(y0 + dy));
                    if (sx < 0 || sy < 0 || sx >= camera.screenWidth || sy >= camera.screenHeight) continue;
                    if (scene->uiRoot().widgetAt(sx, sy) != nullptr) continue;
                    const render::Camera::Point under = camera.screenToWorld(sx, sy);
                    if (scene->interactionAt({under.x, under.y}) || scene->characterAt({under.x, under.y}, {})) continue;
                    const game::WalkOrder order = game::clickWalkOrder(
                        from, {(sx - cx) / camera.zoom + cx, (sy - cy) / camera.zoom + cy}, {static_cast<double>(cx), static_cast<double>(cy)});
                    if (std::hypot(order.target.x - goal.x, order.target.y - goal.y) < within) return ScreenPoint{sx, sy};
                }
            }
        }
        return std::nullopt;
    }

    // The payload of the last walk the server received, as its one-element array's record.
    nlohmann::json lastWalk() { return nlohmann::json::parse(lastPayload("requestCharacterWalkTo"))[0]; }
    bool chatHas(const std::string& text) {
        const auto& lines = scene->chat().tab(0);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const game::ChatMessage& l) { return game::chatLineText(l, 0) == text; });
    }
    const game::InventoryItem* bagItem(const std::string& itemId) {
        for (const auto& item : world().inventory.items())
            if (item.item_id == itemId) return &item;
        return nullptr;
    }
    // Clicks the cell of the grid that shows the entry; false when none does.
    bool clickCell(ui::SlotGrid& grid, const std::string& id) {
        for (std::size_t i = 0; i < grid.slots.size(); ++i) {
            if (grid.slots[i].id != id) continue;
            const ui::Rect r = grid.slotRect(static_cast<int>(i));
            mouseClick(std::round(r.x + r.w / 2), std::round(r.y + r.h / 2));
            return true;
        }
        return false;
    }
    bool gridShows(const ui::SlotGrid& grid, const std::string& id) {
        return std::any_of(grid.slots.begin(), grid.slots.end(), [&](const auto& slot) { return slot.id == id; });
    }

    // Maren's dialog opened by a click on her; its lines, once it shows.
    std::vector<std::string> questDialogLines() {
        const game::Character* giver = world().findCharacter("npc-sage-1");
        const auto onGiver = interactionPoint({giver->x + 20, giver->y + 20}, game::InteractionKind::QuestGiver, "npc-sage-1");
        EXPECT_TRUE(onGiver);
        if (!onGiver) return {};
        const std::size_t asked = receivedNamed("requestInteractQuestNPC").size();
        mouseClick(onGiver->x, onGiver->y);
        EXPECT_TRUE(stepUntilReceived("requestInteractQuestNPC", asked + 1));
        EXPECT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
        return shownQuestDialogLines();
    }
    std::vector<std::string> shownQuestDialogLines() const {
        std::vector<std::string> lines;
        for (const auto& line : w.questDialogPanel->textBlock->paragraphs) lines.push_back(line.text);
        return lines;
    }
    static bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
        return std::ranges::find(lines, line) != lines.end();
    }

    // The station's window opened by a click on the station.
    void openStation(const std::string& id) {
        const game::Station* station = world().stations.findStation(id);
        ASSERT_NE(station, nullptr) << id;
        const auto onStation = interactionPoint({station->x, station->y}, game::InteractionKind::StationOrPlot, id);
        ASSERT_TRUE(onStation) << id;
        mouseClick(onStation->x, onStation->y);
        ASSERT_TRUE(stepUntil([&] { return scene->stationModel().isOpen() && w.stationPanel->visible; })) << id;
        EXPECT_EQ(scene->stationModel().stationId(), id);
        frames(1);
    }

    // The merchant's window opened by a click on Hollis, standing beside him: the trade stays open
    // while the two figures are within reach of each other, which from wherever the last step left
    // her may be farther than the reach to the point clicked.
    void openMerchant() {
        const game::Character* trader = world().findCharacter("npc-merchant-1");
        const double besideX = trader->x + 40, besideY = trader->y;
        ASSERT_EQ(control("POST", "place", {{"x", besideX}, {"y", besideY}}).value("clients", 0), 1);
        ASSERT_TRUE(stepUntil([&] { return own().x == besideX && own().y == besideY && !own().walk; }));
        const auto onTrader = interactionPoint({trader->x + 20, trader->y + 20}, game::InteractionKind::Merchant, "npc-merchant-1");
        ASSERT_TRUE(onTrader);
        mouseClick(onTrader->x, onTrader->y);
        ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->visible; }));
    }

    // The journal asks for the quest log, which knows the turned-in quest is done: it leaves the list.
    void questLogLeavesOutTheTurnedInQuest() {
        pressKey(SDLK_j);
        ASSERT_TRUE(w.journalPanel->visible);
        ASSERT_TRUE(stepUntil([&] { return resultCame("resultQuestLog"); }));
        frames(2);
        const auto& held = world().quests.player_quests;
        const auto wolves = std::ranges::find(held, std::string("q-wolves"), &game::PlayerQuest::quest_id);
        ASSERT_NE(wolves, held.end());
        EXPECT_EQ(wolves->status, "turned_in");
        std::vector<std::string> lines;
        for (const auto& line : w.journalPanel->text->paragraphs) lines.push_back(line.text);
        EXPECT_FALSE(hasLine(lines, "Wolves at the Gate (Primary)")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(hasLine(lines, "\u221a Ore for the Smith")) << ::testing::PrintToString(lines);
        frames(1);
        picture("11c-journal-after-turn-in");
        pressKey(SDLK_j);
    }

    // Every ware has a price: the curio is bought, and so is the hammer the anvil needs.
    void buyTheCurioAndAHammer() {
        openMerchant();
        const int gold = std::stoi(w.merchantPanel->goldLabel->text.substr(6));
        struct Buy {
            const char* stock;
            const char* itemId;
            int price;
        };
        int spent = 0;
        for (const Buy& buy : {Buy{"stock-5", "curio", 45}, Buy{"stock-6", "smith_hammer", 40}}) {
            ASSERT_TRUE(clickCell(*w.merchantPanel->grid, buy.stock)) << buy.stock;
            EXPECT_TRUE(w.merchantPanel->tradeButton->enabled) << buy.stock;
            clickOn(*w.merchantPanel->tradeButton);
            spent += buy.price;
            const std::string left = "Gold: " + std::to_string(gold - spent);
            ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->goldLabel->text == left; }))
                << buy.stock << ": " << w.merchantPanel->goldLabel->text;
            EXPECT_NE(bagItem(buy.itemId), nullptr) << buy.itemId;
        }
        clickOn(*w.merchantPanel->closeButton);
    }

    // The bag opened, the item's cell chosen and "Equip" pressed; the bag stays open.
    void equipFromTheBag(const std::string& itemId) {
        pressKey(SDLK_i);
        ASSERT_TRUE(w.inventoryPanel->visible);
        ASSERT_NE(bagItem(itemId), nullptr) << itemId;
        const std::string entryId = bagItem(itemId)->id;
        ASSERT_TRUE(stepUntil([&] { return gridShows(*w.inventoryPanel->grid, entryId); }));
        ASSERT_TRUE(clickCell(*w.inventoryPanel->grid, entryId));
        clickOn(*w.inventoryPanel->equipButton);
    }

    // The hammer in the hand (in place of the dagger, once the player agrees): the anvil takes it.
    void theAnvilTakesTheHammer() {
        equipFromTheBag("smith_hammer");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(stepUntil([&] { return w.confirmPrompt->visible; })) << "the hand holds the dagger";
        clickOn(*w.confirmPrompt->confirmButton);
        ASSERT_TRUE(stepUntil([&] {
            const game::EquipmentSlot* hand = world().inventory.findEquipped("main_hand");
            return hand != nullptr && hand->item.tool_type == "hammer";
        }));
        pressKey(SDLK_i);
        openStation("st-anvil-1");
        EXPECT_TRUE(scene->stationModel().hasHammer());
        EXPECT_FALSE(w.stationPanel->hammerWarning->visible);
        frames(2);
        picture("11d-anvil-with-hammer");
        clickOn(*w.stationPanel->closeButton);
    }

    // A copper bar smelted: the ore goes from the bag and the bar comes into it.
    void smeltACopperBar() {
        const std::int64_t ore = bagItem("copper_ore")->quantity;
        openStation("st-furnace-1");
        ASSERT_FALSE(w.stationPanel->list->items.empty());
        const ui::Rect rows = w.stationPanel->list->rect;
        mouseClick(std::round(rows.x + 40), std::round(rows.y + w.stationPanel->list->rowHeight / 2));
        ASSERT_EQ(scene->stationModel().selectedId(), "copper_bar");
        clickOn(*w.stationPanel->startButton);
        ASSERT_TRUE(stepUntilReceived("requestStartSmelt"));
        ASSERT_TRUE(stepUntil([&] { return chatHas("You smelted 1x Copper Bar."); }));
        ASSERT_TRUE(stepUntil([&] { return bagItem("copper_bar") != nullptr; })) << "the bar is in the bag";
        EXPECT_EQ(bagItem("copper_bar")->quantity, 1);
        EXPECT_EQ(bagItem("copper_ore")->quantity, ore - 2);
    }

    // The pond south of the path is water: a walk into it ends on its shore.
    void aWalkIntoThePondEndsOnItsShore() {
        // The pond's cells, as the sample ground lays them out (32-unit cells).
        const auto inPond = [](double x, double y) {
            const int col = static_cast<int>(std::floor(x / 32)), row = static_cast<int>(std::floor(y / 32));
            return (col - 22) * (col - 22) + (row - 16) * (row - 16) < 20;
        };
        const game::Vec2 water{720, 470};
        ASSERT_TRUE(inPond(water.x, water.y));
        const auto onWater = clickWalkingTo(water, 40);
        ASSERT_TRUE(onWater);
        const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
        const auto moves = static_cast<std::size_t>(std::ranges::count(resultNames, std::string("resultMoveCharacter")));
        mouseClick(onWater->x, onWater->y);
        ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
        ASSERT_TRUE(stepUntil([&] { return !own().walk && resultCame("resultMoveCharacter", moves + 1); }));
        EXPECT_FALSE(inPond(own().x, own().y)) << own().x << ", " << own().y;
        EXPECT_GT(std::hypot(own().x - water.x, own().y - water.y), 30) << "it stopped short of the water";
        frames(3);
        picture("11f-pond-shore");
    }

    // The names of the results the server has sent since the world scene came up.
    std::vector<std::string> resultNames;
    bool resultCame(const std::string& name, std::size_t count = 1) {
        return std::ranges::count(resultNames, name) >= static_cast<std::ptrdiff_t>(count);
    }

    core::RealClock realClock;
    std::unique_ptr<ClientSetup> setup;
    std::optional<std::string> savedLocalAppData;
    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(PlayThroughTest, FromTheLoginScreenThroughTheWorldAndBackAfterTheSessionEnds) {
    // Not an installed copy: the update check gives way to the login screen.
    ASSERT_TRUE(stepUntil([&] { return top<LoginScene>() != nullptr; }));
    {
        LoginScene& login = *top<LoginScene>();
        EXPECT_EQ(login.userField().text, "");
        clickOn(login.userField());
        typeText("ayla");
        clickOn(login.passwordField());
        typeText("correct horse");
        EXPECT_EQ(login.userField().text, "ayla");
        EXPECT_EQ(login.passwordField().text, "correct horse");
        frames(2);
        picture("01-login");
        clickOn(login.loginButton());
        EXPECT_TRUE(login.passwordField().text.empty()) << "the typed password is wiped once handed over";
    }

    // The account's characters; the first is picked and entered.
    ASSERT_TRUE(stepUntil([&] { return top<CharacterSelectScene>() != nullptr; }));
    const auto logins = webRequests("/login");
    ASSERT_EQ(logins.size(), 2u) << "the form, then the sign-in";
    EXPECT_EQ(logins[1].line, "POST /login");
    EXPECT_NE(logins[1].body.find("username=ayla"), std::string::npos) << logins[1].body;
    {
        CharacterSelectScene& select = *top<CharacterSelectScene>();
        ASSERT_TRUE(stepUntil([&] { return select.state() == CharacterSelectScene::State::Ready; }))
            << select.status().text;
        ASSERT_EQ(select.characterList().size(), 3u);
        EXPECT_EQ(select.characterList()[0].id, "c-1001");
        clickOn(select.slot(0));
        EXPECT_EQ(select.selectedSlot(), 0);
        frames(2);
        picture("02-character-select");
        clickOn(select.enterButtonWidget());
    }
    EXPECT_TRUE(stepUntil([&] { return webLines("/api/characters/").size() >= 1; }));
    EXPECT_EQ(webLines("/api/characters/"), std::vector<std::string>{"POST /api/characters/c-1001/select"});

    // Loading, then the world with the character in it and its neighbours about.
    ASSERT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
    scene = top<WorldScene>();
    w = scene->widgets();
    scene->gameSession().listeners.push_back(
        [this](std::string_view name, const nlohmann::json&) { resultNames.emplace_back(name); });
    ASSERT_TRUE(stepUntil(
        [&] {
            return scene->isControllable() && world().findCharacter("npc-sage-1") && world().findCharacter("npc-merchant-1") &&
                   world().findCharacter("npc-wolf-1") && world().inventory.items().size() >= 8;
        }));
    {
        const nlohmann::json clients = control("GET", "clients");
        ASSERT_EQ(clients.size(), 1u);
        EXPECT_EQ(clients[0]["user"], "ayla");
        EXPECT_EQ(clients[0]["character_id"], "c-1001");
    }
    ASSERT_TRUE(stepUntil([&] { return w.playerFrame->visible; }));
    EXPECT_FALSE(w.targetFrame->visible);
    frames(3);
    picture("03-world");

    // Walking with the keyboard: W walks north until it is let go.
    const double startY = own().y;
    keyDown(SDLK_w);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo"));
    EXPECT_EQ(lastWalk()["notes"], "keyboard_movement");
    EXPECT_LT(lastWalk()["y"].get<double>(), startY);
    ASSERT_TRUE(stepUntil([&] { return own().y < startY - 10; }));
    keyUp(SDLK_w);
    ASSERT_TRUE(stepUntilReceived("requestStopMovement"));
    ASSERT_TRUE(stepUntil([&] { return !own().walk; }));
    frames(2);

    // Walking by a click on open ground: the character goes there.
    {
        const auto ground = clickWalkingTo({440, 300}, 4);
        ASSERT_TRUE(ground);
        const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
        mouseClick(ground->x, ground->y);
        ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
        const nlohmann::json walk = lastWalk();
        EXPECT_EQ(walk["notes"], "click_movement");
        EXPECT_EQ(walk["character_id"], "c-1001");
        const game::Vec2 to{walk["x"].get<double>(), walk["y"].get<double>()};
        EXPECT_LT(std::hypot(to.x - 440, to.y - 300), 20);
        ASSERT_TRUE(stepUntil([&] { return !own().walk && std::hypot(own().x - to.x, own().y - to.y) < 1; }));
    }
    frames(2);
    picture("04-walked");

    // Old Maren offers her quest in her dialog; it is accepted there.
    const auto onGiver = [&] {
        const game::Character* giver = world().findCharacter("npc-sage-1");
        return interactionPoint({giver->x + 20, giver->y + 20}, game::InteractionKind::QuestGiver, "npc-sage-1");
    };
    {
        const auto giver = onGiver();
        ASSERT_TRUE(giver);
        mouseClick(giver->x, giver->y);
        ASSERT_TRUE(stepUntilReceived("requestInteractQuestNPC"));
        EXPECT_EQ(lastPayload("requestInteractQuestNPC"), R"({"npc_id":"npc-sage-1"})");
        ASSERT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
        EXPECT_EQ(scene->questDialogModel().dialogue.status, "offer");
        ASSERT_GE(w.questDialogPanel->textBlock->paragraphs.size(), 2u);
        EXPECT_EQ(w.questDialogPanel->textBlock->paragraphs[0].text, "Wolves at the Gate");
        EXPECT_EQ(w.questDialogPanel->acceptButton->label, "Accept Quest");
        frames(2);
        picture("05-quest-offer");
        clickOn(*w.questDialogPanel->acceptButton);
        ASSERT_TRUE(stepUntilReceived("requestAcceptQuest"));
        EXPECT_EQ(lastPayload("requestAcceptQuest"), R"({"npc_id":"npc-sage-1","quest_id":"q-wolves"})");
        EXPECT_FALSE(w.questDialogPanel->visible);
    }

    // The grey wolf: a click selects it, the number key strikes it until it dies.
    {
        const auto wolf = characterPoint("npc-wolf-1");
        ASSERT_TRUE(wolf);
        mouseClick(wolf->x, wolf->y);
        ASSERT_EQ(scene->targetingModel().target, "npc-wolf-1");
        frames(1);
        EXPECT_TRUE(w.targetFrame->visible);
        EXPECT_EQ(w.targetFrame->nameLabel->text, "Grey Wolf");
        EXPECT_EQ(w.targetFrame->hpBar->text, "30 / 30");
        pressKey(SDLK_1);
        ASSERT_TRUE(stepUntilReceived("requestUseAbility"));
        const nlohmann::json use = nlohmann::json::parse(lastPayload("requestUseAbility"));
        EXPECT_EQ(use["ability"], "Strike");
        EXPECT_EQ(use["recipient_character_id"], "npc-wolf-1");
        ASSERT_TRUE(stepUntil([&] { return hpOf("npc-wolf-1") == 20; }));
        frames(3);
        picture("06-target");
        for (int hp : {10, 0}) {
            pressKey(SDLK_1);
            ASSERT_TRUE(stepUntil([&] { return hpOf("npc-wolf-1") == hp; })) << hp;
        }
        EXPECT_EQ(receivedNamed("requestUseAbility").size(), 3u);
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter("npc-wolf-1")->isLootableCorpse(); }));
        ASSERT_TRUE(stepUntil([&] { return !scene->targetingModel().target && !w.targetFrame->visible; }))
            << "a dead target is dropped";
        // It falls and then lies by its sheet's own frames, no longer standing as it did alive.
        const game::Spritesheet* sheet = world().spritesheets.find(world().findCharacter("npc-wolf-1")->spritesheet_id);
        ASSERT_NE(sheet, nullptr) << "the wolf is drawn from a spritesheet";
        for (const char* name : {"death", "dead"}) EXPECT_NE(game::findAnimation(*sheet, name), nullptr) << name;
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter("npc-wolf-1")->spritesheet_selected == "dead"; }));
        frames(2);
        picture("06a-wolf-dead");
    }

    // Its corpse is looted: the window lists the pelt, a click takes it into the bag. (While the
    // last strike is still under way, a click on a corpse out of reach would only walk.)
    {
        ASSERT_TRUE(stepUntil([&] { return !scene->targetingModel().isBusy(world()); }));
        const game::Character* corpse = world().findCharacter("npc-wolf-1");
        const auto onCorpse = interactionPoint({corpse->x + 20, corpse->y + 20}, game::InteractionKind::LootCorpse, "npc-wolf-1");
        ASSERT_TRUE(onCorpse);
        mouseClick(onCorpse->x, onCorpse->y);
        ASSERT_TRUE(stepUntilReceived("requestLootCorpse"));
        EXPECT_EQ(lastPayload("requestLootCorpse"), R"({"corpse_id":"npc-wolf-1"})");
        ASSERT_TRUE(stepUntil([&] { return w.lootPanel->visible; }));
        EXPECT_EQ(w.lootPanel->title->text, "Loot - Grey Wolf");
        EXPECT_EQ(w.lootPanel->list->items, std::vector<std::string>{"Wolf Pelt x1"});
        frames(2);
        picture("07-loot");
        const ui::Rect list = w.lootPanel->list->rect;
        mouseClick(std::round(list.x + 30), std::round(list.y + 10));
        ASSERT_TRUE(stepUntilReceived("requestLootCorpseItem"));
        EXPECT_EQ(lastPayload("requestLootCorpseItem"), R"({"corpse_id":"npc-wolf-1","inventory_item_id":"loot-w1"})");
        ASSERT_TRUE(stepUntil([&] { return bagItem("wolf_pelt") != nullptr && w.lootPanel->list->items.empty(); }));
        EXPECT_TRUE(w.lootPanel->emptyLabel->visible);
        clickOn(*w.lootPanel->closeButton);
        EXPECT_FALSE(w.lootPanel->visible);
    }
    const std::string peltId = bagItem("wolf_pelt")->id;
    pressKey(SDLK_i);
    ASSERT_TRUE(w.inventoryPanel->visible);
    ASSERT_TRUE(stepUntil([&] { return gridShows(*w.inventoryPanel->grid, peltId); }));
    frames(2);
    picture("08-inventory");
    pressKey(SDLK_i);
    EXPECT_FALSE(w.inventoryPanel->visible);

    // The trader: a potion bought, the pelt sold.
    {
        ASSERT_NO_FATAL_FAILURE(openMerchant());
        EXPECT_EQ(w.merchantPanel->title->text, "Hollis the Trader");
        EXPECT_EQ(w.merchantPanel->goldLabel->text, "Gold: 100");
        ASSERT_TRUE(clickCell(*w.merchantPanel->grid, "stock-1"));
        clickOn(*w.merchantPanel->tradeButton);
        ASSERT_TRUE(stepUntilReceived("requestCharacterBuyMerchantInventoryItem"));
        EXPECT_EQ(lastPayload("requestCharacterBuyMerchantInventoryItem"),
                  R"([{"character_id":"c-1001","inventory_item_id":"stock-1","quantity":1,"target_id":"npc-merchant-1"}])");
        ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->goldLabel->text == "Gold: 70"; }))
            << w.merchantPanel->goldLabel->text;
        EXPECT_EQ(bagItem("health_potion")->quantity, 6);

        clickOn(*w.merchantPanel->sellTab);
        EXPECT_EQ(w.merchantPanel->tradeButton->label, "Sell");
        ASSERT_TRUE(stepUntil([&] { return gridShows(*w.merchantPanel->grid, peltId); }));
        ASSERT_TRUE(clickCell(*w.merchantPanel->grid, peltId));
        frames(2);
        picture("09-merchant");
        clickOn(*w.merchantPanel->tradeButton);
        ASSERT_TRUE(stepUntilReceived("requestCharacterSellMerchantInventoryItem"));
        EXPECT_EQ(lastPayload("requestCharacterSellMerchantInventoryItem"),
                  R"([{"character_id":"c-1001","inventory_item_id":")" + peltId +
                      R"(","quantity":1,"target_id":"npc-merchant-1"}])");
        ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->goldLabel->text == "Gold: 82"; }))
            << w.merchantPanel->goldLabel->text;
        EXPECT_EQ(bagItem("wolf_pelt"), nullptr);
        clickOn(*w.merchantPanel->closeButton);
        EXPECT_FALSE(w.merchantPanel->visible);
    }

    // A line said in the chat goes out and comes back under the character's name.
    {
        pressKey(SDLK_RETURN);
        typeText("Fair winds, Mistvale!");
        pressKey(SDLK_RETURN);
        ASSERT_TRUE(stepUntilReceived("requestSendMessage"));
        EXPECT_EQ(receivedNamed("requestSendMessage").back()[0], "Fair winds, Mistvale!");
        const std::string line = own().name + ": Fair winds, Mistvale!";
        ASSERT_TRUE(stepUntil([&] { return chatHas(line); })) << line;
        EXPECT_EQ(w.chatPanel->input->text, "");
        frames(2);
        picture("10-chat");
    }

    // Maren counts both objectives: the wolf is dead, but its one pelt went to the trader.
    {
        const std::vector<std::string> lines = questDialogLines();
        EXPECT_EQ(scene->questDialogModel().dialogue.status, "progress");
        EXPECT_TRUE(hasLine(lines, "\u2022 Grey Wolf \u221A")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(hasLine(lines, "\u2022 Wolf Pelt (0/2)")) << ::testing::PrintToString(lines);
        clickOn(*w.questDialogPanel->closeButton);
        EXPECT_FALSE(w.questDialogPanel->visible);
    }

    // The old wolf's corpse gives two more pelts.
    {
        const game::Character* corpse = world().findCharacter("npc-wolf-2");
        ASSERT_NE(corpse, nullptr);
        const auto onCorpse = interactionPoint({corpse->x + 20, corpse->y + 20}, game::InteractionKind::LootCorpse, "npc-wolf-2");
        ASSERT_TRUE(onCorpse);
        mouseClick(onCorpse->x, onCorpse->y);
        ASSERT_TRUE(stepUntil([&] { return w.lootPanel->visible && !w.lootPanel->list->items.empty(); }));
        EXPECT_EQ(w.lootPanel->list->items, (std::vector<std::string>{"Wolf Pelt x2", "Copper Ore x1"}));
        const ui::Rect list = w.lootPanel->list->rect;
        mouseClick(std::round(list.x + 30), std::round(list.y + 10));
        ASSERT_TRUE(stepUntil([&] { return bagItem("wolf_pelt") != nullptr && bagItem("wolf_pelt")->quantity == 2; }));
        clickOn(*w.lootPanel->closeButton);
    }

    // With the wolf dead and two pelts in the bag, Maren takes the quest back and pays for it.
    {
        const auto giver = onGiver();
        ASSERT_TRUE(giver);
        const std::size_t asked = receivedNamed("requestInteractQuestNPC").size();
        mouseClick(giver->x, giver->y);
        ASSERT_TRUE(stepUntilReceived("requestInteractQuestNPC", asked + 1));
        ASSERT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
        EXPECT_EQ(scene->questDialogModel().dialogue.status, "complete");
        EXPECT_EQ(w.questDialogPanel->acceptButton->label, "Turn In");
        const std::vector<std::string> lines = shownQuestDialogLines();
        EXPECT_TRUE(hasLine(lines, "\u2022 Wolf Pelt (2/2) \u221A")) << ::testing::PrintToString(lines);
        frames(2);
        picture("11-quest-turn-in");
        clickOn(*w.questDialogPanel->acceptButton);
        ASSERT_TRUE(stepUntilReceived("requestTurnInQuest"));
        EXPECT_EQ(lastPayload("requestTurnInQuest"), R"({"npc_id":"npc-sage-1","quest_id":"q-wolves"})");
        ASSERT_TRUE(stepUntil([&] { return chatHas("+25 Gold"); }));
        EXPECT_TRUE(chatHas("Quest complete: Wolves at the Gate"));
        EXPECT_FALSE(w.questDialogPanel->visible);
    }

    // The turn-in's bag holds what it held and the rewards; the merchant counts the gold in it.
    {
        ASSERT_TRUE(stepUntil([&] { return bagItem("health_potion") && bagItem("health_potion")->quantity == 7; }));
        EXPECT_EQ(bagItem("copper_ore")->quantity, 6);
        EXPECT_NE(bagItem("iron_sword"), nullptr);
        EXPECT_EQ(bagItem("wolf_pelt"), nullptr) << "the pelts were handed over";
        ASSERT_NO_FATAL_FAILURE(openMerchant());
        EXPECT_EQ(w.merchantPanel->goldLabel->text, "Gold: 107");
        ASSERT_TRUE(clickCell(*w.merchantPanel->grid, "stock-1"));
        EXPECT_TRUE(w.merchantPanel->tradeButton->enabled) << "the potion is affordable";
        EXPECT_EQ(w.merchantPanel->quantityLabel->text, "1");
        frames(2);
        picture("11a-merchant-after-turn-in");
        clickOn(*w.merchantPanel->closeButton);
        EXPECT_FALSE(w.merchantPanel->visible);
    }

    questLogLeavesOutTheTurnedInQuest();
    buyTheCurioAndAHammer();

    // The cap put on from the bag: the player keeps its look.
    {
        ASSERT_TRUE(own().layered_appearance.has_value());
        const std::string body = own().layered_appearance->body;
        const std::size_t layers = own().layered_appearance->layers.size();
        equipFromTheBag("leather_cap");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(stepUntilReceived("requestEquipItem"));
        ASSERT_TRUE(stepUntil([&] { return world().inventory.findEquipped("head") != nullptr; }));
        ASSERT_TRUE(own().layered_appearance.has_value()) << "the look went with the equip";
        EXPECT_EQ(own().layered_appearance->body, body);
        EXPECT_EQ(own().layered_appearance->layers.size(), layers);
        pressKey(SDLK_i);
        frames(3);
        picture("11b-equipped");
    }

    theAnvilTakesTheHammer();
    smeltACopperBar();
    aWalkIntoThePondEndsOnItsShore();

    // Through the portal east of the start: the curtain closes and opens in Sunreach.
    {
        const auto& objects = world().zoneObjects;
        const auto portalObject = std::ranges::find(objects, std::string("zo-portal"), &game::ZoneObject::id);
        const auto board = std::ranges::find(objects, std::string("zo-1"), &game::ZoneObject::id);
        ASSERT_NE(portalObject, objects.end());
        ASSERT_NE(board, objects.end());
        EXPECT_NE(portalObject->image_filepath, board->image_filepath) << "the portal has a picture of its own";
        const game::Vec2 portal{portalObject->x, portalObject->y};
        // No walk into Strike's reach of the wolf ends within the portal's 48 units.
        const game::Character* wolf = world().findCharacter("npc-wolf-1");
        const game::AbilityDef* strike = world().findAbility("strike");
        ASSERT_NE(strike, nullptr);
        EXPECT_GT(std::hypot(wolf->x - portal.x, wolf->y - portal.y), strike->range + 48);
        std::optional<ScreenPoint> onPortal = clickWalkingTo(portal, 20);
        if (!onPortal) {
            // Out of sight: walk towards it along the path first.
            const game::Vec2 towards{portal.x - 200, portal.y};
            const auto onTowards = clickWalkingTo(towards, 30);
            ASSERT_TRUE(onTowards);
            mouseClick(onTowards->x, onTowards->y);
            ASSERT_TRUE(stepUntil([&] { return !own().walk && std::hypot(own().x - towards.x, own().y - towards.y) < 30; }));
            onPortal = clickWalkingTo(portal, 20);
        }
        ASSERT_TRUE(onPortal);
        mouseClick(onPortal->x, onPortal->y);
        ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().covering; }));
        const nlohmann::json walk = lastWalk();
        EXPECT_LT(std::hypot(walk["x"].get<double>() - portal.x, walk["y"].get<double>() - portal.y), 48);
        ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().outerShade >= 1 || !scene->zoneCurtain().covering; }));
        picture("12-portal-curtain");
        ASSERT_TRUE(stepUntil([&] { return !scene->zoneCurtain().active; }));
        EXPECT_EQ(world().currentZoneId, "sunreach");
        ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
        frames(5);
        picture("13-sunreach");
    }

    // Back through the door: Mistvale has its people, its stations and its market board again.
    {
        const game::Vec2 door{260, 240};
        std::optional<ScreenPoint> onDoor = clickWalkingTo(door, 20);
        ASSERT_TRUE(onDoor);
        mouseClick(onDoor->x, onDoor->y);
        ASSERT_TRUE(stepUntil([&] { return world().currentZoneId == "mistvale"; }));
        for (const char* id : {"npc-sage-1", "npc-merchant-1", "npc-wolf-1", "c-rider-1"})
            EXPECT_NE(world().findCharacter(id), nullptr) << id;
        EXPECT_TRUE(world().hasZoneObject("zo-1")) << "the market board";
        EXPECT_NE(world().stations.findStation("st-anvil-1"), nullptr);
        ASSERT_TRUE(stepUntil([&] { return !scene->zoneCurtain().active && scene->isControllable(); }));
        frames(5);
        picture("13a-mistvale-after-door");
    }

    // The wolf kills the character: the death screen, then "Respawn" brings it back.
    {
        control("POST", "kill");
        ASSERT_TRUE(stepUntil([&] { return w.deathScreen->visible; }));
        EXPECT_FALSE(own().isAlive());
        EXPECT_EQ(w.deathScreen->title->text, "YOU DIED!");
        EXPECT_FALSE(scene->isControllable());
        ASSERT_TRUE(stepUntil([&] { return w.deathScreen->art.texture != 0; }));
        frames(2);
        picture("14-death");
        clickOn(*w.deathScreen->respawnButton);
        ASSERT_TRUE(stepUntilReceived("requestRespawn"));
        ASSERT_TRUE(stepUntil([&] { return !w.deathScreen->visible; }));
        EXPECT_TRUE(own().isAlive());
        EXPECT_EQ(receivedNamed("requestRespawn").size(), 1u);
        ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    }

    // The server ends the session for a reason of its own: the password is asked for again, and
    // the same session signs in, selects the character and reconnects without leaving the world.
    {
        const std::size_t loginsBefore = webLines("/login").size();
        const std::size_t connectionsBefore = control("GET", "clients").size();
        control("POST", "redirect", {{"url", ""}, {"reason", "maintenance"}, {"message", "The realm restarts."}});
        ASSERT_TRUE(stepUntil([&] { return w.reloginPrompt->visible; }));
        EXPECT_EQ(scene->gameSession().connection.state(), State::Ended);
        EXPECT_EQ(w.reloginPrompt->statusLabel->text, "The realm restarts.");
        EXPECT_EQ(w.reloginPrompt->userLabel->text, "ayla");
        EXPECT_EQ(scene->uiRoot().focus(), w.reloginPrompt->password);
        typeText("correct horse");
        frames(2);
        picture("15-relogin-prompt");
        clickOn(*w.reloginPrompt->logInButton);
        EXPECT_TRUE(w.reloginPrompt->password->text.empty()) << "the typed password is wiped";
        ASSERT_TRUE(stepUntil(
            [&] { return scene->gameSession().connection.state() == State::InWorld && !w.reloginPrompt->visible; }));
        EXPECT_EQ(top<WorldScene>(), scene);
        const auto after = webLines("/login");
        ASSERT_GT(after.size(), loginsBefore);
        EXPECT_EQ(after.back(), "POST /login");
        EXPECT_EQ(webLines("/api/characters/"),
                  (std::vector<std::string>{"POST /api/characters/c-1001/select", "POST /api/characters/c-1001/select"}));
        const nlohmann::json clients = control("GET", "clients");
        ASSERT_EQ(clients.size(), connectionsBefore + 1) << "a new connection";
        EXPECT_EQ(clients.back()["character_id"], "c-1001");
        EXPECT_TRUE(clients.back()["connected"].get<bool>());
        ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
        frames(5);
        picture("16-back-in-world");
    }

    // Every picture and sound the world named was there to fetch, and every sound decoded.
    const auto missing = server->devServer().missingAssets();
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(*missing, std::vector<std::string>{}) << "asset requests the server answered 404";
    std::vector<std::string> sounds = {"birds"};
    for (const UiSoundSpec& row : uiSoundTable) sounds.push_back(row.name);
    const auto loaded = [&](const std::string& name) { return app->sound->soundState(name) == audio::SoundState::Loaded; };
    EXPECT_TRUE(stepUntil([&] { return std::ranges::all_of(sounds, loaded); }));
    for (const std::string& name : sounds) EXPECT_TRUE(loaded(name)) << name;
}

}  // namespace
}  // namespace talmire::app
