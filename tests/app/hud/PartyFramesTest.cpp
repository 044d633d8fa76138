/*
 * Exercises the party HUD: the PartyFrames panel with its per-member frames, and the
 * PartyInvitePrompt. The fixture puts a PartyFrames under a 1280×720 root, records every member
 * click and every reported move through the panel's callbacks, and starts it with two members. The
 * drag helper sends a press, a motion and a release as separate events. Tests then read
 * visibility, texts, fractions, offsets and rects straight off the widgets.
 */
#include "app/hud/PartyFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/MerchantActionButton.h"
#include "app/hud/PartyInvitePrompt.h"
#include "app/hud/PartyMemberFrame.h"
#include "app/hud/VitalBar.h"
#include "game/social/PartyFrameMember.h"
#include "game/play/PartyPanelModel.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Builds a member whose vitals give known fractions: hp 30/60 is 0.5, mp 10/40 is 0.25, and sp 0/0
// has no maximum. Only an out-of-zone member gets a status text ("Emberfall"); an in-zone one gets
// an empty one.
PartyFrameMember member(const std::string& id, bool inZone = true) {
    PartyFrameMember m;
    m.characterId = id;
    m.name = "Name " + id;
    m.inZone = inZone;
    m.hp = 30;
    m.hpMax = 60;
    m.mp = 10;
    m.mpMax = 40;
    m.sp = 0;
    m.spMax = 0;
    m.statusText = inZone ? "" : "Emberfall";
    return m;
}

// Each test starts from two members, "b" and "c", already laid out, so member rects are real
// screen positions.
struct PartyFramesTest : ::testing::Test {
    ui::UiRoot root{ui::Theme{}};
    PartyFrames* frames = nullptr;
    // Character ids passed to onMemberClicked, in order.
    std::vector<std::string> clicked;
    // Every position passed to onMoved, in order, so tests can count reports as well as read them.
    std::vector<std::pair<float, float>> moved;

    void SetUp() override {
        root.setSize(1280, 720);
        frames = root.rootWidget.add<PartyFrames>();
        frames->onMemberClicked = [this](const std::string& id) { clicked.push_back(id); };
        frames->onMoved = [this](const float& x, const float& y) { moved.emplace_back(x, y); };
        // Members are set before the first layout so the rects read by the tests are already
        // placed.
        frames->setMembers({member("b"), member("c")});
        root.layout();
    }

    // Lays out after the motion and again after the release, so any move is applied before the
    // release and rects read afterwards show the final place.
    void drag(float fromX, float fromY, float toX, float toY) {
        root.handleEvent(downEvent(static_cast<int>(fromX), static_cast<int>(fromY)));
        root.handleEvent(motionEvent(static_cast<int>(toX), static_cast<int>(toY)));
        root.layout();
        root.handleEvent(upEvent(static_cast<int>(toX), static_cast<int>(toY)));
        root.layout();
    }
};

TEST_F(PartyFramesTest, MembersFillUpToFourFramesAndSizeThePanel) {
    EXPECT_TRUE(frames->visible);
    // Each shown member adds 54 to a base of 30: two members give 138.
    EXPECT_EQ(frames->offset.h, 54 * 2 + 30);
    EXPECT_TRUE(frames->memberFrames[1]->visible);
    EXPECT_FALSE(frames->memberFrames[2]->visible);

    // Five members are given but only four frames exist, so "f" is dropped and the height is 54 ×
    // 4 + 30 = 246.
    frames->setMembers({member("b"), member("c"), member("d"), member("e"), member("f")});
    EXPECT_EQ(frames->offset.h, 246);
    for (const PartyMemberFrame* f : frames->memberFrames) EXPECT_TRUE(f->visible);
    EXPECT_EQ(frames->memberFrames[3]->characterId, "e");

    // An empty member list hides the whole panel rather than leaving an empty title.
    frames->setMembers({});
    EXPECT_FALSE(frames->visible);
}

// The leader flag and the zone flag decide what a frame shows. A member in the zone gets bars; one
// elsewhere gets the grey status text and 0.45 opacity instead.
TEST_F(PartyFramesTest, AMemberFrameShowsBarsOrWhereTheMemberIs) {
    PartyFrameMember leader = member("b");
    leader.isLeader = true;
    PartyFrameMember away = member("c", false);
    away.dead = true;
    frames->setMembers({leader, away});
    const PartyMemberFrame& here = *frames->memberFrames[0];
    EXPECT_TRUE(here.leaderMark->visible);
    EXPECT_EQ(here.nameLabel->text, "Name b");
    EXPECT_TRUE(here.hpBar->visible && here.mpBar->visible && here.spBar->visible);
    EXPECT_FALSE(here.statusLabel->visible);
    EXPECT_DOUBLE_EQ(here.hpBar->fraction, 0.5);
    EXPECT_DOUBLE_EQ(here.mpBar->fraction, 0.25);
    EXPECT_DOUBLE_EQ(here.spBar->fraction, 0);  // no maximum
    EXPECT_EQ(here.opacity, 1.0f);

    const PartyMemberFrame& there = *frames->memberFrames[1];
    EXPECT_FALSE(there.leaderMark->visible);
    EXPECT_FALSE(there.hpBar->visible);
    EXPECT_TRUE(there.statusLabel->visible);
    EXPECT_EQ(there.statusLabel->text, "Emberfall");
    EXPECT_EQ(there.statusLabel->color, 0xff888888u);
    EXPECT_FLOAT_EQ(there.opacity, 0.45f);
}

