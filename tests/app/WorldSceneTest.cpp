#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/panels/InventoryPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/world/SoundPlaylists.h"
#include "game/world/World.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

int brightness(const WorldSceneTest::Rgb& c) { return c.r + c.g + c.b; }

TEST_F(WorldSceneTest, HeldMovementKeysWalkAndReleasingThemStops) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));

    keyDown(SDLK_w);
    EXPECT_EQ(scene->movementDirections(), (std::array<bool, 4>{true, false, false, false}));
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo"));
    // The walk goes out as JSON text holding a one-element array.
    const nlohmann::json sent = nlohmann::json::parse(receivedNamed("requestCharacterWalkTo").back()[0].get<std::string>());
    ASSERT_TRUE(sent.is_array() && sent.size() == 1) << sent.dump();
    const nlohmann::json& walk = sent[0];
    EXPECT_EQ(walk["notes"], "keyboard_movement");
    EXPECT_LT(walk["y"].get<double>(), 320);

    // Up and left; releasing W keeps left; releasing both stops.
    keyDown(SDLK_a);
    EXPECT_EQ(scene->movementDirections(), (std::array<bool, 4>{true, false, true, false}));
    keyUp(SDLK_w);
    EXPECT_EQ(scene->movementDirections(), (std::array<bool, 4>{false, false, true, false}));
    keyUp(SDLK_a);
    EXPECT_EQ(scene->movementDirections(), (std::array<bool, 4>{false, false, false, false}));
    ASSERT_TRUE(stepUntilReceived("requestStopMovement"));
}

TEST_F(WorldSceneTest, EnterFocusesTheChatAndTypedKeysNeverWalk) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();

    pressKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(scene->uiRoot().focus(), nullptr) << "Alt+Enter never reaches the chat";
    pressKey(SDLK_RETURN);
    ASSERT_NE(scene->uiRoot().focus(), nullptr);
    EXPECT_TRUE(scene->uiRoot().focus()->wantsTextInput());
    keyDown(SDLK_w);
    typeText("w");
    frames(10);
    EXPECT_EQ(scene->heldMovementKeys(), (std::array<bool, 8>{}));
    EXPECT_EQ(receivedNamed("requestCharacterWalkTo").size(), walks);
    keyUp(SDLK_w);
}

TEST_F(WorldSceneTest, ZoomStepsWithinItsRangeAndTheWheelOverAPanelDoesNotZoom) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    struct Case {
        SDL_Keycode key;
        int zoom;
    } cases[] = {{SDLK_PAGEUP, 1}, {SDLK_PAGEUP, 2}, {SDLK_PAGEUP, 2}, {SDLK_PAGEDOWN, 1}};
    for (const Case& c : cases) {
        pressKey(c.key);
        EXPECT_EQ(scene->zoom(), c.zoom);
    }
    wheel(640, 300, -1);
    EXPECT_EQ(scene->zoom(), 0);
    wheel(640, 300, -1);
    EXPECT_EQ(scene->zoom(), 0);

    pressKey(SDLK_i);
    const ui::Widget& inventory = *scene->widgets().inventoryPanel;
    ASSERT_TRUE(inventory.visible);
    wheel(inventory.rect.x + inventory.rect.w / 2, inventory.rect.y + inventory.rect.h / 2, 1);
    EXPECT_EQ(scene->zoom(), 0);
}

