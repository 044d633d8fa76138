#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <string>

#include "OfflineWorldSceneFixture.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ChatView.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/PartyMemberFrame.h"
#include "app/panels/PartyPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatCommand.h"
#include "game/social/ChatLog.h"
#include "game/hud/HudSettings.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The chat window and the party frames of a world scene whose session never connects: every
// request fails to send, so a line that goes to the server stays in the input.
class WorldSceneChatOfflineTest : public OfflineWorldSceneTest {
protected:
    void SetUp() override {
        OfflineWorldSceneTest::SetUp();
        if (app) scene = enterScene();
        if (scene) w = scene->widgets();
    }

    // Enter focuses the input, the text is typed, Enter runs it.
    void typeLine(const std::string& line) {
        key(*app, SDLK_RETURN);
        ASSERT_EQ(scene->uiRoot().focus(), w.chatPanel->input);
        if (!line.empty()) type(*app, line);
        key(*app, SDLK_RETURN);
    }


    const std::string& lastLine(int tab) const { return scene->chat().tab(tab).back().text; }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneChatOfflineTest, EnterFocusesTheInputAndALineThatCannotBeSentStaysWithTheNotice) {
    ASSERT_NE(scene, nullptr);
    typeLine("hello there");
    EXPECT_EQ(w.chatPanel->input->text, "hello there");
    EXPECT_EQ(lastLine(0), "Not connected - message not sent.");
    EXPECT_EQ(scene->uiRoot().focus(), nullptr);

    // The next Enter focuses the input again, with the line still there for a retry.
    key(*app, SDLK_RETURN);
    EXPECT_EQ(scene->uiRoot().focus(), w.chatPanel->input);
    EXPECT_EQ(w.chatPanel->input->text, "hello there");
    EXPECT_FALSE(w.chatPanel->hint->visible);
}

TEST_F(WorldSceneChatOfflineTest, CommandsAnsweredHereReplyInTheCurrentTabAndClearTheInput) {
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* line;
        int tab;
        const char* reply;  // the last line of the tab afterwards; null: see below
        bool cleared;
    };
    const Case cases[] = {
        {"/world", 0, "Usage: /world <message>", true},
        {"/ginvite Bob", 2, "Guild management is in the Guild window: press G.", true},
        {"/dance", 3, "Unknown command. Type /help for a list of commands.", true},
        {"/g hello", 0, "You are not in a guild.", true},
        {"/guild", 0, "Usage: /guild <message>", true},
        {"/p hello", 2, "You are not in a party.", true},
        {"/party", 0, "Usage: /party <message>", true},
        {"/paccept", 0, "You have no pending party invite.", true},
        {"/pdecline", 1, "You have no pending party invite.", true},
        {"/pkick zed", 0, "Player not found in party.", true},
        {"/pinvite Bryn", 0, "Not connected - message not sent.", false},
        {"/pleave", 0, "Not connected - message not sent.", false},
        {"/w Bryn hi", 3, "Not connected - message not sent.", false},
        {"/world hi", 1, "Not connected - message not sent.", false},
    };
    for (const Case& c : cases) {
        w.chatPanel->input->setText("");
        w.chatPanel->selectTab(c.tab);
        typeLine(c.line);
        EXPECT_EQ(lastLine(c.tab), c.reply) << c.line;
        EXPECT_EQ(lastLine(4), c.reply) << c.line << ": a reply is a system line";
        EXPECT_EQ(w.chatPanel->input->text.empty(), c.cleared) << c.line;
        EXPECT_EQ(scene->uiRoot().focus(), nullptr) << c.line;
    }
    EXPECT_TRUE(scene->chat().pendingWhispers().empty());  // a whisper not sent is not queued

    // "/help" prints every help line in World, All and System.
    scene->chat().clear(0);
    w.chatPanel->input->setText("");
    w.chatPanel->selectTab(1);
    typeLine("/help");
    const auto& help = game::chatHelpText();
    for (int tab : {0, 1, 4}) {
        ASSERT_EQ(scene->chat().tab(tab).size(), help.size()) << tab;
        EXPECT_EQ(scene->chat().tab(tab).front().text, help.front()) << tab;
    }
    EXPECT_TRUE(scene->chat().tab(2).empty());

    // "/clear" in the System tab empties that tab; in All it empties every tab.
    w.chatPanel->selectTab(4);
    typeLine("/clear");
    EXPECT_TRUE(scene->chat().tab(4).empty());
    EXPECT_FALSE(scene->chat().tab(1).empty());
    w.chatPanel->selectTab(0);
    typeLine("/clear");
    for (int tab = 0; tab < 7; ++tab) EXPECT_TRUE(scene->chat().tab(tab).empty()) << tab;

    // "/ppanel" and "/partypanel" open and close the party window; an empty line does nothing.
    typeLine("/ppanel");
    EXPECT_TRUE(w.partyPanel->visible);
    typeLine("/partypanel");
    EXPECT_FALSE(w.partyPanel->visible);
    typeLine("");
    EXPECT_TRUE(scene->chat().tab(0).empty());
    EXPECT_EQ(scene->uiRoot().focus(), nullptr);
}

