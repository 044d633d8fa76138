/*
 * Tests GuildPanelModel, the state behind a guild panel: its tabs, a roster fetched on demand, and
 * pending create or invite replies. A Driver repeats the scene's per-update calls in a fixed
 * order. Each test moves the Driver's time, sent count and connection, and delivers replies
 * through applyRoster, rosterChanged and showServerMessage. Together the tests fix when a roster
 * request is made, when its reply is kept or discarded, the 3000 ms time-out, and what a change of
 * guild resets.
 */
#include "game/play/GuildPanelModel.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

// The id fills both of the first two fields; the tests read only character_id.
GuildMember member(const char* id, std::int64_t rank = 2) { return GuildMember{id, id, rank, "", true, ""}; }

// The scene's per-update step as it drives the model: open flag, guild, sent count, time-outs and
// the request when one is wanted. `sent` stands for the connection's sent count of roster requests.
struct Driver {
    GuildPanelModel model;
    std::int64_t now = 1'000'000;
    std::int64_t sent = 0;
    // Sent count at the moment the request was queued; the request counts as sent once sent rises
    // past it.
    std::optional<std::int64_t> sentMark;
    // Counts only requests made while connected.
    int requests = 0;
    bool connected = true;

    void update(bool open, const std::string& guildId = "g1", std::int32_t version = 1) {
        model.setOpen(open);
        model.setGuild(guildId, version);
        // Marking sent comes before expire, so the time-out is measured from the update on which
        // the request went out.
        if (sentMark && sent > *sentMark) {
            model.markSent(now);
            sentMark.reset();
        }
        model.expire(now);
        // A request is considered only with a guild id, and beginRequest is called only after
        // takeRetry agrees; when disconnected, the request fails at once instead of being counted.
        if (!guildId.empty() && model.takeRetry() && model.beginRequest()) {
            if (connected) {
                ++requests;
                sentMark = sent;
            } else {
                model.requestFailed();
            }
        }
    }
    // The throttle lets the queued request go out.
    void goesOut() { ++sent; }
};

TEST(GuildPanelModel, RosterIsRequestedOnceWhenTheRosterTabOpensAndLoadsOnReply) {
    Driver d;
    // Opening shows tab 0, the Info tab, which never asks for the roster; switching to tab 1 asks
    // exactly once.
    d.update(true);
    d.update(true);
    EXPECT_EQ(d.requests, 0) << "the Info tab asks for nothing";
    EXPECT_EQ(d.model.tab, 0);

    d.model.setTab(1);
    d.update(true);
    d.update(true);
    EXPECT_EQ(d.requests, 1);
    EXPECT_EQ(d.model.rosterState, RosterState::Loading);
    EXPECT_TRUE(d.model.requestQueued);

    // Once the sent count rises, the next update stamps awaitingSince with the current time.
    d.goesOut();
    d.update(true);
    ASSERT_TRUE(d.model.awaitingSince);
    EXPECT_EQ(*d.model.awaitingSince, d.now);

    const std::int32_t before = d.model.changeCount;
    // The reply loads two members, ends the request and raises changeCount.
    d.model.applyRoster({member("a"), member("b")});
    EXPECT_EQ(d.model.rosterState, RosterState::Loaded);
    EXPECT_EQ(d.model.members.size(), 2u);
    EXPECT_FALSE(d.model.requestUnderWay());
    EXPECT_GT(d.model.changeCount, before);
    d.update(true);
    EXPECT_EQ(d.requests, 1) << "nothing more is asked once loaded";
}

TEST(GuildPanelModel, ReplyBeforeTheRequestWasSeenGoingOutIsKept) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    ASSERT_TRUE(d.model.requestQueued);
    // The reply arrives while the request is only queued and is still accepted; markSent later
    // finds nothing queued.
    d.model.applyRoster({member("a")});
    EXPECT_EQ(d.model.rosterState, RosterState::Loaded);
    d.goesOut();
    d.update(true);
    EXPECT_FALSE(d.model.awaitingSince) << "a request no longer queued is not marked sent";
}

