/*
 * Tests the guild panel, which draws from a GuildPanelModel, an optional guild, an optional
 * pending invite, the player's own member id, a guild change count and a fixed time. The fixture
 * wires every panel callback to push a line of text into calls, so each test checks which actions
 * fired and in what order. click presses a shown widget near its top edge and then refreshes, as
 * the scene does after an event; typeInto focuses a field by clicking it before sending text. The
 * tests cover the creation form and invites, the info tab, the roster and its rank-based actions,
 * the settings tab, and when the panel rebuilds.
 */
#include "app/panels/GuildPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "core/Timestamp.h"
#include "game/play/GuildPanelModel.h"
#include "game/social/Guild.h"
#include "ui/Button.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"
#include "ui/TextFit.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Every refresh receives this fixed time, so the relative "ago" texts in the roster stay stable.
constexpr std::int64_t kNow = 1'700'000'000'000;

class GuildPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<GuildPanel>();
        panel->visible = true;
        model.open = true;
        // Callbacks set after construction, as the scene sets them.
        panel->onAcceptInvite = [this](const std::string& id) { calls.push_back("accept " + id); };
        panel->onDeclineInvite = [this](const std::string& id) { calls.push_back("decline " + id); };
        panel->onInvite = [this](const std::string& name) { calls.push_back("invite " + name); };
        panel->onSetMotd = [this](const std::string& text) { calls.push_back("motd " + text); };
        panel->onKick = [this](const std::string& id) { calls.push_back("kick " + id); };
        panel->onPromote = [this](const std::string& id) { calls.push_back("promote " + id); };
        panel->onDemote = [this](const std::string& id) { calls.push_back("demote " + id); };
        panel->onCreateGuild = [this](const std::string& n, const std::string& t) {
            calls.push_back("create " + n + "|" + t);
        };
        panel->onTransferLeader = [this](const std::string& id, const std::string& n) {
            calls.push_back("transfer " + id + "|" + n);
        };
        // Records the model's tab at the moment of the call. This shows whether the scene is told
        // before or after the panel switches tabs.
        panel->onTabClicked = [this] { calls.push_back("tab (model tab " + std::to_string(model.tab) + ")"); };
        panel->onLeave = [this] { calls.push_back("leave"); };
        panel->onDisband = [this] { calls.push_back("disband"); };
    }

    void refresh() {
        panel->refresh(model, guild, invite, "me", guildChanges, kNow);
        root.layout();
    }

    void click(const ui::Widget* w) {
        ASSERT_TRUE(w->isShown());
        // The press lands at mid-width, 4 px below the top edge, which stays inside short widgets
        // such as fields and buttons.
        const int x = static_cast<int>(w->rect.x + w->rect.w / 2), y = static_cast<int>(w->rect.y + 4);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
        refresh();
    }

    void typeInto(ui::TextField* field, const std::string& text) {
        click(field);
        root.handleEvent(textEvent(text));
    }

    void pressEnter() {
        root.handleEvent(keyEvent(SDLK_RETURN));
        refresh();
    }

    // Rank 0 reads as Leader. Incrementing guildChanges tells the panel that the guild record
    // changed.
    void inGuild(std::int64_t rank, std::string tag = "NOWL", std::string motd = "") {
        guild = game::GuildInfo{"g1", "Night Owls", std::move(tag), std::move(motd), rank};
        ++guildChanges;
    }

    // Switches to the roster tab and runs a request through to a loaded roster, in the same order
    // the scene uses.
    void loadRoster(std::vector<game::GuildMember> members) {
        model.setTab(1);
        model.beginRequest();
        model.applyRoster(std::move(members));
        refresh();
    }

    std::vector<std::string> rosterTexts() const {
        std::vector<std::string> out;
        for (const auto& row : panel->rosterList->rows) out.push_back(row.text + (row.dimmed ? " [dim]" : ""));
        return out;
    }

    // The shown widgets among the panel's action buttons and form parts, by caption.
    std::vector<std::string> shownButtons() const {
        std::vector<std::string> out;
        for (const auto& child : panel->children) {
            if (!child->visible) continue;
            if (auto* b = dynamic_cast<const ui::Button*>(child.get())) {
                // Chat tab buttons are Buttons too, so they are left out of the captions.
                if (dynamic_cast<const ChatTabButton*>(b) == nullptr) out.push_back(b->label);
            }
        }
        return out;
    }

    ui::UiRoot root{ui::Theme{}};
    GuildPanel* panel = nullptr;
    game::GuildPanelModel model;
    std::optional<game::GuildInfo> guild;
    std::optional<game::GuildInvite> invite;
    int guildChanges = 0;
    std::vector<std::string> calls;
};

