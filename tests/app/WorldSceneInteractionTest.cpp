#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "WorldSceneFixture.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/MerchantActionButton.h"
#include "app/hud/NoticeBanner.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/panels/QuestDialogPanel.h"
#include "app/session/GameSession.h"
#include "assets/Image.h"
#include "core/Files.h"
#include "game/play/AbilityTargeting.h"
#include "game/world/CharacterPoints.h"
#include "game/world/HitBoxes.h"
#include "game/world/Interaction.h"
#include "game/world/KeyboardMovement.h"
#include "game/items/LootState.h"
#include "game/items/MerchantModel.h"
#include "game/play/QuestDialogModel.h"
#include "net/GameConnection.h"
#include "support/Patience.h"
#include "ui/Font.h"
#include "ui/TextBlock.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Clicks on the development server's sample world: the own character at (480, 320), the grey
// wolf 80 units east (30 hp, 10 per Strike), the trader, the quest giver Old Maren to the west,
// the copper ore item and the corpse of an old wolf.
class WorldSceneInteractionTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        ASSERT_TRUE(stepUntil([&] {
            return scene->isControllable() && world().findCharacter("npc-sage-1") != nullptr &&
                   world().findZoneItem("zi-1") != nullptr;
        }));
        frames(3);
    }

    game::World& world() { return scene->gameSession().world; }
    const game::Character& own() { return *world().myCharacter(); }

    std::optional<ScreenPoint> pointWhere(game::Vec2 near, const std::function<bool(game::Vec2)>& wanted) {
        return screenPointWhere(*scene, near, wanted);
    }
    std::optional<ScreenPoint> interactionPoint(game::Vec2 near, game::InteractionKind kind, const std::string& id) {
        return pointWhere(near, [&](game::Vec2 p) {
            const auto found = scene->interactionAt(p);
            return found && found->kind == kind && found->id == id;
        });
    }
    std::optional<ScreenPoint> groundPoint(game::Vec2 near) {
        return pointWhere(near, [&](game::Vec2 p) { return !scene->interactionAt(p) && !scene->characterAt(p, {}); });
    }
    // A point on the wolf that holds no interaction, so that a click there selects it.
    std::optional<ScreenPoint> wolfPoint() {
        return pointWhere({580, 340}, [&](game::Vec2 p) {
            const game::Character* c = scene->characterAt(p, own().id);
            return c != nullptr && c->id == "npc-wolf-1" && !scene->interactionAt(p);
        });
    }
    void click(const ScreenPoint& p) { mouseClick(p.x, p.y); }

    // Walks to a free point near `goal` and waits until the character stands where it was sent.
    void walkNear(game::Vec2 goal) {
        const auto ground = groundPoint(goal);
        ASSERT_TRUE(ground);
        const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
        click(*ground);
        ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
        const nlohmann::json sent = nlohmann::json::parse(lastPayload("requestCharacterWalkTo"))[0];
        const game::Vec2 to{sent["x"].get<double>(), sent["y"].get<double>()};
        ASSERT_TRUE(stepUntil([&] { return !own().walk && std::hypot(own().x - to.x, own().y - to.y) < 1; }));
        frames(2);
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneInteractionTest, AClickSelectsTheMonsterASecondClearsItAndTheGroundWalks) {
    enter();
    const std::string ownId = own().id;
    const auto onWolf = wolfPoint();
    ASSERT_TRUE(onWolf);
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    click(*onWolf);
    EXPECT_EQ(scene->targetingModel().target, "npc-wolf-1");
    click(*onWolf);
    EXPECT_FALSE(scene->targetingModel().target) << "the second click clears the selection";
    frames(3);
    EXPECT_EQ(receivedNamed("requestCharacterWalkTo").size(), walks) << "selecting never walks";

    // A plain walk: the click's offset from the view's centre, scaled by the zoom, from the own position.
    const auto ground = groundPoint({400, 250});
    ASSERT_TRUE(ground);
    const render::Camera& camera = scene->overlayCamera();
    const int cx = camera.screenWidth / 2;
    const int cy = camera.screenHeight / 2;
    const game::WalkOrder expected = game::clickWalkOrder(
        {own().x, own().y}, {(ground->x - cx) / camera.zoom + cx, (ground->y - cy) / camera.zoom + cy},
        {static_cast<double>(cx), static_cast<double>(cy)});
    click(*ground);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    EXPECT_EQ(lastPayload("requestCharacterWalkTo"), "[" + game::characterWalkToPayload(ownId, expected) + "]");
    EXPECT_EQ(expected.notes, "click_movement");
}

