#include <gtest/gtest.h>

#include <cstdlib>

#include "WorldSceneFixture.h"
#include "app/hud/DeathScreen.h"
#include "app/panels/InventoryPanel.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/world/ZoneTransition.h"
#include "game/world/World.h"
#include "ui/Button.h"
#include "ui/Panel.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;

bool near(WorldSceneTest::Rgb c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class WorldSceneDeathTest : public WorldSceneTest {
protected:
    void clickRespawn(const DeathScreen& screen) {
        const ui::Button& button = *screen.respawnButton;
        mouseClick(button.rect.x + button.rect.w / 2, button.rect.y + button.rect.h / 2);
    }
};

// The wolf kills the player while they walk with a panel open: the world dims under the death
// screen, the walk stops and the panel closes; "Respawn" is sent once, reads "Respawn" again after
// a reconnect while still dead, and brings the player back.
TEST_F(WorldSceneDeathTest, DeathDropsWhatThePlayerDidAndRespawnBringsThemBack) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));

    pressKey(SDLK_i);
    ASSERT_TRUE(w.inventoryPanel->visible);
    keyDown(SDLK_d);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo"));
    control("POST", "kill");
    ASSERT_TRUE(stepUntil([&] { return w.deathScreen->visible; }));
    EXPECT_FALSE(world.myCharacter()->isAlive());
    EXPECT_FALSE(w.inventoryPanel->visible);
    EXPECT_TRUE(scene->openPanelOrder().empty());
    EXPECT_FALSE(scene->heldMovementKeys()[7]) << "D is released";
    // Death ended the walk; D, still down, walks no further.
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    frames(10);
    EXPECT_EQ(receivedNamed("requestCharacterWalkTo").size(), walks);
    EXPECT_FALSE(scene->isControllable());
    keyUp(SDLK_d);

    // The picture, once loaded, stands over the title; the world around it is dimmed.
    ASSERT_TRUE(stepUntil([&] { return w.deathScreen->art.texture != 0; }));
    frames(2);
    const assets::Image frame = drawnFrame();
    keepPicture(frame, "death-screen.png");
    const ui::Rect screen = w.deathScreen->rect;
    EXPECT_EQ(screen.w, static_cast<float>(frame.width));
    // 240 x 160, drawn as it is: its bottom edge 4 px above the middle, centred.
    const int left = static_cast<int>(screen.w / 2 - 120), top = static_cast<int>(screen.h / 2 - 4 - 160);
    EXPECT_TRUE(near(pixel(frame, left + 2, top + 2), 89, 20, 30, 8));  // the dusk at its top
    EXPECT_FALSE(near(pixel(frame, left + 2, top - 3), 89, 20, 30, 8));
    const WorldSceneTest::Rgb corner = pixel(frame, static_cast<int>(screen.w) - 20, 20);
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 80) << "the world is dimmed";

    // Two clicks while the server keeps quiet: one request, and the button waits.
    control("POST", "config", {{"silent", {"requestRespawn"}}});
    clickRespawn(*w.deathScreen);
    clickRespawn(*w.deathScreen);
    frames(5);
    EXPECT_EQ(receivedNamed("requestRespawn").size(), 1u);
    EXPECT_EQ(w.deathScreen->respawnButton->label, "Respawning...");

    // The connection drops and comes back while the character is still dead.
    control("POST", "disconnect");
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().connection.state() != State::InWorld; }));
    EXPECT_FALSE(w.deathScreen->visible);
    ASSERT_TRUE(stepUntil([&] {
        return scene->gameSession().connection.state() == State::InWorld && w.deathScreen->visible;
    }));
    EXPECT_FALSE(w.deathScreen->respawning);
    EXPECT_EQ(w.deathScreen->respawnButton->label, "Respawn");

    control("POST", "config", {{"silent", nlohmann::json::array()}});
    clickRespawn(*w.deathScreen);
    ASSERT_TRUE(stepUntil([&] { return !w.deathScreen->visible; }));
    EXPECT_TRUE(world.myCharacter()->isAlive());
    EXPECT_EQ(world.myCharacter()->x, 480);
    EXPECT_EQ(w.deathScreen->respawnButton->label, "Respawn");
    EXPECT_TRUE(stepUntil([&] { return scene->isControllable(); }));
}

// Death while the zone curtain is up ends the curtain, and the screen waits until it has gone.
TEST_F(WorldSceneDeathTest, DeathDuringAZoneCurtainShowsTheScreenOnlyAfterIt) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    const game::World& world = scene->gameSession().world;
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));

    control("POST", "zone", {{"transition", "portal"}});
    ASSERT_TRUE(stepUntil([&] { return scene->zoneCurtain().covering; }));
    control("POST", "kill");
    ASSERT_TRUE(stepUntil([&] { return world.myCharacter() && !world.myCharacter()->isAlive(); }));
    bool shownUnderTheCurtain = false;
    ASSERT_TRUE(stepUntil([&] {
        shownUnderTheCurtain |= w.deathScreen->visible && scene->zoneCurtain().active;
        return w.deathScreen->visible;
    }));
    EXPECT_FALSE(shownUnderTheCurtain);
    EXPECT_FALSE(scene->zoneCurtain().active);
    EXPECT_FALSE(scene->loadingCurtainShown());
}

}  // namespace
}  // namespace talmire::app