// A 3-pixel move stays under the click threshold. The release clicks "c" and reports no move, and
// the panel keeps its x of 8.
TEST_F(PartyFramesTest, APressMovedLessThanFourPixelsClicksTheMemberUnderIt) {
    const ui::Rect second = frames->memberFrames[1]->rect;
    drag(second.x + 10, second.y + 10, second.x + 13, second.y + 10);
    EXPECT_EQ(clicked, std::vector<std::string>{"c"});
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(frames->offset.x, 8);

    // On the title, not on a member: nothing.
    drag(frames->rect.x + 20, frames->rect.y + 8, frames->rect.x + 20, frames->rect.y + 8);
    // A press on the title strip selects nobody, so the click count stays at one.
    EXPECT_EQ(clicked.size(), 1u);
}

// Moving exactly 4 pixels turns the press into a drag, so no click fires. The reported place is
// the start (8, 104) shifted by the move: (12, 104).
TEST_F(PartyFramesTest, FourPixelsStartADragThatReportsTheNewPlaceAndStaysOnScreen) {
    const ui::Rect first = frames->memberFrames[0]->rect;
    drag(first.x + 10, first.y + 10, first.x + 14, first.y + 10);
    EXPECT_TRUE(clicked.empty());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], (std::pair<float, float>{12, 104}));

    // Dragging far past the right edge clamps x to 1280 − 200, which keeps the panel's whole width
    // on screen.
    drag(frames->rect.x + 10, frames->rect.y + 10, 1500, 300);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].first, 1280 - 200);

    // A drag cut short by a lost focus still reports where it ended; a cancelled click selects nothing.
    root.handleEvent(downEvent(static_cast<int>(frames->rect.x + 10), static_cast<int>(frames->rect.y + 40)));
    root.handleEvent(motionEvent(static_cast<int>(frames->rect.x + 10), static_cast<int>(frames->rect.y + 140)));
    root.handleEvent(focusLostEvent());
    // Losing focus mid-drag still produces one onMoved report, the third.
    EXPECT_EQ(moved.size(), 3u);
    root.layout();
    // A press on a member that ends in focus loss instead of a release must not count as a click.
    root.handleEvent(downEvent(static_cast<int>(frames->memberFrames[0]->rect.x + 5), static_cast<int>(frames->memberFrames[0]->rect.y + 5)));
    root.handleEvent(focusLostEvent());
    EXPECT_TRUE(clicked.empty());

    // keepOnScreen pulls x = −50 up to 0 and y = 900 back so the bottom edge sits at 720.
    frames->setPosition(-50, 900);
    frames->keepOnScreen(1280, 720);
    EXPECT_EQ(frames->offset.x, 0);
    EXPECT_EQ(frames->offset.y, 720 - frames->offset.h);
}

// The prompt shows only while the model holds an invite. Its texts are rebuilt only when
// changeCount moves. Once a reply is marked sent, both buttons are disabled and ignore clicks.
TEST(PartyInvitePromptWidget, ShowsTheInviteWhileTheModelDoesAndDisablesTheButtonsDuringAReply) {
    ui::UiRoot root{ui::Theme{}};
    root.setSize(1280, 720);
    auto* prompt = root.rootWidget.add<PartyInvitePrompt>();
    int accepted = 0, declined = 0;
    prompt->onAccept = [&] { ++accepted; };
    prompt->onDecline = [&] { ++declined; };
    game::PartyPanelModel model;
    prompt->refresh(model);
    // A default model has no invite, so the prompt stays hidden.
    EXPECT_FALSE(prompt->visible);

    model.inviteSerial = 1;
    model.inviterName = "Bryn";
    model.secondsLeft = 27;
    // Bumping changeCount is what makes refresh pick up the new invite fields.
    ++model.changeCount;
    prompt->refresh(model);
    root.layout();
    EXPECT_TRUE(prompt->visible);
    EXPECT_EQ(prompt->title->text, "Bryn invites you to a party.");
    EXPECT_EQ(prompt->countdown->text, "27 s");
    EXPECT_TRUE(prompt->acceptButton->enabled);

    // The texts follow the change count only.
    model.secondsLeft = 26;
    prompt->refresh(model);
    EXPECT_EQ(prompt->countdown->text, "27 s");

    const ui::Rect a = prompt->acceptButton->rect;
    // A press and release on the enabled Accept button fires onAccept once.
    root.handleEvent(downEvent(static_cast<int>(a.x + 5), static_cast<int>(a.y + 5)));
    root.handleEvent(upEvent(static_cast<int>(a.x + 5), static_cast<int>(a.y + 5)));
    EXPECT_EQ(accepted, 1);

    // The refresh after markReplySent shows "26 s", so that call counts as a change.
    model.markReplySent(0);
    prompt->refresh(model);
    EXPECT_EQ(prompt->countdown->text, "26 s");
    EXPECT_FALSE(prompt->acceptButton->enabled);
    EXPECT_FALSE(prompt->declineButton->enabled);
    const ui::Rect d = prompt->declineButton->rect;
    // The disabled Decline button swallows the click, leaving declined at 0.
    root.handleEvent(downEvent(static_cast<int>(d.x + 5), static_cast<int>(d.y + 5)));
    root.handleEvent(upEvent(static_cast<int>(d.x + 5), static_cast<int>(d.y + 5)));
    EXPECT_EQ(declined, 0);

    // When the player is dead the prompt hides, even with the invite still in the model.
    model.ownDead = true;
    prompt->refresh(model);
    EXPECT_FALSE(prompt->visible);
}

}  // namespace
}  // namespace talmire::app