// Chat that was in flight when the server dropped the connection is named in the chat: a line
// sent after the last frame received "may not have been sent", one still held back by the send
// throttle (two chat lines per 1.2 s) was "not sent".
TEST_F(WorldSceneTest, ChatInFlightWhenTheConnectionDropsIsReported) {
    // Any frame read after a line went out shows the server took it, so nothing may come between
    // the lines and the drop, however slow the machine: no pings, and every answer to what the
    // client asked before read first (the echo of a line sent last comes after all of them).
    control("POST", "config", {{"pingInterval", 600000}, {"pingTimeout", 600000}});
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    ASSERT_TRUE(scene->gameSession().requestSendMessage("line 0"));
    ASSERT_TRUE(stepUntil([&] {
        const auto& all = scene->chat().tab(0);
        return std::any_of(all.begin(), all.end(), [](const game::ChatMessage& line) { return line.text == "line 0"; });
    }));
    control("POST", "config", {{"silent", nlohmann::json::array({"requestSendMessage"})}});  // no echo confirms a line
    const int lines = 10;
    for (int i = 1; i <= lines; ++i) ASSERT_TRUE(scene->gameSession().requestSendMessage("line " + std::to_string(i)));
    ASSERT_TRUE(stepUntilReceived("requestSendMessage", 3));  // line 0, 1 and 2
    control("POST", "disconnect");

    const auto reportsOf = [&](int i) {
        std::vector<std::string> found;
        const std::string text = "line " + std::to_string(i);
        for (const game::ChatMessage& line : scene->chat().tab(4)) {
            if (line.text == "May not have been sent: " + text || line.text == "Not sent: " + text) found.push_back(line.text);
        }
        return found;
    };
    ASSERT_TRUE(stepUntil([&] { return !reportsOf(lines).empty(); }));
    EXPECT_EQ(reportsOf(1), std::vector<std::string>{"May not have been sent: line 1"}) << "sent, never answered";
    EXPECT_EQ(reportsOf(lines), std::vector<std::string>{"Not sent: line 10"}) << "held back by the throttle";
    for (int i = 2; i < lines; ++i) EXPECT_EQ(reportsOf(i).size(), 1u) << "line " << i << " is reported once";
}

// A rider's hoof falls sound 12 dB below the level its place would give the sound.
TEST_F(WorldSceneTest, RidersFootfallsSoundTwelveDecibelsDown) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    ASSERT_NE(sounds, nullptr);
    app->sound->loadSound("hoof", "hoof", {});
    game::World& world = scene->gameSession().world;
    world.soundPlaylists.playlists["trot"] = game::SoundPlaylist{"trot", "Trot", {{"hoof", "audio/hoof.ogg"}}};
    game::Character& own = *world.myCharacter();
    own.mounted = true;
    own.trot_sound_playlist_id = "trot";
    own.spritesheet_selected = "walk_down";

    // The scene drawn again, without an update that would stop the walk: a hoof falls on steps
    // 1 and 5 of the walk.
    sounds->starts.clear();
    for (int i = 0; i < 40 && sounds->starts.empty(); ++i) {
        clock.advance(40);
        drawnFrame();
    }
    ASSERT_EQ(sounds->started(), std::vector<std::string>{"hoof"});
    const game::Vec2 at = world.characterAnchor(own);
    const float expected = app->sound->listener.gainAt(at.x, at.y) * std::pow(10.0f, -12.0f / 20.0f);
    EXPECT_GT(expected, 0.1f);
    EXPECT_NEAR(sounds->starts[0].gain, expected, 1e-5f);
}

// The night falls with the world's hour, and the frame shows it.
TEST_F(WorldSceneTest, DarknessFollowsTheHourAndTheZonesLighting) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    frames(2);
    EXPECT_LE(scene->renderedDarkness(), 10);
    app->renderer->resetCounters();
    frames(1);
    EXPECT_EQ(app->renderer->counters().targetSwitches, 2) << "to the view target and back";
    const assets::Image day = drawnFrame();

    emit("resultWorldState_WorldTime", {{"hour", 1}, {"year", 1}, {"month", 3}, {"day", 12}});
    ASSERT_TRUE(stepUntil([&] { return scene->renderedDarkness() >= 74.9; }));
    const assets::Image night = drawnFrame();
    keepPicture(night, "world-scene-night.png");
    const int cx = static_cast<int>(day.width / 2), cy = static_cast<int>(day.height / 2) - 100;
    EXPECT_LT(brightness(pixel(night, cx, cy)) * 2, brightness(pixel(day, cx, cy)) + 1)
        << "75 % darkness at least halves the light";

    // The darkness target is filled between the view target and the window: a night frame
    // switches targets once more than a day frame, not twice.
    app->renderer->resetCounters();
    frames(1);
    EXPECT_EQ(app->renderer->counters().targetSwitches, 3);
}

}  // namespace
}  // namespace talmire::app
