/*
 * Checks PartyPanel, which mirrors a PartyPanelModel that is updated from the World for the own
 * character with id "a". Every refresh reruns model.update, panel.refresh and root.layout, and
 * click does the same after each press. That way, selections made in the member list travel into
 * the model and back to the widgets before the next check. The panel's five callbacks append
 * readable strings to one vector, so a test can assert both which actions fired and in what order.
 */
#include "app/panels/PartyPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/MerchantActionButton.h"
#include "game/play/PartyPanelModel.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// The own character Ann ("a") and a panel fed from the model and the World.
struct PartyPanelTest : ::testing::Test {
    testsupport::FakeClock clock{0};
    game::World world{&clock};
    game::PartyPanelModel model;
    ui::UiRoot root{ui::Theme{}};
    PartyPanel* panel = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<PartyPanel>();
        panel->visible = true;
        panel->onInvite = [this](const std::string& name) { calls.push_back("invite " + name); };
        panel->onKick = [this](const std::string& id) { calls.push_back("kick " + id); };
        panel->onMakeLeader = [this](const std::string& id) { calls.push_back("leader " + id); };
        panel->onLeave = [this] { calls.push_back("leave"); };
        panel->onDisband = [this] { calls.push_back("disband"); };
        refresh();
    }

    // Member ids are the lowercased first letter of each name ("Bob" gives "b"), and every member
    // is placed in zone "z1". partyVersion is advanced on every replacement before the view is
    // rebuilt. Each name must be non-empty and start with an uppercase letter.
    void setParty(const std::vector<std::string>& names, const std::string& leader) {
        game::Party party;
        party.leader_id = leader;
        for (const std::string& name : names) party.members.push_back({std::string(1, static_cast<char>(name[0] - 'A' + 'a')), name, "z1"});
        world.party = party;
        ++world.partyVersion;
        refresh();
    }

    void refresh() {
        // The own id "a" drives the "(you)" tag and the leader checks in every row.
        model.update(world, "a", false, 0);
        panel->refresh(model, world);
        root.layout();
    }

    // Presses 5 px inside the widget's top-left corner, then refreshes so any effect the callback
    // had on the model reaches the panel.
    void click(const ui::Widget& w) {
        const int x = static_cast<int>(w.rect.x + 5), y = static_cast<int>(w.rect.y + 5);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
        refresh();
    }

    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const auto& row : panel->memberList->rows) texts.push_back(row.text);
        return texts;
    }
};

TEST_F(PartyPanelTest, OutsideAPartyItOffersTheInviteUnderTheInfo) {
    // Outside a party the count is 0 against a cap of 5.
    EXPECT_EQ(panel->sizeLabel->text, "0/5");
    EXPECT_TRUE(panel->infoBlock->visible);
    ASSERT_EQ(panel->infoBlock->paragraphs.size(), 1u);
    EXPECT_EQ(panel->infoBlock->paragraphs[0].text, "You are not in a party. Invite a player by name.");
    EXPECT_EQ(panel->infoBlock->paragraphs[0].color, 0xffe2ecf0u);
    EXPECT_FALSE(panel->memberList->visible);
    EXPECT_TRUE(panel->nameField->visible);
    // With no member list, the invite row sits at offset 86, just under the info text. Inside a
    // party it moves down to 206.
    EXPECT_EQ(panel->nameField->offset.y, 86);
    EXPECT_EQ(panel->inviteButton->offset.y, 86);
    EXPECT_FALSE(panel->reasonLabel->visible);
    EXPECT_FALSE(panel->leaveButton->visible);
    EXPECT_FALSE(panel->disbandButton->visible);
    EXPECT_FALSE(panel->statusBlock->visible);

    // "Invite" with an empty field does nothing; with a name it empties the field.
    click(*panel->inviteButton);
    EXPECT_TRUE(calls.empty());
    // The name is passed untrimmed, so " Bryn" yields "invite" followed by two spaces. The field
    // is cleared afterwards, so a repeated click would send nothing.
    panel->nameField->setText(" Bryn");
    click(*panel->inviteButton);
    EXPECT_EQ(calls, std::vector<std::string>{"invite  Bryn"});
    EXPECT_EQ(panel->nameField->text, "");
    // Pressing Enter in the focused field invites just as the button does.
    root.setFocus(panel->nameField);
    root.handleEvent(textEvent("Oriel"));
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(calls.back(), "invite Oriel");
}