TEST_F(WorldSceneInteractionTest, NumberKeyStrikesTheWolfUntilItDiesAndItsCorpseIsLootedAfterAWalk) {
    enter();
    const auto onWolf = wolfPoint();
    ASSERT_TRUE(onWolf);
    click(*onWolf);
    ASSERT_EQ(scene->targetingModel().target, "npc-wolf-1");

    keyDown(SDLK_1);
    EXPECT_TRUE(w.abilityBar->slot(1).pressed) << "the key flashes its slot";
    keyUp(SDLK_1);
    const game::AbilityTargeting& targeting = scene->targetingModel();
    ASSERT_TRUE(stepUntilReceived("requestUseAbility"))
        << "armed " << targeting.armedAbility.value_or("-") << ", queued " << targeting.queuedAbility.value_or("-")
        << ", pending " << targeting.pending.has_value() << ", notice " << scene->notice().text;
    // The strike aims at the middle of the wolf's feet, the 26 x 6 box at the bottom of its frame.
    EXPECT_EQ(lastPayload("requestUseAbility"),
              R"({"ability":"Strike","recipient_character_id":"npc-wolf-1","x":581.0,"y":353.0})");

    // Two more strikes; a press while the swing is under way is queued and goes out after it.
    const game::Character* wolf = world().findCharacter("npc-wolf-1");
    ASSERT_TRUE(stepUntil([&] { return wolf->vital_hp == 20; }));
    for (int hp : {10, 0}) {
        pressKey(SDLK_1);
        ASSERT_TRUE(stepUntil([&] { return wolf->vital_hp == hp; })) << hp;
    }
    ASSERT_TRUE(stepUntil([&] { return wolf->isLootableCorpse(); }));
    ASSERT_TRUE(stepUntil([&] { return !scene->targetingModel().target; })) << "a dead target is dropped";

    // From farther away, a click on the corpse walks into range and loots it on arrival.
    walkNear({300, 300});
    const auto onCorpse = interactionPoint({580, 340}, game::InteractionKind::LootCorpse, "npc-wolf-1");
    ASSERT_TRUE(onCorpse);
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    click(*onCorpse);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    EXPECT_NE(lastPayload("requestCharacterWalkTo").find(R"("notes":"queued_ability_walk")"), std::string::npos);
    EXPECT_TRUE(receivedNamed("requestLootCorpse").empty()) << "not before arriving";
    ASSERT_TRUE(stepUntilReceived("requestLootCorpse"));
    EXPECT_EQ(lastPayload("requestLootCorpse"), R"({"corpse_id":"npc-wolf-1"})");
    ASSERT_TRUE(stepUntil([&] { return w.lootPanel->visible; }));
    EXPECT_EQ(scene->lootState().corpse()->corpse_id, "npc-wolf-1");
}

// Fear drops the strike queued behind the swing under way: it never goes out, where without the
// fear it would once the swing is over (the strikes above).
TEST_F(WorldSceneInteractionTest, FearCancelsTheQueuedAbilityUse) {
    enter();
    const auto onWolf = wolfPoint();
    ASSERT_TRUE(onWolf);
    click(*onWolf);
    pressKey(SDLK_1);
    ASSERT_TRUE(stepUntil([&] { return own().cast.has_value(); })) << "the first strike swings";
    pressKey(SDLK_1);
    const game::AbilityTargeting& targeting = scene->targetingModel();
    ASSERT_TRUE(targeting.queuedAbility.has_value()) << "the second waits for the swing";

    const net::GameConnection& connection = scene->gameSession().connection;
    const std::int64_t sent = connection.sentCount("requestUseAbility");
    emit("resultApplyEffect", {{"target_id", own().id}, {"type", "fear"}, {"duration", 5000}});
    ASSERT_TRUE(stepUntil([&] { return world().isFeared(); }));
    EXPECT_FALSE(targeting.queuedAbility.has_value());
    EXPECT_FALSE(targeting.autoAttack);
    frames(40);  // well past the swing
    EXPECT_EQ(connection.sentCount("requestUseAbility"), sent);
    EXPECT_EQ(scene->awaitedAbilityUse(), 0);
}

