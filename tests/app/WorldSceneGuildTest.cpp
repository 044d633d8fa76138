/*
 * Drives the world scene's guild window end to end against the development server. Keys, clicks
 * and typing go in through the fixture's input helpers, the scene sends requests that the server
 * answers, and each step waits with stepUntil or stepUntilReceived before it reads the panel, the
 * chat log or the session's world. The helpers share the scene, its widget set and the guild
 * panel, so enter must run first in each test. createGuild returns only once the session holds the
 * new guild and one more frame has been drawn.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "WorldSceneFixture.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/GuildPanel.h"
#include "app/session/GameSession.h"
#include "game/play/GuildPanelModel.h"
#include "game/social/ChatLog.h"
#include "ui/Button.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The guild window against the development server's guilds: the scripted players Tov and Bo
// join when invited, Ann invites through a test control.
class WorldSceneGuildTest : public WorldSceneTest {
protected:
    // Caches the widget set and the guild panel so every helper and test reads them without going
    // back through the scene.
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        panel = w.guildPanel;
    }

    // Clicks the middle of the widget's laid-out rectangle, so a widget at x 100 with w 40 is
    // clicked at x 120. A widget that is not shown fails first, because a click there would land
    // on whatever lies beneath it.
    void clickOn(const ui::Widget* widget) {
        ASSERT_TRUE(widget->isShown());
        mouseClick(widget->rect.x + widget->rect.w / 2, widget->rect.y + widget->rect.h / 2);
    }

    // Clicks the field before typing so that it has focus, and the text goes to this field rather
    // than to whichever field had focus before.
    void typeInto(ui::TextField* field, const std::string& text) {
        clickOn(field);
        typeText(text);
    }

    // Moves a panel clear of the radar for the kept pictures.
    void clearOfTheRadar(ui::Widget* widget) {
        // Offsets take effect only through layout, so the root is laid out again and one frame is
        // drawn before a picture is kept. Rectangles read after this call, such as the roster
        // list's, already include the move.
        widget->offset.x = -160;
        widget->offset.y = 200;
        scene->uiRoot().layout();
        frames(1);
    }

    // Guild notices come as guild lines from "Guild", refusals and endings as system lines.
    bool chatHas(const std::string& text, game::ChatKind kind = game::ChatKind::System) const {
        // Searches tab 0 of the chat log. A Guild-kind line must also come from the sender named
        // Guild, while lines of any other kind match on text and kind alone.
        const auto& all = scene->chat().tab(0);
        return std::any_of(all.begin(), all.end(), [&](const game::ChatMessage& m) {
            return m.text == text && m.kind == kind && (kind != game::ChatKind::Guild || m.name == "Guild");
        });
    }

    // Creates "Night Watch" <NW> through the form and waits for the guild.
    void createGuild() {
        // The g key toggles the window, so the window must be closed when this is called.
        pressKey(SDLK_g);
        ASSERT_TRUE(panel->visible);
        // The form keeps what was typed before.
        panel->nameField->setText("");
        panel->tagField->setText("");
        typeInto(panel->nameField, "Night Watch");
        // The tag is typed in lower case, and the request carries it as NW, as the first test
        // checks.
        typeInto(panel->tagField, "nw");
        clickOn(panel->createButton);
        // Waits first for the request to reach the server and then for the session's world to hold
        // the guild. The extra frame afterwards lets the panel draw the new state.
        ASSERT_TRUE(stepUntilReceived("requestCreateGuild"));
        ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.guild.has_value(); }));
        frames(1);
    }

    // Set by enter and null until then.
    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
    GuildPanel* panel = nullptr;
};

TEST_F(WorldSceneGuildTest, CreatingAGuildShowsItsInfoAndTheRosterLoadsOnItsTab) {
    enter();
    pressKey(SDLK_g);
    ASSERT_TRUE(panel->visible);
    EXPECT_EQ(panel->title->text, "Guild");
    EXPECT_TRUE(panel->createButton->isShown());

    // A name the form refuses never reaches the server.
    typeInto(panel->nameField, "Ab");
    typeInto(panel->tagField, "nw");
    clickOn(panel->createButton);
    // The refused name leaves only the status text, which gives the accepted range.
    EXPECT_EQ(panel->statusText, "Guild name must be 3-32 characters.");
    // Closing the window here lets createGuild open it again with its own g press.
    pressKey(SDLK_g);
    EXPECT_FALSE(panel->visible);
    EXPECT_FALSE(w.chatPanel->tabs[ChatPanel::kGuildTab]->visible) << "no Guild tab outside a guild";

    createGuild();
    // The payload is compared as exact JSON text, so the key order and the upper-cased tag both
    // count.
    EXPECT_EQ(lastPayload("requestCreateGuild"), R"({"name":"Night Watch","tag":"NW"})");
    const game::World& world = scene->gameSession().world;
    // The creator's rank_id 0 reads as Leader below. After the transfer the same field becomes 1,
    // which the prompt calls Officer.
    EXPECT_EQ(world.guild->rank_id, 0);
    // The guild info brings the chat's Guild tab.
    frames(1);
    EXPECT_TRUE(w.chatPanel->tabs[ChatPanel::kGuildTab]->visible);
    EXPECT_EQ(panel->title->text, "Night Watch");
    EXPECT_EQ(panel->guildLine->text, "<NW> Night Watch");
    EXPECT_EQ(panel->rankLine->text, "Your rank: Leader");
    EXPECT_TRUE(receivedNamed("requestGuildRoster").empty()) << "the Info tab fetches nothing";

    // Settings: invite Tov, who joins at once; set the message of the day.
    clickOn(panel->tabs[2]);
    typeInto(panel->inviteField, "Tov");
    // Return in the invite field sends the invitation, just as the Invite button does further
    // down.
    pressKey(SDLK_RETURN);
    ASSERT_TRUE(stepUntilReceived("requestGuildInvite"));
    EXPECT_EQ(lastPayload("requestGuildInvite"), R"({"target_name":"Tov"})");
    // Tov is scripted to join when invited, so the Guild notice arrives with no further input.
    ASSERT_TRUE(stepUntil([&] { return chatHas("Tov has joined the guild.", game::ChatKind::Guild); }));
    typeInto(panel->motdField, "Meet at the well");
    clickOn(panel->saveButton);
    ASSERT_TRUE(stepUntil([&] { return world.guild->motd == "Meet at the well"; }));
    // The last request's first argument is the message text itself, not a JSON object.
    EXPECT_EQ(receivedNamed("requestGuildSetMotd").back()[0], "Meet at the well");

    // An invitation the server refuses shows in the status and the chat.
    typeInto(panel->inviteField, "Nobody");
    clickOn(panel->inviteButton);
    // The refusal arrives after a round trip, so the status is polled rather than read at once.
    ASSERT_TRUE(stepUntil([&] { return panel->statusText == "Player not found."; }));
    EXPECT_TRUE(chatHas("Player not found."));

    // The Roster tab asks once and lists the members in the server's order.
    clickOn(panel->tabs[1]);
    // Two frames after loading let the list rebuild its rows from the model. Exactly one roster
    // request shows that the tab asked only once.
    ASSERT_TRUE(stepUntil([&] { return scene->guildModel().rosterState == game::RosterState::Loaded; }));
    frames(2);
    EXPECT_EQ(receivedNamed("requestGuildRoster").size(), 1u);
    ASSERT_EQ(panel->rosterList->rows.size(), 2u);
    EXPECT_EQ(panel->rosterList->rows[0].text, "Ayla (you) - Leader - Online");
    EXPECT_EQ(panel->rosterList->rows[1].text, "Tov - Recruit - 3h ago");
    // Tov's offline row is drawn dimmed, while the online leader's row is not.
    EXPECT_TRUE(panel->rosterList->rows[1].dimmed);

    // Handing over the leadership asks first.
    clearOfTheRadar(panel);
    const ui::Rect list = panel->rosterList->rect;
    // The point lies 42 pixels below the list's top and falls on the second row, Tov's, as the
    // selected id c-tov confirms.
    mouseClick(list.x + 40, list.y + 28 + 14);
    ASSERT_EQ(scene->guildModel().selectedId, "c-tov");
    frames(1);
    // The action buttons follow the selected member's rank, so Demote stays hidden for a Recruit.
    EXPECT_TRUE(panel->kickButton->isShown());
    EXPECT_TRUE(panel->promoteButton->isShown());
    EXPECT_FALSE(panel->demoteButton->isShown()) << "a Recruit is the lowest rank";
    keepPicture(drawnFrame(), "guild-roster.png");
    clickOn(panel->transferButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->message, "Transfer guild leadership to Tov? You will become an Officer.");
    EXPECT_EQ(w.confirmPrompt->confirmButton->label, "Transfer");
    // Three frames with the prompt open show that nothing is sent before the choice is confirmed.
    frames(3);
    EXPECT_TRUE(receivedNamed("requestGuildTransferLeader").empty());
    clickOn(w.confirmPrompt->confirmButton);
    ASSERT_TRUE(stepUntilReceived("requestGuildTransferLeader"));
    EXPECT_EQ(lastPayload("requestGuildTransferLeader"), R"({"character_id":"c-tov"})");
    ASSERT_TRUE(stepUntil([&] { return world.guild->rank_id == 1; }));
    EXPECT_TRUE(chatHas("Tov is now the guild leader.", game::ChatKind::Guild));
    // The leader change is a roster change: the roster is fetched again.
    ASSERT_TRUE(stepUntilReceived("requestGuildRoster", 2));
}

TEST_F(WorldSceneGuildTest, AnInvitationIsAcceptedAndLeavingAsksFirst) {
    enter();
    // The test control makes Ann send the invitation, and the session keeps it in
    // world.guildInvite until it is answered.
    control("POST", "guild/invite");
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.guildInvite.has_value(); }));
    pressKey(SDLK_g);
    frames(1);
    EXPECT_EQ(panel->inviteText, "Ann invited you to join <NOWL> Night Owls");
    clickOn(panel->acceptButton);
    ASSERT_TRUE(stepUntilReceived("requestGuildInviteRespond"));
    // Only the accept flag is looked for in the payload, so any other fields it carries do not
    // matter.
    EXPECT_EQ(lastPayload("requestGuildInviteRespond").find(R"("accept":true)") != std::string::npos, true);
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.guild.has_value(); }));
    frames(1);
    EXPECT_FALSE(scene->guildModel().replyPending()) << "the guild's arrival ends the mark";
    EXPECT_EQ(panel->rankLine->text, "Your rank: Recruit");
    clearOfTheRadar(panel);
    keepPicture(drawnFrame(), "guild-info.png");

    // In Settings, a Recruit sees Leave but no invite field.
    clickOn(panel->tabs[2]);
    EXPECT_FALSE(panel->inviteField->isShown()) << "a Recruit may not invite";
    clickOn(panel->leaveButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->message, "Leave your guild?");
    clickOn(w.confirmPrompt->confirmButton);
    ASSERT_TRUE(stepUntilReceived("requestLeaveGuild"));
    // Leaving is confirmed only when the session's world no longer holds a guild.
    ASSERT_TRUE(stepUntil([&] { return !scene->gameSession().world.guild.has_value(); }));
    frames(1);
    EXPECT_TRUE(chatHas("You are no longer in a guild."));
    // Without a guild the window falls back to tab 0, the title Guild and the creation form.
    EXPECT_EQ(scene->guildModel().tab, 0);
    EXPECT_EQ(panel->title->text, "Guild");
    EXPECT_TRUE(panel->createButton->isShown());
}

}  // namespace
}  // namespace talmire::app
