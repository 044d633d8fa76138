#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "WorldSceneFixture.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ChatView.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/FrameName.h"
#include "app/hud/MerchantActionButton.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/PartyInvitePrompt.h"
#include "app/hud/PartyMemberFrame.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/BrassActionButton.h"
#include "app/hud/VitalBar.h"
#include "app/panels/PartyPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/play/PartyPanelModel.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Chat and party against the development server, whose chat echoes every line and whose two
// scripted players, Bryn (who walks into the zone on request) and Oriel (in another zone), join
// and leave parties.
class WorldSceneChatPartyTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        ASSERT_TRUE(stepUntil([&] { return scene->isControllable(); }));
    }

    // Enter focuses the input, the text is typed, Enter runs it.
    void say(const std::string& line) {
        pressKey(SDLK_RETURN);
        typeText(line);
        pressKey(SDLK_RETURN);
    }

    bool tabHas(int tab, const std::string& text) const {
        const auto& lines = scene->chat().tab(tab);
        return std::any_of(lines.begin(), lines.end(), [&](const game::ChatMessage& l) { return game::chatLineText(l, tab) == text; });
    }
    int countInTab(int tab, const std::string& text) const {
        const auto& lines = scene->chat().tab(tab);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const game::ChatMessage& l) { return l.text == text; }));
    }
    void clickOn(const ui::Widget& widget) {
        mouseClick(widget.rect.x + widget.rect.w / 2, widget.rect.y + widget.rect.h / 2);
    }
    std::string ownName() const { return scene->gameSession().world.myCharacter()->name; }

    // Bryn steps in, invites the player, and the player accepts: Bryn leads, Oriel is elsewhere.
    void joinBrynsParty() {
        control("POST", "party/arrive");
        ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.findCharacter("c-bryn") != nullptr; }));
        control("POST", "party/invite", {{"from", "Bryn"}});
        ASSERT_TRUE(stepUntil([&] { return w.partyInvitePrompt->visible; }));
        EXPECT_EQ(w.partyInvitePrompt->title->text, "Bryn invites you to a party.");
        EXPECT_EQ(w.partyInvitePrompt->countdown->text, "60 s");
        clickOn(*w.partyInvitePrompt->acceptButton);
        ASSERT_TRUE(stepUntilReceived("requestPartyAcceptInvite"));
        ASSERT_TRUE(stepUntil([&] { return w.partyFrames->visible; }));
        EXPECT_FALSE(w.partyInvitePrompt->visible);
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
};

TEST_F(WorldSceneChatPartyTest, TypedLinesGoOutWithTheirExactPayloadsAndTheEchoesLandInTheirTabs) {
    enter();
    const std::string me = ownName();
    struct Case {
        const char* line;
        int tab;
        const char* request;
        nlohmann::json payload;
        std::string echo;  // a line the server's answer puts into the tab
    };
    const Case cases[] = {
        {"hello all", 0, "requestSendMessage", "hello all", me + ": hello all"},
        {"/world hi world", 0, "requestWorldChat", "hi world", "[W] " + me + ": hi world"},
        {"plain in world", 1, "requestWorldChat", "plain in world", "[W] " + me + ": plain in world"},
        {"/w bryn psst", 3, "requestWhisper", {{"message", "psst"}, {"target", "bryn"}}, "To Bryn: psst"},
        {"back to you", 3, "requestWhisper", {{"message", "back to you"}, {"target", "Bryn"}}, "From Bryn: Bryn hears you."},
        {"/w nobody hey", 0, "requestWhisper", {{"message", "hey"}, {"target", "nobody"}}, "nobody is not online."},
        {"/pinvite Nobody", 0, "requestPartyInvite", R"({"target_name":"Nobody"})", "That player is not online."},
    };
    std::map<std::string, std::size_t> seen;
    for (const Case& c : cases) {
        w.chatPanel->selectTab(c.tab);
        say(c.line);
        const std::size_t count = ++seen[c.request];
        ASSERT_TRUE(stepUntilReceived(c.request, count)) << c.line;
        EXPECT_EQ(receivedNamed(c.request).back()[0], c.payload) << c.line;
        EXPECT_EQ(w.chatPanel->input->text, "") << c.line;
        EXPECT_EQ(scene->uiRoot().focus(), nullptr) << c.line;
        EXPECT_TRUE(stepUntil([&] { return tabHas(c.tab, c.echo); })) << c.line << " -> " << c.echo;
    }
    // The whisper's echo matched the queued whisper.
    EXPECT_TRUE(scene->chat().pendingWhispers().empty());
    EXPECT_EQ(scene->partyModel().status, "That player is not online.");

    // Not in a guild: nothing goes out.
    say("/g anyone?");
    frames(5);
    EXPECT_TRUE(receivedNamed("requestGuildChat").empty());
    EXPECT_TRUE(tabHas(0, "You are not in a guild."));
}