TEST_F(WorldSceneInteractionTest, AClickOnAnItemPicksItUpAndOnTheMerchantOpensItsPanel) {
    enter();
    const auto onItem = interactionPoint({516, 356}, game::InteractionKind::PickUpItem, "zi-1");
    ASSERT_TRUE(onItem);
    click(*onItem);
    ASSERT_TRUE(stepUntilReceived("requestCharacterPickupZoneItem"));
    EXPECT_EQ(lastPayload("requestCharacterPickupZoneItem"), R"([{"zone_item_id":"zi-1"}])");

    const auto onTrader = interactionPoint({432, 432}, game::InteractionKind::Merchant, "npc-merchant-1");
    ASSERT_TRUE(onTrader);
    click(*onTrader);
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->visible; }));
    EXPECT_TRUE(scene->merchantModel().isOpen());
    EXPECT_EQ(scene->merchantModel().merchantId(), "npc-merchant-1");
}

// The own horse stands at the trader's side, its mount box reaching over his legs, and both are
// picked at the same priority by the nearer of their anchors: a click on his legs opens the trade,
// because his anchor stands at his feet as the horse's does. (Kept as trade-beside-the-horse.png.)
TEST_F(WorldSceneInteractionTest, AClickOnTheTradersLegsBesideTheHorseOpensTheTrade) {
    enter();
    const game::Character* trader = world().findCharacter("npc-merchant-1");
    const game::Character* horse = world().findCharacter("horse-c-1001");
    ASSERT_NE(trader, nullptr);
    ASSERT_NE(horse, nullptr);
    const auto bytes = core::readFileBytes(art / trader->image_filepath);
    ASSERT_TRUE(bytes) << trader->image_filepath;
    const auto picture = assets::decodeImage(*bytes);
    ASSERT_TRUE(picture) << picture.error();
    const auto drawnAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) return false;
        return picture->pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width) +
                                static_cast<std::size_t>(x)) * 4 + 3] > 0;
    };
    int bottom = -1;  // the picture's lowest drawn row, where the legs end
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            if (drawnAt(x, y)) bottom = y;
    ASSERT_GE(bottom, 12);
    const game::Bounds mountBox =
        game::ownMountBox(game::feetPoint(*horse, world().spritesheets.find(horse->spritesheet_id)));
    // A drawn pixel of the legs (the lowest 12 drawn rows) that the horse's mount box also holds.
    const auto onLegs = pointWhere({trader->x + picture->width / 2.0, trader->y + bottom}, [&](game::Vec2 p) {
        const int px = static_cast<int>(std::floor(p.x - trader->x));
        const int py = static_cast<int>(std::floor(p.y - trader->y));
        return py > bottom - 12 && drawnAt(px, py) && game::boxContains(mountBox, p);
    });
    ASSERT_TRUE(onLegs) << "the horse's mount box reaches over the trader's legs";

    click(*onLegs);
    ASSERT_TRUE(stepUntil([&] { return w.merchantPanel->visible; }));
    EXPECT_EQ(scene->merchantModel().merchantId(), "npc-merchant-1");
    EXPECT_TRUE(receivedNamed("requestMount").empty());
    EXPECT_FALSE(own().mounted);
    frames(3);
    keepPicture(drawnFrame(), "trade-beside-the-horse.png");
}

TEST_F(WorldSceneInteractionTest, TheQuestGiversDialogAcceptsAndClosesWhenThePlayerWalksAway) {
    enter();
    const auto onGiver = interactionPoint({360, 360}, game::InteractionKind::QuestGiver, "npc-sage-1");
    ASSERT_TRUE(onGiver);
    click(*onGiver);
    ASSERT_TRUE(stepUntilReceived("requestInteractQuestNPC"));
    EXPECT_EQ(lastPayload("requestInteractQuestNPC"), R"({"npc_id":"npc-sage-1"})");
    ASSERT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
    EXPECT_EQ(scene->questDialogModel().mode(), 1);
    EXPECT_TRUE(w.questDialogPanel->acceptButton->visible);
    EXPECT_EQ(w.questDialogPanel->acceptButton->label, "Accept Quest");
    ASSERT_FALSE(w.questDialogPanel->textBlock->paragraphs.empty());
    EXPECT_EQ(w.questDialogPanel->textBlock->paragraphs[0].text, "Wolves at the Gate");
    EXPECT_EQ(w.questDialogPanel->textBlock->paragraphs[1].text, "Primary Quest");
    frames(3);
    keepPicture(drawnFrame(), "quest-dialog.png");

    const ui::Rect accept = w.questDialogPanel->acceptButton->rect;
    mouseClick(accept.x + accept.w / 2, accept.y + accept.h / 2);
    ASSERT_TRUE(stepUntilReceived("requestAcceptQuest"));
    EXPECT_EQ(lastPayload("requestAcceptQuest"), R"({"npc_id":"npc-sage-1","quest_id":"q-wolves"})");
    EXPECT_FALSE(w.questDialogPanel->visible);
    EXPECT_FALSE(scene->questDialogModel().open);

    // Asked again: the quest under way, without a button; walking away closes it.
    click(*onGiver);
    ASSERT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
    EXPECT_EQ(scene->questDialogModel().dialogue.status, "progress");
    EXPECT_FALSE(w.questDialogPanel->acceptButton->visible);
    const auto away = groundPoint({640, 470});
    ASSERT_TRUE(away);
    click(*away);
    ASSERT_TRUE(stepUntil([&] { return !w.questDialogPanel->visible; }));
    EXPECT_FALSE(scene->questDialogModel().open);
    const game::Character* giver = world().findCharacter("npc-sage-1");
    const game::Vec2 a = world().characterAnchor(*giver);
    const game::Vec2 b = world().characterAnchor(own());
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 200) << "closed by distance, not by the click";
}