TEST(GuildPanelModel, TimeOutFailsTheRequestAndALateReplyIsIgnoredUntilRetry) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    d.goesOut();
    d.update(true);
    // awaitingSince was set by the update after goesOut; 2999 ms later the state is still Loading,
    // and at 3000 ms it is Failed.
    d.now += 2999;
    d.update(true);
    EXPECT_EQ(d.model.rosterState, RosterState::Loading);
    d.now += 1;
    d.update(true);
    EXPECT_EQ(d.model.rosterState, RosterState::Failed);
    EXPECT_FALSE(d.model.requestUnderWay());

    // With nothing under way, the late reply changes nothing, and no new request is made until
    // retry.
    d.model.applyRoster({member("a")});
    EXPECT_EQ(d.model.rosterState, RosterState::Failed) << "nothing was under way";
    EXPECT_TRUE(d.model.members.empty());
    d.update(true);
    EXPECT_EQ(d.requests, 1);

    d.model.retry();
    d.update(true);
    EXPECT_EQ(d.requests, 2);
    EXPECT_EQ(d.model.rosterState, RosterState::Loading);
}

TEST(GuildPanelModel, RosterChangesDuringARequestDiscardOneReplyAndAskOnce) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    d.goesOut();
    d.update(true);
    // Two changes during a request fold into one reload, which is sent only after the reply under
    // way has been thrown away.
    d.model.rosterChanged();
    d.model.rosterChanged();
    d.update(true);
    EXPECT_EQ(d.requests, 1) << "the request under way is not doubled";

    d.model.applyRoster({member("old")});
    EXPECT_TRUE(d.model.members.empty()) << "the reply under way is thrown away";
    d.update(true);
    EXPECT_EQ(d.requests, 2);
    d.goesOut();
    d.update(true);
    d.model.applyRoster({member("new")});
    ASSERT_EQ(d.model.members.size(), 1u);
    EXPECT_EQ(d.model.members[0].character_id, "new");
    d.update(true);
    EXPECT_EQ(d.requests, 2);

    // With nothing under way a change asks again at once, but only on the Roster tab.
    d.model.rosterChanged();
    d.update(true);
    EXPECT_EQ(d.requests, 3);
    d.model.applyRoster({member("new")});
    // On tab 2, a roster change asks for nothing.
    d.model.setTab(2);
    d.model.rosterChanged();
    d.update(true);
    EXPECT_EQ(d.requests, 3);
}

TEST(GuildPanelModel, TimeOutWithAReloadPendingAsksAgainWhileStillOnTheRoster) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    d.goesOut();
    d.update(true);
    d.model.rosterChanged();
    // The time-out lets the pending reload go out at once, so the state stays Loading with a
    // second request.
    d.now += 3000;
    d.update(true);
    EXPECT_EQ(d.requests, 2);
    EXPECT_EQ(d.model.rosterState, RosterState::Loading) << "not failed: a new request followed";
}

TEST(GuildPanelModel, ClosingDuringARequestDiscardsTheReplyAndAsksNothingMore) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    d.goesOut();
    d.update(true);
    // Closing while a reply is awaited discards that reply and stops further requests.
    d.update(false);
    d.model.applyRoster({member("a")});
    EXPECT_TRUE(d.model.members.empty());
    d.update(false);
    EXPECT_EQ(d.requests, 1);

    // Opening again starts on the Info tab with an empty roster.
    d.update(true);
    EXPECT_EQ(d.model.tab, 0);
    EXPECT_EQ(d.model.rosterState, RosterState::None);
    EXPECT_EQ(d.requests, 1);
}

TEST(GuildPanelModel, RefusedRequestFailsAtOnce) {
    Driver d;
    d.connected = false;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    EXPECT_EQ(d.model.rosterState, RosterState::Failed);
    EXPECT_FALSE(d.model.requestUnderWay());
}