TEST_F(GuildPanelTest, WithoutAGuildOnlyTheCreationFormAndAPendingInviteShow) {
    // With no guild, the title is the generic "Guild" and the tabs stay hidden.
    refresh();
    EXPECT_EQ(panel->title->text, "Guild");
    for (auto* tab : panel->tabs) EXPECT_FALSE(tab->visible);
    EXPECT_EQ(shownButtons(), std::vector<std::string>{"Create Guild"});
    EXPECT_TRUE(panel->nameField->visible);
    EXPECT_TRUE(panel->tagField->visible);
    EXPECT_FALSE(panel->inviteBlock->visible);
    EXPECT_FALSE(panel->statusBlock->visible);

    invite = game::GuildInvite{"inv-7", "Night Owls", "NOWL", "Ann"};
    ++guildChanges;
    refresh();
    // The invite line reads: inviter, then the tag in angle brackets, then the guild name.
    EXPECT_EQ(panel->inviteText, "Ann invited you to join <NOWL> Night Owls");
    ASSERT_EQ(panel->inviteBlock->paragraphs.size(), 1u);
    EXPECT_EQ(panel->inviteBlock->paragraphs[0].color, 0xffe2ecf0u);
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"Accept", "Decline", "Create Guild"}));
    click(panel->acceptButton);
    click(panel->declineButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"accept inv-7", "decline inv-7"}));

    // While a reply is pending the three buttons are off and Enter in the form is ignored.
    calls.clear();
    // A reply sent at 1000 disables accept, decline and create. Expiring at 1000 + 3000 clears the
    // pending state and enables them again.
    model.markInviteReplySent(1000);
    refresh();
    EXPECT_FALSE(panel->acceptButton->enabled);
    EXPECT_FALSE(panel->declineButton->enabled);
    EXPECT_FALSE(panel->createButton->enabled);
    // Clicking a disabled button, or pressing Enter in the form, calls nothing while the reply is
    // pending.
    click(panel->acceptButton);
    typeInto(panel->nameField, "Night Owls");
    pressEnter();
    EXPECT_TRUE(calls.empty());
    model.expire(1000 + 3000);
    refresh();
    EXPECT_TRUE(panel->acceptButton->enabled);
    EXPECT_TRUE(panel->createButton->enabled);
}

