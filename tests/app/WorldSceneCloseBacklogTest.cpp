#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "OfflineWorldSceneFixture.h"
#include "SessionFeed.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "game/social/ChatLog.h"
#include "game/world/ResultNotifications.h"

namespace talmire::app {
namespace {

using json = nlohmann::json;
using State = net::GameConnection::State;

// A world scene over a session on a scripted transport, so that a test can queue results and the
// close behind them before the scene's next frame reads any of them.
class WorldSceneCloseBacklogTest : public OfflineWorldSceneTest {
protected:
    static constexpr const char* kOwn = "c-1001";

    void SetUp() override {
        OfflineWorldSceneTest::SetUp();
        if (!app) return;
        // Decoded where it is read, as the real transport does, so that a close sees payloads.
        feed.transport().decodesTexts = true;
        feed.push("resultWorldState_MyCharacter", json{{"character_id", kOwn}, {"zone_id", "z1"}});
        feed.push("resultWorldState_Characters",
                  json::array({{{"id", kOwn}, {"name", "Ayla"}, {"type", "player"}, {"zone_id", "z1"}, {"x", 100},
                                {"y", 100}, {"vital_hp", 50}, {"vital_hp_max", 50}},
                               {{"id", "npc-wolf"}, {"name", "Wolf"}, {"type", "npc_monster"}, {"zone_id", "z1"},
                                {"x", 200}, {"y", 200}, {"vital_hp", 30}, {"vital_hp_max", 30}}}));
        std::unique_ptr<GameSession> game = feed.releaseSession();
        auto art = std::make_unique<ZoneArt>(*app->renderer, services.assetStoreConfig(game->session));
        auto owned = std::make_unique<WorldScene>(services, std::move(game), std::move(art));
        scene = owned.get();
        app->push(std::move(owned));
        step(*app);
        step(*app);
    }

    void pushPositions(const char* id, int count, double x) {
        for (int i = 0; i < count; ++i)
            feed.push("resultUpdateCharacterPositionById", json{{"character_id", id}, {"x", x}, {"y", 7}});
    }
    void pushEffects(const char* id, int count) {
        for (int i = 0; i < count; ++i)
            feed.push("resultApplyEffect", json{{"target_id", id}, {"type", "slow_ice"}, {"duration", 4000}});
    }
    bool chatHas(const std::string& text) const {
        const auto& lines = scene->chat().tab(0);
        return std::ranges::any_of(lines, [&](const game::ChatMessage& line) { return line.text == text; });
    }

