#include <gtest/gtest.h>

#include <string>

#include "WorldSceneFixture.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/UpdateRequiredScene.h"
#include "app/hud/EscMenu.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "app/world/WorldScene.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;

// The server ends the session because an update is required, the account is banned or the
// character was kicked: the world is left for good, without asking for the password.
TEST_F(WorldSceneTest, TheThreeEndReasonsLeaveTheWorldForTheirScenes) {
    const struct Case {
        const char* reason;
        const char* message;
        const char* notice;  // the login screen's; null for the update-required scene
        const char* picture;
    } cases[] = {
        {"update_required", "Update now.", nullptr, "session-end-update-required.png"},
        {"banned", "This account is banned.", "This account is banned.", "session-end-banned.png"},
        {"kicked", "", "Your session ended. Please log in again.", "session-end-kicked.png"},
    };
    for (const Case& c : cases) {
        WorldScene* scene = enterWorld();
        ASSERT_NE(scene, nullptr) << c.reason;
        control("POST", "redirect", {{"url", ""}, {"reason", c.reason}, {"message", c.message}, {"min_version", "9.9.9"}});
        if (c.notice == nullptr) {
            ASSERT_TRUE(stepUntil([&] { return top<UpdateRequiredScene>() != nullptr; })) << c.reason;
        } else {
            ASSERT_TRUE(stepUntil([&] { return top<LoginScene>() != nullptr; })) << c.reason;
            EXPECT_EQ(top<LoginScene>()->status().text, c.notice) << c.reason;
            EXPECT_EQ(top<LoginScene>()->userField().text, "ayla") << c.reason;
        }
        frames(2);
        keepPicture(drawnFrame(), c.picture);
        app->replace(std::make_unique<RecordingScene>("between", log));
        step(*app);
    }
}

// Any other end asks for the password again; a wrong one says so in the prompt, the right one
// signs in and selects the character over the web and reconnects the same session in the world.
TEST_F(WorldSceneTest, AnUnknownEndAsksForThePasswordAndReconnectsTheSameSession) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    keyDown(SDLK_w);
    ASSERT_TRUE(scene->heldMovementKeys()[4]);
    w.escMenu->open();

    control("POST", "redirect", {{"url", ""}, {"reason", "maintenance"}, {"message", "The realm restarts."}});
    ASSERT_TRUE(stepUntil([&] { return w.reloginPrompt->visible; }));
    EXPECT_EQ(top<WorldScene>(), scene);
    EXPECT_EQ(scene->gameSession().connection.state(), State::Ended);
    EXPECT_EQ(w.reloginPrompt->statusLabel->text, "The realm restarts.");
    EXPECT_EQ(w.reloginPrompt->userLabel->text, "ayla");
    EXPECT_FALSE(w.escMenu->visible);
    EXPECT_FALSE(scene->heldMovementKeys()[4]) << "W is released";
    EXPECT_EQ(scene->uiRoot().focus(), w.reloginPrompt->password);
    keyUp(SDLK_w);
    frames(2);
    keepPicture(drawnFrame(), "relogin-prompt.png");

    // A wrong password: the login's text, and the field focused for another try.
    typeText("wrong horse");
    mouseClick(w.reloginPrompt->logInButton->rect.x + 5, w.reloginPrompt->logInButton->rect.y + 5);
    EXPECT_TRUE(w.reloginPrompt->password->text.empty()) << "the typed password is wiped";
    ASSERT_TRUE(stepUntil([&] { return w.reloginPrompt->statusLabel->text == "Invalid username or password."; }))
        << w.reloginPrompt->statusLabel->text;
    EXPECT_TRUE(w.reloginPrompt->visible);
    EXPECT_EQ(scene->uiRoot().focus(), w.reloginPrompt->password);

    // The right one: the same game session is back in the world, the prompt gone.
    const std::size_t connectionsBefore = control("GET", "clients").size();
    typeText("correct horse");
    mouseClick(w.reloginPrompt->logInButton->rect.x + 5, w.reloginPrompt->logInButton->rect.y + 5);
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().connection.state() == State::InWorld; }));
    EXPECT_FALSE(w.reloginPrompt->visible);
    EXPECT_EQ(top<WorldScene>(), scene);
    EXPECT_EQ(control("GET", "clients").size(), connectionsBefore + 1) << "a new connection";
    EXPECT_TRUE(stepUntil([&] { return scene->isControllable(); }));
}

TEST_F(WorldSceneTest, ASessionReplacedElsewhereReturnsToCharacterSelectWithItsNotice) {
    ASSERT_NE(enterWorld(), nullptr);
    control("POST", "replace", {{"reason", "elsewhere"}, {"message", "Signed in from another client."}});
    ASSERT_TRUE(stepUntil([&] { return top<CharacterSelectScene>() != nullptr; }));
    EXPECT_EQ(top<CharacterSelectScene>()->selectOptions().notice, "Signed in from another client.");
}

}  // namespace
}  // namespace talmire::app