// A click on Hollis while a click-walk carries her past him, within his reach: the trade opens
// at once and she stops there, so it stays open. The server's walks move on the test's clock,
// paced so that the server has her at the point of the walk nearest to him; the scene's clock
// stands still while the stop's answer travels, so how far she walks meanwhile never depends on
// how busy the machine is. Only his anchor and figure are read, wherever his sheet puts them.
TEST_F(WorldSceneInteractionTest, AClickOnTheTraderDuringAWalkStopsHerWithinReachAndTheTradeStaysOpen) {
    control("POST", "config", {{"logSent", true}});
    enter();
    const game::Character& trader = *world().findCharacter("npc-merchant-1");
    const game::Vec2 hollis = world().characterAnchor(trader);
    const game::Bounds body = game::characterSpriteBox(trader, world().spritesheets.find(trader.spritesheet_id));
    const auto ownAnchor = [&] { return world().characterAnchor(own()); };
    const auto reachOf = [&](game::Vec2 a) { return std::hypot(a.x - hollis.x, a.y - hollis.y); };
    // Walks move her position; what is in reach is measured from her anchor.
    const game::Vec2 offset{ownAnchor().x - own().x, ownAnchor().y - own().y};

    // From well out of his reach to the west, along a line that passes below his figure.
    const double lineY = std::max(hollis.y + 60, body.y + body.h + 30);
    const game::Vec2 start{hollis.x - 280 - offset.x, lineY - offset.y};
    ASSERT_EQ(control("POST", "place", {{"x", start.x}, {"y", start.y}}).value("clients", 0), 1);
    ASSERT_TRUE(stepUntil([&] { return own().x == start.x && own().y == start.y && !own().walk; }));
    ASSERT_GT(reachOf(ownAnchor()), 250);
    ASSERT_EQ(control("POST", "pace-walks", {{"ms", 0}}).value("clients", 0), 1);

    const auto east = pointWhere({hollis.x + 200, lineY}, [&](game::Vec2 p) {
        return std::abs(p.y - lineY) < 4 && !scene->interactionAt(p) && !scene->characterAt(p, {});
    });
    ASSERT_TRUE(east);
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    click(*east);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    EXPECT_NE(lastPayload("requestCharacterWalkTo").find(R"("notes":"click_movement")"), std::string::npos);
    ASSERT_TRUE(stepUntil([&] { return own().walk.has_value(); }));
    const game::Vec2 to = own().walk->target;

    // The point of the walk nearest to him, where the server is to have her when the stop comes.
    const game::Vec2 along{to.x - start.x, to.y - start.y};
    const double length = std::hypot(along.x, along.y);
    ASSERT_GT(length, 0);
    const double nearest = std::clamp(((hollis.x - offset.x - start.x) * along.x + (hollis.y - offset.y - start.y) * along.y) /
                                          length, 0.0, length);
    const game::Vec2 stopAt{start.x + along.x * nearest / length, start.y + along.y * nearest / length};
    ASSERT_LT(reachOf({stopAt.x + offset.x, stopAt.y + offset.y}), 160) << "the walk passes within his reach";
    // The development server moves a walker its speed in units thirty times a second.
    const auto paced = static_cast<int>(std::lround(nearest / (game::kWalkSpeed * 30) * 1000));
    ASSERT_EQ(control("POST", "pace-walks", {{"ms", paced}}).value("clients", 0), 1);

    // Within his reach, still walking: a click on the middle of his figure.
    ASSERT_TRUE(stepUntil([&] { return !own().walk || reachOf(ownAnchor()) <= 185; }));
    ASSERT_TRUE(own().walk) << "the walk ended short at " << own().x << ", " << own().y;
    const auto onTrader = interactionPoint({body.x + body.w / 2, body.y + body.h / 2}, game::InteractionKind::Merchant,
                                           "npc-merchant-1");
    ASSERT_TRUE(onTrader);
    const net::GameConnection& connection = scene->gameSession().connection;
    const std::int64_t stops = connection.sentCount("requestStopMovement");
    mouseDown(onTrader->x, onTrader->y);
    mouseUp(onTrader->x, onTrader->y);
    ASSERT_TRUE(w.merchantPanel->visible) << "the trade opens at once";
    ASSERT_EQ(connection.sentCount("requestStopMovement"), stops + 1) << "the click stops the walk";

    // The walk ends where the server stopped it.
    const auto stoppedAt = [&]() -> std::optional<game::Vec2> {
        const nlohmann::json clients = control("GET", "clients");
        if (!clients.is_array() || clients.empty()) return std::nullopt;
        for (const auto& event : clients.back().value("sent", nlohmann::json::array())) {
            if (event.size() < 2 || event[0] != "resultMoveCharacter" || !event[1].is_string()) continue;
            const nlohmann::json moves = nlohmann::json::parse(event[1].get<std::string>(), nullptr, false);
            if (moves.is_array() && !moves.empty() && moves[0].value("reason", "") == "stop")
                return game::Vec2{moves[0].value("x", 0.0), moves[0].value("y", 0.0)};
        }
        return std::nullopt;
    };
    std::optional<game::Vec2> stopped;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (stopped = stoppedAt()) && !own().walk && own().x == stopped->x && own().y == stopped->y; },
        [&] { step(*app, 0); }));
    EXPECT_NEAR(own().x, stopAt.x, 1);
    EXPECT_NEAR(own().y, stopAt.y, 1);

    // She stands beside him and the trade stays open, well past the moment it used to close.
    frames(15);
    EXPECT_FALSE(own().walk);
    EXPECT_TRUE(w.merchantPanel->visible);
    EXPECT_TRUE(scene->merchantModel().isOpen());
    EXPECT_LE(reachOf(ownAnchor()), 200);
    keepPicture(drawnFrame(), "trade-open-after-a-walk.png");
}