    testing::SessionFeed feed;
    WorldScene* scene = nullptr;
};

TEST_F(WorldSceneCloseBacklogTest, ANoticeAndAZoneChangeBeforeACloseReachThePlayerWhilePositionsAreOvertaken) {
    ASSERT_NE(scene, nullptr);
    GameSession& game = scene->gameSession();
    ASSERT_EQ(game.connection.state(), State::InWorld);
    const game::World& world = game.world;
    const std::int32_t zoneChanges = world.zoneChangeCount;

    // Far more than one frame's pump handles; the positions are what the character list asked for
    // after the reconnect brings back.
    pushPositions("npc-wolf", 3000, 300);
    feed.push("resultZoneChange", json{{"zone_id", "z2"}, {"x", 40}, {"y", 50}, {"transition_type", "door"},
                                       {"Characters", json::array({{{"id", "npc-fox"}, {"name", "Fox"},
                                                                    {"type", "npc_monster"}, {"zone_id", "z2"}}})}});
    pushPositions(kOwn, 3000, 999);
    feed.push("resultSmithComplete", json{{"output_name", "Blade"}, {"quantity", 1}, {"batch_total", 1}});
    feed.transport().closed("reset");
    step(*app);

    EXPECT_EQ(game.connection.state(), State::WaitingToReconnect) << "the close is acted on in the first frame";
    // The zone change cleared the old zone and put the own character where it says.
    EXPECT_EQ(world.zoneChangeCount, zoneChanges + 1);
    EXPECT_EQ(world.currentZoneId, "z2");
    EXPECT_EQ(world.findCharacter("npc-wolf"), nullptr);
    EXPECT_NE(world.findCharacter("npc-fox"), nullptr);
    ASSERT_NE(world.myCharacter(), nullptr);
    EXPECT_EQ(world.myCharacter()->x, 40) << "the positions after the zone change were overtaken";
    // The notice's line is in the chat.
    EXPECT_TRUE(chatHas("You forged 1x Blade."));
    EXPECT_EQ(game.connection.socketIo().droppedBeforeClose(), 6000);
}

TEST_F(WorldSceneCloseBacklogTest, EffectsOnOthersAreOvertakenWhileTheOwnAndAStandingWithItsUpdateReachThePlayer) {
    ASSERT_NE(scene, nullptr);
    GameSession& game = scene->gameSession();
    ASSERT_EQ(game.connection.state(), State::InWorld);
    const game::World& world = game.world;
    const std::int32_t fears = world.fearCount;

    // The standing the entry asked for, and a change read against it after the effects.
    feed.push("resultFactionStanding",
              json{{"scale", {{"min_standing", -100}, {"max_standing", 100}, {"hostile_at_or_below", -50},
                              {"allied_at_or_above", 50}}},
                   {"factions", json::array({{{"id", "wardens"}, {"name", "Wardens"}, {"standing", 10}}})}});
    pushEffects("npc-wolf", 3000);
    feed.push("resultApplyEffect", json{{"target_id", kOwn}, {"type", "fear"}, {"duration", 2000}});
    pushEffects("npc-wolf", 3000);
    feed.push("resultFactionStandingUpdate",
              json{{"factions", json::array({{{"id", "wardens"}, {"name", "Wardens"}, {"standing", 60}}})}});
    feed.push("resultApplyEffect", json{{"target_id", kOwn}, {"type", "dot_fire"}, {"duration", 2000}});
    feed.transport().closed("reset");
    step(*app);

    EXPECT_EQ(game.connection.state(), State::WaitingToReconnect) << "the close is acted on in the first frame";
    EXPECT_TRUE(world.effects.effectsOf("npc-wolf").empty());
    EXPECT_EQ(world.effects.effectsOf(kOwn).size(), 2u);
    EXPECT_EQ(world.fearCount, fears + 1);
    EXPECT_TRUE(chatHas("You are feared!"));
    EXPECT_TRUE(chatHas("You are burning!"));
    EXPECT_TRUE(chatHas("Wardens now considers you allied."));
    EXPECT_EQ(game.connection.socketIo().droppedBeforeClose(), 6000);
}

// A close may overtake only model results that show the player nothing: none of the notification
// table, none with a row of the scene's dispatch but the two keyboard-walk echoes, whose gate
// lapses by itself, and none of those whose lines the World queues for the scene.
TEST(ReplacedOnReconnect, OvertakesOnlyModelResultsThatShowNothing) {
    const auto& models = ModelResultNames();
    for (const std::string& name : ReplacedOnReconnectNames()) {
        EXPECT_NE(std::ranges::find(models, name), models.end()) << name;
        EXPECT_FALSE(game::isNotificationResult(name)) << name;
        if (name != "resultCharacterWalkTo" && name != "resultMoveCharacter") {
            EXPECT_FALSE(WorldScene::readsResult(name)) << name;
        }
    }
    const auto& replaced = ReplacedOnReconnectNames();
    for (const char* kept : {"resultZoneChange", "resultRemoveCharacter", "resultUpdateCharacterVitalsById",
                             "resultSpritesheetRegistry", "resultSoundPlaylists", "resultsV1", "resultApplyEffect",
                             "resultRemoveEffect", "resultFactionStanding", "resultFactionStandingUpdate", "resultGuildUpdate",
                             "resultGuildError", "resultPartyError", "resultMarketEarningsNotification"})
        EXPECT_EQ(std::ranges::find(replaced, kept), replaced.end()) << kept;
}

}  // namespace
}  // namespace talmire::app