TEST_F(GuildPanelTest, CreationFormChecksNameAndTagBeforeCalling) {
    // The name must be 3 to 32 characters and the tag 2 to 5 alphanumeric characters. Both are
    // trimmed, and the tag is upper-cased, before onCreateGuild is called. Any failed check shows
    // a status message instead of calling, and the fields keep their untrimmed text.
    struct Case {
        const char* name;
        const char* tag;
        const char* status;  // empty when the callback is called
        const char* call;
    } cases[] = {
        {"Ab", "NOWL", "Guild name must be 3-32 characters.", ""},
        {"Night Owls", "NO-W", "Guild tag must be 2-5 alphanumeric characters.", ""},
        {"Night Owls", "n", "Guild tag must be 2-5 alphanumeric characters.", ""},
        {"  Night Owls ", " nowl", "", "create Night Owls|NOWL"},
    };
    for (const Case& c : cases) {
        calls.clear();
        refresh();
        panel->nameField->setText(c.name);
        panel->tagField->setText(c.tag);
        click(panel->createButton);
        EXPECT_EQ(panel->statusText, c.status) << c.name << " / " << c.tag;
        EXPECT_EQ(panel->statusBlock->visible, *c.status != '\0') << c.name;
        if (*c.status != '\0') {
            // Validation errors use the status block's error colour.
            EXPECT_EQ(panel->statusBlock->paragraphs.at(0).color, 0xff5a6ee6u);
        }
        EXPECT_EQ(calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(panel->nameField->text, c.name) << "the fields keep their text";
    }
    // Enter in the tag field submits too; the fields hold at most 32 and 5 characters.
    calls.clear();
    panel->nameField->setText("");
    // Two batches of 20 characters go into the name field and only 32 are kept. The tag field
    // keeps 5 of its 7 characters.
    typeInto(panel->nameField, std::string(20, 'x'));
    root.handleEvent(textEvent(std::string(20, 'x')));
    EXPECT_EQ(panel->nameField->text.size(), 32u);
    panel->tagField->setText("");
    typeInto(panel->tagField, "abcdefg");
    EXPECT_EQ(panel->tagField->text, "abcde");
    // Enter arrives while the tag field has focus and submits the form with the upper-cased tag.
    pressEnter();
    EXPECT_EQ(calls, std::vector<std::string>{"create " + std::string(32, 'x') + "|ABCDE"});
}

TEST_F(GuildPanelTest, InfoTabShowsTheGuildRankAndMessageOfTheDay) {
    // Rank 0 reads Leader and rank 3 reads Recruit; a rank outside the known set reads Unknown. An
    // empty tag still prints its angle brackets, and an empty message falls back to a placeholder.
    struct Case {
        const char* tag;
        std::int64_t rank;
        const char* motd;
        const char* guildLine;
        const char* rankLine;
        const char* motdText;
    } cases[] = {
        {"NOWL", 0, "Raid at eight", "<NOWL> Night Owls", "Your rank: Leader", "Raid at eight"},
        {"", 3, "", "<> Night Owls", "Your rank: Recruit", "No message of the day."},
        {"X", 9, "", "<X> Night Owls", "Your rank: Unknown", "No message of the day."},
    };
    for (const Case& c : cases) {
        inGuild(c.rank, c.tag, c.motd);
        refresh();
        EXPECT_EQ(panel->title->text, "Night Owls");
        for (auto* tab : panel->tabs) EXPECT_TRUE(tab->visible);
        EXPECT_TRUE(panel->tabs[0]->selected);
        EXPECT_EQ(panel->guildLine->text, c.guildLine);
        EXPECT_EQ(panel->rankLine->text, c.rankLine);
        EXPECT_EQ(panel->motdText, c.motdText);
        // The info tab shows neither action buttons nor the creation form.
        EXPECT_TRUE(shownButtons().empty());
        EXPECT_FALSE(panel->nameField->visible);
    }

    // A long message stays in the guild's record; the panel keeps only what its block shows.
    const std::string longMotd(1'000'000, 'a');
    inGuild(0, "NOWL", longMotd);
    refresh();
    EXPECT_EQ(panel->motdText, longMotd.substr(0, ui::kMaxParagraphBytes));
}

TEST_F(GuildPanelTest, RosterRowsFollowTheModelsStateAndOrder) {
    inGuild(1);
    model.setTab(1);
    refresh();
    // Before any request starts, the roster tab shows "Loading..." and hides both the list and
    // Retry.
    EXPECT_TRUE(panel->rosterStatus->visible);
    EXPECT_EQ(panel->rosterStatus->text, "Loading...");
    EXPECT_FALSE(panel->rosterList->visible);
    EXPECT_FALSE(panel->retryButton->visible);

    // A failed request shows an error and a Retry button. Clicking Retry sets a retry flag that
    // takeRetry then returns.
    model.beginRequest();
    model.requestFailed();
    refresh();
    EXPECT_EQ(panel->rosterStatus->text, "The roster didn't load.");
    EXPECT_EQ(shownButtons(), std::vector<std::string>{"Retry"});
    click(panel->retryButton);
    EXPECT_TRUE(model.takeRetry());

    // This member was last seen three hours before kNow, which the row shows as "3h ago".
    const std::string threeHoursAgo = "2023-11-14T19:13:20Z";  // kNow is 2023-11-14T22:13:20Z
    loadRoster({
        {"me", "Mira", 1, "", true, ""},
        {"c2", "Tov", 2, "", false, threeHoursAgo},
        {"c3", "Bo", 3, "Squire", false, ""},
    });
    EXPECT_TRUE(panel->rosterList->visible);
    EXPECT_FALSE(panel->rosterStatus->visible);
    // Each row reads: the name, with "(you)" for the own id; then the member's own title if set,
    // otherwise the rank title; then Online, a relative time, or Offline when no last-seen time
    // exists. Offline rows are dimmed.
    EXPECT_EQ(rosterTexts(), (std::vector<std::string>{"Mira (you) - Officer - Online",
                                                       "Tov - Member - 3h ago [dim]", "Bo - Squire - Offline [dim]"}));
}

TEST_F(GuildPanelTest, ActionButtonsFollowTheOwnAndTheSelectedMembersRank) {
    // Traced from the cases: kick needs the target's rank to be above the own rank, and only the
    // leader (0) may transfer. Promote also needs the target's rank minus one to stay above the
    // own rank, so an officer promotes 3 but not 2. Demote needs the target's rank to be below 3.
    // Selecting the own row, or nothing, shows no buttons.
    struct Case {
        std::int64_t own;
        const char* selected;
        std::vector<std::string> buttons;
    } cases[] = {
        {0, "c1", {"Kick", "Demote", "Transfer"}},
        {0, "c3", {"Kick", "Promote", "Demote", "Transfer"}},
        {0, "c4", {"Kick", "Promote", "Transfer"}},
        {1, "c1", {}},
        {1, "c3", {"Kick", "Demote"}},
        {1, "c4", {"Kick", "Promote"}},
        {2, "c4", {}},
        {0, "me", {}},
        {0, "", {}},
    };
    for (const Case& c : cases) {
        // Resetting the model each case keeps an earlier roster or selection from carrying over.
        model = {};
        model.open = true;
        inGuild(c.own);
        loadRoster({{"me", "Mira", c.own, "", true, ""},
                    {"c1", "Ann", 1, "", true, ""},
                    {"c3", "Tov", 2, "", true, ""},
                    {"c4", "Bo", 3, "", true, ""}});
        if (*c.selected) model.select(c.selected);
        refresh();
        EXPECT_EQ(shownButtons(), c.buttons) << "own rank " << c.own << ", selected " << c.selected;
        // The list's highlighted row mirrors the model's selection, empty when nothing is
        // selected.
        EXPECT_EQ(panel->rosterList->selectedId, c.selected);
    }
}

TEST_F(GuildPanelTest, RowClicksSelectAndButtonsActOnTheSelectedMember) {
    inGuild(0);
    loadRoster({{"me", "Mira", 0, "", true, ""}, {"c3", "Tov", 2, "", true, ""}});
    const ui::Rect list = panel->rosterList->rect;
    auto clickRow = [&](int i) {
        // Rows are 28 px tall, so this click lands in the middle of row i.
        const int x = static_cast<int>(list.x + 20), y = static_cast<int>(list.y + 28 * i + 14);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
        refresh();
    };
    clickRow(1);
    EXPECT_EQ(model.selectedId, "c3");
    click(panel->kickButton);
    click(panel->promoteButton);
    click(panel->demoteButton);
    click(panel->transferButton);
    // Each action passes the selected member's id; transfer also passes that member's name.
    EXPECT_EQ(calls, (std::vector<std::string>{"kick c3", "promote c3", "demote c3", "transfer c3|Tov"}));

    clickRow(1);
    EXPECT_TRUE(model.selectedId.empty()) << "a second click clears the selection";
    EXPECT_TRUE(shownButtons().empty());

    // Switching tabs tells the scene first, then clears the selection and the status.
    clickRow(1);
    model.setMessage("Player not found.");
    refresh();
    calls.clear();
    // onTabClicked fires while the model still holds tab 1. The model then moves to tab 2 and
    // drops both the selection and the message.
    click(panel->tabs[2]);
    EXPECT_EQ(calls, std::vector<std::string>{"tab (model tab 1)"});
    EXPECT_EQ(model.tab, 2);
    EXPECT_TRUE(model.selectedId.empty());
    EXPECT_FALSE(panel->statusBlock->visible);
}

TEST_F(GuildPanelTest, SettingsFollowTheOwnRank) {
    // Leader and officer get both the invite row and the message-of-the-day row. A member (2) can
    // only invite, and a recruit (3) can only leave. The leader gets Disband instead of Leave.
    struct Case {
        std::int64_t rank;
        std::vector<std::string> buttons;
        bool inviteRow;
        bool motdRow;
    } cases[] = {
        {0, {"Invite", "Save", "Disband Guild"}, true, true},
        {1, {"Invite", "Save", "Leave Guild"}, true, true},
        {2, {"Invite", "Leave Guild"}, true, false},
        {3, {"Leave Guild"}, false, false},
    };
    for (const Case& c : cases) {
        model = {};
        model.open = true;
        inGuild(c.rank);
        model.setTab(2);
        refresh();
        EXPECT_EQ(shownButtons(), c.buttons) << c.rank;
        EXPECT_EQ(panel->inviteField->visible, c.inviteRow) << c.rank;
        EXPECT_EQ(panel->inviteLabel->visible, c.inviteRow) << c.rank;
        EXPECT_EQ(panel->motdField->visible, c.motdRow) << c.rank;
        EXPECT_EQ(panel->motdLabel->visible, c.motdRow) << c.rank;
    }
    click(panel->leaveButton);
    EXPECT_EQ(calls, std::vector<std::string>{"leave"});
}

TEST_F(GuildPanelTest, InviteAndMessageOfTheDaySubmit) {
    inGuild(0, "NOWL", "Old news");
    model.setTab(2);
    refresh();
    // The field starts out holding the guild's current message.
    EXPECT_EQ(panel->motdField->text, "Old news");
    model.setMessage("earlier");
    refresh();

    // The invite sends the untrimmed text, then clears both the field and the model's message.
    typeInto(panel->inviteField, " Tov ");
    pressEnter();
    EXPECT_TRUE(panel->inviteField->text.empty());
    EXPECT_TRUE(model.message.empty());
    // Invite with an empty field calls nothing.
    click(panel->inviteButton);  // empty: nothing
    click(panel->disbandButton);

    // The field being edited is not overwritten by a new message of the day.
    panel->motdField->setText("");
    typeInto(panel->motdField, "Typed");
    guild->motd = "From the server";
    ++guildChanges;
    // While the field has focus, a changed guild record does not overwrite what is being typed.
    refresh();
    EXPECT_EQ(panel->motdField->text, "Typed");
    pressEnter();
    // Once focus is dropped, the next guild change copies the new message into the field.
    root.setFocus(nullptr);
    ++guildChanges;
    refresh();
    EXPECT_EQ(panel->motdField->text, "From the server") << "copied in once the field lost the focus";
    panel->motdField->setText("");
    // Save sends even an empty message, unlike invite.
    click(panel->saveButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"invite  Tov ", "disband", "motd Typed", "motd "}));
}

TEST_F(GuildPanelTest, RebuildsOnlyWhenAKeyMoves) {
    inGuild(0);
    loadRoster({{"c3", "Tov", 2, "", true, ""}});
    // Renaming a member in place, with no change to the refresh inputs, leaves the built rows as
    // they were. Passing a different own id makes the panel rebuild, which picks up the new name
    // and the "(you)" mark.
    EXPECT_EQ(rosterTexts(), std::vector<std::string>{"Tov - Member - Online"});
    // A member changed in place without a change count: the panel keeps what it built.
    model.members[0].name = "Tova";
    refresh();
    EXPECT_EQ(rosterTexts(), std::vector<std::string>{"Tov - Member - Online"});
    panel->refresh(model, guild, invite, "c3", guildChanges, kNow);
    EXPECT_EQ(rosterTexts(), std::vector<std::string>{"Tova (you) - Member - Online"});
}

}  // namespace
}  // namespace talmire::app