// A completed objective's mark "\u221a", which the UI face lacks, draws from the fallback face.
// The picture is kept for people to look at.
TEST_F(WorldSceneInteractionTest, TheQuestDialogDrawsTheCompletedObjectivesMark) {
    enter();
    const auto onGiver = interactionPoint({360, 360}, game::InteractionKind::QuestGiver, "npc-sage-1");
    ASSERT_TRUE(onGiver);
    click(*onGiver);
    ASSERT_TRUE(stepUntil([&] { return w.questDialogPanel->visible; }));
    emit("resultQuestDialogue",
         {{"npc_id", "npc-sage-1"}, {"status", "complete"}, {"quest_id", "q-wolves"},
          {"quest_title", "Wolves at the Gate"}, {"quest_type", "primary"},
          {"dialogue", "The gate is quiet again. Take this, with my thanks."},
          {"objectives",
           {{{"id", "o-wolf"}, {"type", "kill"}, {"target_id", "npc_wolf"}, {"target_name", "Grey Wolf"},
             {"quantity_required", 1}, {"sort_order", 1}},
            {{"id", "o-pelt"}, {"type", "collect"}, {"target_id", "wolf_pelt"}, {"target_name", "Wolf Pelt"},
             {"quantity_required", 2}, {"sort_order", 2}}}},
          {"progress",
           {{{"objective_id", "o-wolf"}, {"current_count", 1}, {"is_complete", true}},
            {{"objective_id", "o-pelt"}, {"current_count", 1}, {"is_complete", false}}}},
          {"reward_gold", 25},
          {"reward_items", {{{"name", "Health Potion"}, {"qty", 1}}}}});
    const auto markedLine = [&]() -> std::string {
        for (const auto& paragraph : w.questDialogPanel->textBlock->paragraphs)
            if (paragraph.text.find("\u221a") != std::string::npos) return paragraph.text;
        return {};
    };
    ASSERT_TRUE(stepUntil([&] { return !markedLine().empty(); }));
    EXPECT_EQ(markedLine(), "\u2022 Grey Wolf \u221a");
    EXPECT_TRUE(scene->uiRoot().theme.font->covers(0x221A));
    frames(3);
    keepPicture(drawnFrame(), "quest-dialog-complete.png");
}

}  // namespace
}  // namespace talmire::app
