#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/world/ZoneTransition.h"
#include "game/social/QuestMarker.h"
#include "game/world/World.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace talmire::app {
namespace {

// The sample grounds' tile colours: Sunreach is mostly the sandy path tile.
bool isSand(WorldSceneTest::Rgb c) {
    return std::abs(c.r - 170) <= 24 && std::abs(c.g - 146) <= 24 && std::abs(c.b - 98) <= 24;
}

TEST_F(WorldSceneTest, APortalClosesTheCurtainAroundThePlayerAndOpensInTheNewZone) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    frames(3);

    control("POST", "zone", {{"transition", "portal"}});
    ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().covering; }));
    EXPECT_FALSE(scene->isControllable());
    EXPECT_FALSE(w.loadingPanel->visible) << "the curtain covers instead of the loading panel";

    // The ring has shut around where the player stood, near the middle of the view; outside it
    // the frozen world is dark.
    ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().outerShade >= 1 || !scene->zoneCurtain().covering; }));
    if (scene->zoneCurtain().covering) {
        const assets::Image closed = drawnFrame();
        keepPicture(closed, "zone-curtain.png");
        const game::Vec2 centre = scene->zoneCurtainCentre();
        EXPECT_NEAR(centre.x, closed.width / 2.0, 120);
        EXPECT_NEAR(centre.y, closed.height / 2.0, 120);
        const Rgb outside = pixel(closed, static_cast<int>(centre.x), static_cast<int>(centre.y) - 250);
        EXPECT_LT(outside.r + outside.g + outside.b, 3 * 50) << outside.r << "," << outside.g << "," << outside.b;
    }

    // Open again at the player's place in Sunreach, whose sandy ground is drawn.
    ASSERT_TRUE(stepUntil([&] { return !scene->zoneCurtain().active; }));
    EXPECT_EQ(world.currentZoneId, "sunreach");
    EXPECT_EQ(world.myCharacter()->x, 320);
    EXPECT_FALSE(w.waitLabel->visible) << "a quick zone shows no wait notice";
    EXPECT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    assets::Image opened;
    // At least half of the view around her is sand, wherever the camera puts its grass tufts.
    EXPECT_TRUE(stepUntil([&] {
        opened = drawnFrame();
        int sand = 0;
        for (int dx = -200; dx <= 200; dx += 50)
            for (int dy : {-150, -100, 100, 150}) sand += isSand(pixel(opened, opened.width / 2 + dx, opened.height / 2 + dy));
        return sand >= 18;
    }));
    keepPicture(opened, "zone-sunreach.png");

    // A door brings the player back at once, without a curtain.
    control("POST", "zone", {{"transition", "door"}});
    ASSERT_TRUE(stepUntil([&] { return world.currentZoneId == "mistvale"; }));
    for (int i = 0; i < 10; ++i) {
        step(*app);
        EXPECT_FALSE(scene->zoneCurtain().active);
    }
}

// The client forgets the quest markers at a zone change; back through the door, Old Maren's marker
// is over her again, from the markers the server sends for the zone entered.
TEST_F(WorldSceneTest, TheQuestGiversMarkerIsBackAfterThePortalAndTheDoor) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const game::World& world = scene->gameSession().world;
    const auto marenOffers = [&] {
        const auto found = world.quests.quest_markers.find("npc-sage-1");
        return found != world.quests.quest_markers.end() && found->second == game::QuestMarker::Available;
    };
    ASSERT_TRUE(stepUntil(marenOffers));

    control("POST", "zone", {{"transition", "portal"}});
    ASSERT_TRUE(stepUntil([&] { return world.currentZoneId == "sunreach"; }));
    EXPECT_FALSE(marenOffers());
    control("POST", "zone", {{"transition", "door"}});
    ASSERT_TRUE(stepUntil([&] { return world.currentZoneId == "mistvale"; }));
    EXPECT_TRUE(stepUntil(marenOffers));
}

// While the new zone's art is held back the curtain stays closed and "Loading..." fades in after
// four seconds; a door change meanwhile cuts the curtain short.
TEST_F(WorldSceneTest, WithTheArtHeldBackTheCurtainWaitsUnderTheWaitLabel) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    const std::string tilemap = "/client-assets/" + scene->gameSession().session.assetVersion + "/data/ground/sunreach.json";
    auto held = server->devServer().respond({{"method", "GET"}, {"path", tilemap}, {"action", "stall"}, {"times", 5}});
    ASSERT_TRUE(held) << held.error();

    control("POST", "zone", {{"transition", "portal"}});
    ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().covering; }));
    ASSERT_TRUE(stepUntil([&] { return w.waitLabel->visible && w.waitLabel->opacity >= 0.999f; }));
    EXPECT_TRUE(scene->zoneCurtain().covering);
    EXPECT_GE(scene->zoneCurtain().coreShade, 1.0);
    EXPECT_EQ(w.waitLabel->text, "Loading...");
    EXPECT_FALSE(w.loadingPanel->visible);
    EXPECT_TRUE(scene->loadingCurtainShown());
    EXPECT_FALSE(scene->isControllable());
    frames(2);
    keepPicture(drawnFrame(), "zone-curtain-waiting.png");

    control("POST", "zone", {{"transition", "door"}});
    ASSERT_TRUE(stepUntil([&] { return !scene->zoneCurtain().active; }));
    EXPECT_EQ(world.currentZoneId, "mistvale");
    EXPECT_FALSE(w.waitLabel->visible);
    EXPECT_TRUE(stepUntil([&] { return scene->isControllable(); }));
}

// A zone change interrupts the own cast: nothing cast in the old zone runs on in the new one.
TEST_F(WorldSceneTest, AZoneChangeInterruptsTheOwnCast) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable() && world.findCharacter("npc-wolf-1") != nullptr; }));
    const std::int32_t casts = world.myCharacter()->castSerial;

    // The cast (800 ms) and the zone change arrive together, so the cast is still running when
    // the new zone comes in.
    emit("resultUseAbility", {{"character_id", "c-1001"}, {"ability_id", "strike"}, {"target_x", 560},
                              {"target_y", 320}, {"recipient_character_id", "npc-wolf-1"}});
    control("POST", "zone", {{"transition", "door"}, {"zone_id", "sunreach"}, {"x", 320}, {"y", 320}});
    ASSERT_TRUE(stepUntil([&] { return world.currentZoneId == "sunreach"; }));
    EXPECT_GT(world.myCharacter()->castSerial, casts) << "the cast started";
    EXPECT_FALSE(world.myCharacter()->cast.has_value());
}

}  // namespace
}  // namespace talmire::app