TEST(GuildPanelModel, SelectionTogglesAndFollowsTheRoster) {
    Driver d;
    d.update(true);
    d.model.setTab(1);
    d.update(true);
    d.model.applyRoster({member("a"), member("b")});
    // Selecting the same id a second time toggles it off.
    d.model.select("b");
    ASSERT_NE(d.model.selectedMember(), nullptr);
    EXPECT_EQ(d.model.selectedMember()->character_id, "b");
    d.model.select("b");
    EXPECT_EQ(d.model.selectedMember(), nullptr);

    d.model.select("b");
    // The reload leaves out b, so the selection clears when the new roster lands.
    d.model.rosterChanged();
    d.update(true);
    d.model.applyRoster({member("a")});
    EXPECT_TRUE(d.model.selectedId.empty()) << "a member gone from the roster is deselected";
    d.model.select("a");
    d.model.setTab(2);
    EXPECT_TRUE(d.model.selectedId.empty()) << "switching tabs clears the selection";
}

TEST(GuildPanelModel, ReplyPendingMarksEndByTimeServerMessageOrGuild) {
    struct Case {
        const char* what;
        std::int64_t after;
        bool serverMessage;
        const char* guildId;
        bool pending;
    } cases[] = {
        {"still waiting", 2999, false, "", true},
        {"timed out", 3000, false, "", false},
        {"guild error", 10, true, "", false},
        {"the guild arrived", 10, false, "g9", false},
    };
    for (const Case& c : cases) {
        // Each way of ending is checked for both an invite reply and a create reply, with an empty
        // guild id so that no roster request interferes.
        for (bool invite : {true, false}) {
            Driver d;
            d.update(true, "", 0);
            if (invite) {
                d.model.markInviteReplySent(d.now);
            } else {
                d.model.markCreateSent(d.now);
            }
            ASSERT_TRUE(d.model.replyPending());
            d.now += c.after;
            if (c.serverMessage) d.model.showServerMessage("Invite has expired or does not exist.");
            const std::int32_t before = d.model.changeCount;
            d.update(true, c.guildId, 0);
            EXPECT_EQ(d.model.replyPending(), c.pending) << c.what << (invite ? " (invite)" : " (create)");
            // An ending by time or by the guild arriving raises changeCount; a server message also
            // ends the wait and is kept as the message.
            if (!c.pending && !c.serverMessage) {
                EXPECT_GT(d.model.changeCount, before) << c.what;
            }
            if (c.serverMessage) {
                EXPECT_EQ(d.model.message, "Invite has expired or does not exist.");
            }
        }
    }
}

TEST(GuildPanelModel, GuildChangesResetTheModel) {
    Driver d;
    d.update(true, "g1", 1);
    d.model.setTab(1);
    d.update(true, "g1", 1);
    d.goesOut();
    d.update(true, "g1", 1);
    d.model.applyRoster({member("a")});
    d.model.setMessage("hello");

    // The same guild's info changes: the roster is fetched again, tab and message stay.
    d.update(true, "g1", 2);
    EXPECT_EQ(d.model.tab, 1);
    EXPECT_EQ(d.model.message, "hello");
    EXPECT_EQ(d.requests, 2);
    EXPECT_EQ(d.model.rosterState, RosterState::Loading);
    d.model.applyRoster({member("a")});

    // Leaving (the guild gone, the info count unchanged) resets to the Info tab without a message.
    d.update(true, "", 2);
    EXPECT_EQ(d.model.tab, 0);
    EXPECT_TRUE(d.model.message.empty());
    EXPECT_TRUE(d.model.members.empty());
    EXPECT_EQ(d.model.rosterState, RosterState::None);
    EXPECT_TRUE(d.model.guildId.empty());
    const std::int32_t settled = d.model.changeCount;
    d.update(true, "", 2);
    EXPECT_EQ(d.model.changeCount, settled) << "no guild stays quiet";

    // A new guild starts on the Info tab.
    d.model.setTab(2);
    d.update(true, "g2", 3);
    EXPECT_EQ(d.model.guildId, "g2");
    EXPECT_EQ(d.model.tab, 0);
}

}  // namespace
}  // namespace talmire::game