TEST_F(WorldSceneChatPartyTest, InviteAcceptFramesPanelAndThePartysSystemLines) {
    enter();
    joinBrynsParty();
    const std::string me = ownName();

    // The frames: Bryn leads and is here, Oriel is elsewhere.
    PartyMemberFrame* bryn = w.partyFrames->memberFrames[0];
    EXPECT_EQ(bryn->nameLabel->text, "Bryn");
    EXPECT_TRUE(bryn->leaderMark->visible);
    EXPECT_TRUE(bryn->hpBar->visible);
    EXPECT_DOUBLE_EQ(bryn->hpBar->fraction, 0.75);
    EXPECT_EQ(w.partyFrames->memberFrames[1]->statusLabel->text, "Elsewhere");
    EXPECT_FALSE(w.partyFrames->memberFrames[2]->visible);
    EXPECT_TRUE(w.chatPanel->tabs[6]->visible);
    EXPECT_TRUE(stepUntil([&] { return tabHas(6, me + " has joined the party."); }));

    // The party window lists the members; a member who does not lead may not invite.
    pressKey(SDLK_o);
    ASSERT_TRUE(w.partyPanel->visible);
    frames(1);
    std::vector<std::string> rows;
    for (const auto& row : w.partyPanel->memberList->rows) rows.push_back(row.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Bryn - Leader", "Oriel", me + " (you)"}));
    EXPECT_EQ(w.partyPanel->sizeLabel->text, "3/5");
    EXPECT_EQ(w.partyPanel->reasonLabel->text, "Only the leader can invite.");
    EXPECT_FALSE(w.partyPanel->disbandButton->visible);

    // A click on Bryn's frame selects Bryn.
    clickOn(*bryn);
    ASSERT_TRUE(stepUntil([&] { return w.targetFrame->visible && w.targetFrame->nameLabel->text == "Bryn"; }));
    EXPECT_EQ(w.targetFrame->inviteState, 0);  // a member

    // A party chat line goes out as typed and comes back in the Party tab.
    w.chatPanel->selectTab(6);
    say("on my way");
    ASSERT_TRUE(stepUntilReceived("requestPartyChat"));
    EXPECT_EQ(receivedNamed("requestPartyChat")[0][0], "on my way");
    EXPECT_TRUE(stepUntil([&] { return tabHas(6, me + ": on my way"); }));

    // Leaving without a reason from the server: the client says it, once, a second later.
    say("/pleave");
    ASSERT_TRUE(stepUntilReceived("requestPartyLeave"));
    ASSERT_TRUE(stepUntil([&] { return !w.partyFrames->visible; }));
    EXPECT_FALSE(w.chatPanel->tabs[6]->visible);
    EXPECT_EQ(w.chatPanel->currentTab, 0);
    ASSERT_TRUE(stepUntil([&] { return countInTab(0, "You are no longer in a party.") == 1; }));

    // Bryn, not in a party any more, can be invited from the target frame.
    control("POST", "party/config", {{"acceptMs", 1500}});
    ASSERT_TRUE(stepUntil([&] { return w.targetFrame->inviteState == 1; }));
    clickOn(*w.targetFrame->inviteButton);
    ASSERT_TRUE(stepUntilReceived("requestPartyInvite"));
    EXPECT_EQ(receivedNamed("requestPartyInvite").back()[0], R"({"target_name":"Bryn"})");
    // The server's "Invite sent to Bryn." reaches the model: "Invited" until Bryn joins.
    ASSERT_TRUE(stepUntil([&] { return w.targetFrame->inviteState == 2; }));
    ASSERT_TRUE(stepUntil([&] { return w.partyFrames->visible && w.targetFrame->inviteState == 0; }));
    frames(1);
    EXPECT_EQ(w.partyPanel->sizeLabel->text, "2/5");  // the player and Bryn, whom alone they invited
    EXPECT_TRUE(w.partyPanel->disbandButton->visible);

    // Disbanding asks first; the server's own line means no second notice.
    clickOn(*w.partyPanel->disbandButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->message, "Disband the party?");
    clickOn(*w.confirmPrompt->confirmButton);
    ASSERT_TRUE(stepUntilReceived("requestPartyDisband"));
    ASSERT_TRUE(stepUntil([&] { return tabHas(0, "The party has been disbanded."); }));
    frames(50);  // two seconds
    EXPECT_EQ(countInTab(0, "You are no longer in a party."), 1);
}

TEST_F(WorldSceneChatPartyTest, ChatColoursPromptAndFramesInOnePicture) {
    enter();
    joinBrynsParty();
    say("/world Anyone for the mines?");
    say("/w bryn meet at the gate");
    say("/w nobody hello?");
    w.chatPanel->selectTab(6);
    say("heading out");
    emit("resultWarZoneAnnounce", {{"message", "The war zone opens in 5 minutes."}});
    w.chatPanel->selectTab(0);
    ASSERT_TRUE(stepUntil([&] { return scene->chat().tab(0).size() >= 7; }));
    control("POST", "party/invite", {{"from", "Oriel"}});
    ASSERT_TRUE(stepUntil([&] { return w.partyInvitePrompt->visible; }));
    mouseMove(640, 400);
    frames(3);

    const assets::Image frame = drawnFrame();
    keepPicture(frame, "chat-and-party.png");
    // The party line's colour shows in the chat window.
    const ui::Rect view = w.chatPanel->view->rect;
    bool partyBlue = false;
    for (int y = static_cast<int>(view.y); y < static_cast<int>(view.y + view.h) && !partyBlue; ++y) {
        for (int x = static_cast<int>(view.x); x < static_cast<int>(view.x + view.w); ++x) {
            const Rgb p = pixel(frame, x, y);
            if (std::abs(p.r - 100) < 12 && std::abs(p.g - 180) < 12 && std::abs(p.b - 230) < 12) {
                partyBlue = true;
                break;
            }
        }
    }
    EXPECT_TRUE(partyBlue);
}

}  // namespace
}  // namespace talmire::app