// Left alone, the chat's frame fades after nine seconds; in a run that pictures the world (the
// screenshot hook is set) the chat stays whole, however long the world takes to be ready.
TEST_F(WorldSceneChatOfflineTest, TheChatStaysWholeWhileAPictureOfTheWorldIsAwaited) {
    ASSERT_NE(scene, nullptr);
    const auto leaveAlone = [&] {
        for (int second = 0; second < 30; ++second) step(*app, 1000);
    };
    leaveAlone();
    EXPECT_EQ(w.chatPanel->fadeState().state, ChatFade::TextFaded);

    services.screenshotHook = [](App&, render::Renderer&, bool) {};
    leaveAlone();
    EXPECT_EQ(w.chatPanel->fadeState().state, ChatFade::Shown);
    EXPECT_EQ(w.chatPanel->fadeState().backgroundAlpha, 1);
    EXPECT_TRUE(w.chatPanel->content->visible);
}

TEST_F(WorldSceneChatOfflineTest, TheWheelScrollsBackAndANewLineRaisesTheMarker) {
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 30; ++i) scene->chat().addSystemLine("line " + std::to_string(i));
    step(*app);
    ChatView* view = w.chatPanel->view;
    const float x = view->rect.x + 40, y = view->rect.y + 60;
    pointer(SDL_MOUSEMOTION, x, y);
    pointer(SDL_MOUSEWHEEL, x, y, 3);
    EXPECT_EQ(view->scroll, 3);
    EXPECT_FALSE(view->newMessages);

    scene->chat().addSystemLine("news");
    step(*app);
    step(*app);  // drawn: the wrap shifts the scroll
    EXPECT_EQ(view->scroll, 4);
    EXPECT_TRUE(view->newMessages);

    pointer(SDL_MOUSEWHEEL, x, y, -10);
    EXPECT_EQ(view->scroll, 0);
    EXPECT_FALSE(view->newMessages);
}

TEST_F(WorldSceneChatOfflineTest, PartyFramesDraggedByMoreThanTheThresholdMoveAndKeepTheirPlace) {
    ASSERT_NE(scene, nullptr);
    game::World& world = scene->gameSession().world;
    world.party = game::Party{"p1", "c-1001", {{"c-1001", "Ayla", "mistvale"}, {"c-bryn", "Bryn", "mistvale"}}};
    ++world.partyVersion;
    step(*app);
    ASSERT_TRUE(w.partyFrames->visible);
    EXPECT_TRUE(w.chatPanel->tabs[6]->visible);  // the Party tab shows in a party
    const PartyMemberFrame* bryn = w.partyFrames->memberFrames[0];
    EXPECT_EQ(bryn->nameLabel->text, "Bryn");
    EXPECT_EQ(bryn->statusLabel->text, "Elsewhere");

    // Three pixels are a click (the member is not in sight, and no one is controllable here).
    const float x = bryn->rect.x + 20, y = bryn->rect.y + 10;
    pointer(SDL_MOUSEMOTION, x, y);
    pointer(SDL_MOUSEBUTTONDOWN, x, y);
    pointer(SDL_MOUSEMOTION, x + 3, y);
    pointer(SDL_MOUSEBUTTONUP, x + 3, y);
    EXPECT_EQ(w.partyFrames->offset.x, 8);
    EXPECT_FALSE(scene->hud().partyFrameX.has_value());

    pointer(SDL_MOUSEBUTTONDOWN, x, y);
    pointer(SDL_MOUSEMOTION, x + 150, y + 40);
    pointer(SDL_MOUSEBUTTONUP, x + 150, y + 40);
    EXPECT_EQ(w.partyFrames->offset.x, 158);
    EXPECT_EQ(w.partyFrames->offset.y, 144);
    ASSERT_TRUE(scene->hud().partyFrameX.has_value());
    EXPECT_EQ(*scene->hud().partyFrameX, 158);
    EXPECT_EQ(*scene->hud().partyFrameY, 144);

    // The next scene puts them where they were left.
    const auto saved = game::HudSettings::load(services.hudSettingsPath);
    EXPECT_EQ(saved.partyFrameX, 158);
    auto next = makeScene();
    EXPECT_EQ(next->widgets().partyFrames->offset.x, 158);
    EXPECT_EQ(next->widgets().partyFrames->offset.y, 144);
}

}  // namespace
}  // namespace talmire::app