TEST_F(PartyPanelTest, EachShapeOfPartyShowsItsRowsAndButtons) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string leader;
        std::vector<std::string> rows;
        bool invite;
        std::string reason;
        std::string leaveLabel;
        bool disband;
    };
    // The cases are: a solo leader gets "Leave party" and no Disband; a leading pair gains
    // Disband; a plain member loses the invite row to a reason; and a full party of five blocks
    // invites even for the leader.
    const Case cases[] = {
        {"alone", {"Ann"}, "a", {"Ann (you) - Leader"}, true, "", "Leave party", false},
        {"leading two", {"Ann", "Bob"}, "a", {"Ann (you) - Leader", "Bob"}, true, "", "Leave", true},
        {"member", {"Ann", "Bob", "Cid"}, "b", {"Ann (you)", "Bob - Leader", "Cid"}, false,
         "Only the leader can invite.", "Leave", false},
        {"leading five", {"Ann", "Bob", "Cid", "Dee", "Eve"}, "a",
         {"Ann (you) - Leader", "Bob", "Cid", "Dee", "Eve"}, false, "The party is full.", "Leave", true},
    };
    for (const Case& c : cases) {
        setParty(c.names, c.leader);
        EXPECT_EQ(panel->sizeLabel->text, std::to_string(c.names.size()) + "/5") << c.what;
        EXPECT_FALSE(panel->infoBlock->visible) << c.what;
        EXPECT_TRUE(panel->memberList->visible) << c.what;
        EXPECT_EQ(rowTexts(), c.rows) << c.what;
        EXPECT_EQ(panel->nameField->visible, c.invite) << c.what;
        EXPECT_EQ(panel->inviteButton->visible, c.invite) << c.what;
        // The invite row's offset is checked only in cases where the row is shown.
        if (c.invite) {
            EXPECT_EQ(panel->nameField->offset.y, 206) << c.what;
        }
        EXPECT_EQ(panel->reasonLabel->visible, !c.invite) << c.what;
        EXPECT_EQ(panel->reasonLabel->text, c.reason) << c.what;
        EXPECT_TRUE(panel->leaveButton->visible) << c.what;
        EXPECT_EQ(panel->leaveButton->label, c.leaveLabel) << c.what;
        EXPECT_EQ(panel->disbandButton->visible, c.disband) << c.what;
        // No row is selected in any case, so Kick stays hidden.
        EXPECT_FALSE(panel->kickButton->visible) << c.what;
    }
}

TEST_F(PartyPanelTest, TheLeaderManagesASelectedMember) {
    setParty({"Ann", "Bob", "Cid"}, "a");
    // Kick with no selection does nothing.
    panel->kickButton->visible = true;
    root.layout();
    click(*panel->kickButton);
    EXPECT_TRUE(calls.empty());

    // Rows are 26 px tall, so the press lands 10 px into row i and 20 px from the left edge.
    auto clickRow = [&](int i) {
        const ui::Rect r = panel->memberList->rect;
        root.handleEvent(downEvent(static_cast<int>(r.x + 20), static_cast<int>(r.y + 26 * i + 10)));
        root.handleEvent(upEvent(static_cast<int>(r.x + 20), static_cast<int>(r.y + 26 * i + 10)));
        refresh();
    };
    // Selecting one's own row is recorded, but it offers neither Kick nor Make Leader.
    clickRow(0);  // the own row
    EXPECT_EQ(model.selectedId, "a");
    EXPECT_FALSE(panel->kickButton->visible);
    EXPECT_FALSE(panel->makeLeaderButton->visible);

    clickRow(1);
    EXPECT_EQ(panel->memberList->selectedId, "b");
    ASSERT_TRUE(panel->kickButton->visible);
    // Kick and Make Leader forward the selected id "b"; Leave and Disband take no id.
    click(*panel->kickButton);
    click(*panel->makeLeaderButton);
    click(*panel->leaveButton);
    click(*panel->disbandButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"kick b", "leader b", "leave", "disband"}));

    // Clicking the selected row again turns the selection off.
    clickRow(1);  // a second click clears the selection
    EXPECT_EQ(model.selectedId, "");
    EXPECT_FALSE(panel->kickButton->visible);

    // A selected member who leaves loses the highlight.
    clickRow(2);
    EXPECT_EQ(panel->memberList->selectedId, "c");
    // Replacing the party with one that lacks "c" must clear the list's highlight and hide Kick.
    setParty({"Ann", "Bob"}, "a");
    EXPECT_EQ(panel->memberList->selectedId, "");
    EXPECT_FALSE(panel->kickButton->visible);
}

TEST_F(PartyPanelTest, TheLastErrorShowsUnderTheButtons) {
    // A status set on the model appears in its own block, in a colour different from the info
    // text.
    model.setStatus("That player is not online.");
    refresh();
    EXPECT_TRUE(panel->statusBlock->visible);
    ASSERT_EQ(panel->statusBlock->paragraphs.size(), 1u);
    EXPECT_EQ(panel->statusBlock->paragraphs[0].text, "That player is not online.");
    EXPECT_EQ(panel->statusBlock->paragraphs[0].color, 0xff5a6ee6u);
}

}  // namespace
}  // namespace talmire::app
