/*
 * Tests PartyPanelModel against a World the fixture fills by hand: helpers put zones, characters,
 * a party and invites into the World and bump its version and serial counters, then update() lets
 * the model mirror that state at a given millisecond time before the queries are read. The cases
 * cover the invite countdown, the reply window, invite tracking driven by notice texts, the
 * left-party notice, the reset on a new partyEpoch, selection, and the per-member rows and frames.
 * Several queries and free functions (partyLeaveText, partyPromoteText, frameMembers) take the
 * World directly, so they see edits made without an update.
 */
#include <gtest/gtest.h>

#include "game/play/PartyPanelModel.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// The own character Ann ("a") in zone "z1" with two other players in sight, Bob and Cid; Dee is
// known only as a party member in another zone.
class PartyModelTest : public ::testing::Test {
protected:
    // Zone z3 gets an empty name so the frame test can reach the nameless-zone fallback; the orc
    // is the only character whose type is not "player".
    PartyModelTest() {
        world.myCharacterId = "a";
        world.currentZoneId = "z1";
        for (auto [id, name] : {std::pair{"z1", "Mistvale"}, {"z2", "Ashmoor"}, {"z3", ""}}) {
            Zone zone;
            zone.id = id;
            zone.name = name;
            world.zones.push_back(zone);
        }
        addPlayer("a", "Ann");
        addPlayer("b", "Bob");
        addPlayer("c", "Cid");
        Character orc;
        orc.id = "o";
        orc.name = "Orc";
        orc.type = "npc_orc";
        world.characters.emplace("o", orc);
    }

    // All players stand in z1, the own zone, with vitals at half their maximum; the frame test
    // checks these exact numbers (30 of 60 hp, 14 max sp).
    void addPlayer(const std::string& id, const std::string& name) {
        Character c;
        c.id = id;
        c.name = name;
        c.type = "player";
        c.zone_id = "z1";
        c.vital_hp = 30;
        c.vital_hp_max = 60;
        c.vital_mp = 5;
        c.vital_mp_max = 10;
        c.vital_sp = 7;
        c.vital_sp_max = 14;
        world.characters.emplace(id, c);
    }

    // Members by id; "a", "b", "c" are Ann, Bob, Cid in zone z1, any other id a member named
    // after it in zone z2.
    void setParty(std::vector<std::string> ids, std::string leader) {
        // A member id missing from world.characters gets its own id as its name and zone z2.
        // Bumping partyVersion marks the roster as changed, and the selection test relies on the
        // next update following the new roster.
        Party party;
        party.party_id = "p1";
        party.leader_id = std::move(leader);
        for (const auto& id : ids) {
            const Character* c = world.findCharacter(id);
            party.members.push_back({id, c ? c->name : id, c ? "z1" : "z2"});
        }
        world.party = party;
        ++world.partyVersion;
    }

    // Each call raises the serial, so two invites from the same inviter still count as distinct
    // and restart the countdown.
    void invite(const std::string& from) {
        ++world.partyInviteSerial;
        world.partyInvite = PartyInvite{from, static_cast<std::uint32_t>(world.partyInviteSerial)};
    }

    // Every plain update uses the own id "a" with the own character alive; the dead flag and an
    // empty own id are tested through direct model.update calls.
    void update(std::int64_t now) { model.update(world, "a", false, now); }

    // The World clock stays at 0; the model's timing comes only from the times passed to update,
    // markReplySent, onNotice and markLeft.
    testsupport::FakeClock clock{0};
    World world{&clock};
    PartyPanelModel model;
};

// Before setParty there is no party, so the leader id is empty and both lookups return null.
TEST_F(PartyModelTest, WorldQueriesFindMembersByIdAndByNameInAnyCase) {
    EXPECT_EQ(world.partyLeaderId(), "");
    EXPECT_EQ(world.findPartyMember("b"), nullptr);
    EXPECT_EQ(world.findPartyMemberByName("bob"), nullptr);
    setParty({"a", "b"}, "b");
    EXPECT_EQ(world.partyLeaderId(), "b");
    ASSERT_NE(world.findPartyMember("b"), nullptr);
    EXPECT_EQ(world.findPartyMember("B"), nullptr);  // ids compare exactly
    ASSERT_NE(world.findPartyMemberByName("bOB"), nullptr);
    EXPECT_EQ(world.findPartyMemberByName("bOB")->id, "b");
    EXPECT_EQ(world.findPartyMemberByName("Cid"), nullptr);
}

// The countdown starts at the first update that sees the invite (t) and reports whole seconds
// rounded up: at t+1 there are 59999 ms left, which gives 60; at t+1001 there are 58999 ms, which
// gives 59; at t+59999 there is 1 ms, which gives 1. At t+60000 the model hides the invite and
// also resets world.partyInvite.
TEST_F(PartyModelTest, InviteCountdownRunsSixtySecondsAndDropsTheWorldsInvite) {
    invite("Bob");
    const std::int64_t t = 5000;
    struct Case { std::int64_t at; bool shown; int seconds; };
    const Case cases[] = {{t, true, 60}, {t + 1, true, 60}, {t + 1000, true, 59}, {t + 1001, true, 59},
                          {t + 59999, true, 1}, {t + 60000, false, 0}};
    for (const Case& c : cases) {
        update(c.at);
        EXPECT_EQ(model.inviteShown(), c.shown) << c.at;
        EXPECT_EQ(model.inviteSecondsLeft(), c.seconds) << c.at;
    }
    EXPECT_FALSE(world.partyInvite.has_value());
    EXPECT_EQ(model.inviterName, "");

    // A new invite restarts the count; a dead own character hides it without dropping it.
    invite("Cid");
    // The new serial restarts the count at t+70000, the first update that sees it, rather than
    // going on from the expired invite.
    update(t + 70000);
    EXPECT_EQ(model.inviterName, "Cid");
    EXPECT_EQ(model.inviteSecondsLeft(), 60);
    // The dead flag only hides the invite. At t+72000 two seconds have gone, giving 58, so the
    // countdown kept running while it was hidden.
    model.update(world, "a", true, t + 71000);
    EXPECT_FALSE(model.inviteShown());
    EXPECT_TRUE(world.partyInvite.has_value());
    update(t + 72000);
    EXPECT_TRUE(model.inviteShown());
    EXPECT_EQ(model.inviteSecondsLeft(), 58);
}

// The reply window needs a shown invite. It lasts from the sent time up to 3000 ms later (still on
// at 3999, off at 4000) and ends early on setStatus or once the world's invite is gone.
TEST_F(PartyModelTest, ReplyUnderWayLastsThreeSecondsAndEndsWithAStatusOrTheInvite) {
    model.markReplySent(0);
    EXPECT_FALSE(model.replyUnderWay());  // nothing to reply to
    invite("Bob");
    update(1000);
    model.markReplySent(1000);
    EXPECT_TRUE(model.replyUnderWay());
    update(3999);
    EXPECT_TRUE(model.replyUnderWay());
    update(4000);
    EXPECT_FALSE(model.replyUnderWay());

    model.markReplySent(5000);
    model.setStatus("That player is not online.");
    EXPECT_FALSE(model.replyUnderWay());
    EXPECT_EQ(model.status, "That player is not online.");

    model.markReplySent(6000);
    world.partyInvite.reset();  // a party update dropped it
    update(6100);
    EXPECT_FALSE(model.replyUnderWay());
    EXPECT_FALSE(model.inviteShown());

    invite("Cid");
    update(7000);
    const auto before = model.changeCount;
    // clearInvite drops the invite from both the World and the mirror and counts as a visible
    // change.
    model.clearInvite(world);
    EXPECT_FALSE(world.partyInvite.has_value());
    EXPECT_FALSE(model.inviteShown());
    EXPECT_NE(model.changeCount, before);
}

// Recent invites are tracked only from notice texts: the name in "Invite sent to X." matches a
// character's name in any case ("BOB" marks b). An entry lasts 60000 ms (sent at 1000, still shown
// at 60999, gone at 61000) unless a decline or expiry notice for that name comes first.
TEST_F(PartyModelTest, RecentInvitesShowInvitedUntilAnswerExpiryOrMembership) {
    EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invite);
    model.onNotice("Invite sent to BOB.", 1000);
    update(1000);
    EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invited);
    EXPECT_EQ(model.inviteStateFor(world, "c"), PartyInviteState::Invite);
    update(60999);
    EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invited);
    update(61000);
    EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invite);

    for (const char* answer : {"bob declined the party invite.", "Your party invite to Bob expired."}) {
        model.onNotice("Invite sent to Bob.", 70000);
        EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invited);
        model.onNotice(answer, 70500);
        EXPECT_EQ(model.inviteStateFor(world, "b"), PartyInviteState::Invite) << answer;
    }

    // The same notice twice keeps a single entry. Once Bob is in the party, the next update clears
    // the entry.
    model.onNotice("Invite sent to Bob.", 80000);
    model.onNotice("Invite sent to Bob.", 80000);
    EXPECT_EQ(model.invited.size(), 1u);
    setParty({"a", "b"}, "a");
    update(80100);
    EXPECT_TRUE(model.invited.empty());
}

// Invite is offered only for another known player, either when there is no party or when the own
// character leads a party with fewer than five members; NPCs, the own character, unknown ids,
// current members and non-leaders get None.
TEST_F(PartyModelTest, InviteButtonStateByTarget) {
    struct Case {
        const char* what;
        std::vector<std::string> party;
        std::string leader;
        const char* target;
        PartyInviteState state;
    };
    const Case cases[] = {
        {"no party, a player", {}, "", "b", PartyInviteState::Invite},
        {"an NPC", {}, "", "o", PartyInviteState::None},
        {"the own character", {}, "", "a", PartyInviteState::None},
        {"unknown character", {}, "", "zz", PartyInviteState::None},
        {"a member", {"a", "b"}, "a", "b", PartyInviteState::None},
        {"leader, room left", {"a", "b"}, "a", "c", PartyInviteState::Invite},
        {"not the leader", {"a", "b"}, "b", "c", PartyInviteState::None},
        {"leader of a full party", {"a", "b", "x1", "x2", "x3"}, "a", "c", PartyInviteState::None},
    };
    for (const Case& c : cases) {
        // Each case resets the party and updates so the model's mirror matches that case's roster.
        world.party.reset();
        if (!c.party.empty()) setParty(c.party, c.leader);
        update(0);
        EXPECT_EQ(model.inviteStateFor(world, c.target), c.state) << c.what;
    }
}

// After markLeft the notice is armed and becomes due once more than 999 ms have passed. A server
// party line disarms it when it comes after the report, and prevents the arming when it is at most
// 1000 ms older (21000 - 20000). At 1001 ms older (31001 - 30000) it no longer counts.
TEST_F(PartyModelTest, LeftNoticeIsShownOnceUnlessTheServerGaveAReason) {
    // No server line: due more than 999 ms after the report, shown once.
    model.markLeft(1000);
    update(1999);
    EXPECT_FALSE(model.takeLeftNotice());
    update(2000);
    EXPECT_EQ(model.takeLeftNotice(), "You are no longer in a party.");
    EXPECT_FALSE(model.takeLeftNotice());

    // The server's line 300 ms after the report disarms it.
    model.markLeft(10000);
    model.onNotice("The party has been disbanded.", 10300);
    update(12000);
    EXPECT_FALSE(model.takeLeftNotice());

    // A server line at most 1000 ms before the report prevents the arming.
    model.onNotice("You were removed from the party by Bob.", 20000);
    model.markLeft(21000);
    update(23000);
    EXPECT_FALSE(model.takeLeftNotice());

    // One older than that does not.
    model.onNotice("The party has been disbanded.", 30000);
    model.markLeft(31001);
    update(32001);
    EXPECT_EQ(model.takeLeftNotice(), "You are no longer in a party.");
}

// Raising partyEpoch makes the next update clear the recent invites, the selection, the status and
// the armed left notice, while ownId and panelOpen survive.
TEST_F(PartyModelTest, ResetCountClearsEverythingButTheOwnCharacterAndThePanel) {
    invite("Bob");
    setParty({"a", "b"}, "a");
    model.setPanelOpen(true);
    update(0);
    model.select("b");
    model.setStatus("err");
    model.onNotice("Invite sent to Cid.", 0);
    model.markLeft(0);
    ++world.partyEpoch;
    update(100);
    EXPECT_TRUE(model.invited.empty());
    EXPECT_TRUE(model.selectedId.empty());
    EXPECT_TRUE(model.status.empty());
    EXPECT_FALSE(model.leftNoticeArmedAt.has_value());
    EXPECT_TRUE(model.panelOpen);
    EXPECT_EQ(model.ownId, "a");
    // The World still holds the invite, so the mirror takes it again afresh.
    EXPECT_TRUE(model.inviteShown());
}

// Selecting the selected id clears it. The update after the roster loses c drops that selection.
TEST_F(PartyModelTest, SelectionTogglesAndFollowsTheParty) {
    setParty({"a", "b", "c"}, "a");
    update(0);
    model.select("b");
    EXPECT_EQ(model.selectedId, "b");
    model.select("b");
    EXPECT_EQ(model.selectedId, "");
    model.select("c");
    setParty({"a", "b"}, "a");
    update(10);
    EXPECT_EQ(model.selectedId, "");

    // The panel has never been opened in this test, so setPanelOpen(true) is a real opening and
    // clears the selection and the status. Opening an already open panel changes nothing, not even
    // changeCount.
    model.select("b");
    model.setStatus("Only the leader can kick.");
    model.setPanelOpen(true);
    EXPECT_EQ(model.selectedId, "");
    EXPECT_EQ(model.status, "");
    const auto count = model.changeCount;
    model.setPanelOpen(true);
    EXPECT_EQ(model.changeCount, count);
}

// The size is "members/5". Only a leader of two or more sees disband. A lone member's label reads
// "Leave party" and gets no confirmation text. A leaving leader's text names the first listed
// member other than the leader as the next leader, or says the party ends when only two remain.
// The invite block text is empty exactly when canInvite holds.
TEST_F(PartyModelTest, PanelQueriesByPartyShape) {
    struct Case {
        const char* what;
        std::vector<std::string> party;
        std::string leader;
        std::string size;
        bool leader_;
        std::string blocked;
        PartyLeaveState leave;
        std::optional<std::string> leaveText;
    };
    const Case cases[] = {
        {"no party", {}, "", "0/5", false, "", {false, false, "Leave"}, std::nullopt},
        {"alone", {"a"}, "a", "1/5", true, "", {true, false, "Leave party"}, std::nullopt},
        {"two, leading", {"a", "b"}, "a", "2/5", true, "", {true, true, "Leave"},
         "Leave the party? The party will end."},
        {"three, leading", {"a", "b", "c"}, "a", "3/5", true, "", {true, true, "Leave"},
         "Leave the party? Bob will become the leader."},
        {"three, leader listed later", {"b", "a", "c"}, "a", "3/5", true, "", {true, true, "Leave"},
         "Leave the party? Bob will become the leader."},
        {"three, member", {"a", "b", "c"}, "b", "3/5", false, "Only the leader can invite.",
         {true, false, "Leave"}, "Leave the party?"},
        {"five, leading", {"a", "b", "c", "x1", "x2"}, "a", "5/5", true, "The party is full.",
         {true, true, "Leave"}, "Leave the party? Bob will become the leader."},
    };
    for (const Case& c : cases) {
        // The party is reset per case, so a no-party case really has no party.
        world.party.reset();
        if (!c.party.empty()) setParty(c.party, c.leader);
        update(0);
        EXPECT_EQ(model.sizeText(world), c.size) << c.what;
        EXPECT_EQ(model.isLeader(world), c.leader_) << c.what;
        EXPECT_EQ(model.inviteBlockedText(world), c.blocked) << c.what;
        EXPECT_EQ(model.canInvite(world), c.blocked.empty()) << c.what;
        const PartyLeaveState leave = model.leaveState(world);
        EXPECT_EQ(leave.leaveShown, c.leave.leaveShown) << c.what;
        EXPECT_EQ(leave.disbandShown, c.leave.disbandShown) << c.what;
        EXPECT_EQ(leave.label, c.leave.label) << c.what;
        EXPECT_EQ(partyLeaveText(model, world), c.leaveText) << c.what;
    }
    // Without an own id nobody leads and nobody may invite.
    setParty({"a", "b"}, "a");
    // With an empty own id no member matches the leader, so the invite block text is the
    // non-leader one even though the party is not full.
    model.update(world, "", false, 0);
    EXPECT_FALSE(model.isLeader(world));
    EXPECT_EQ(model.inviteBlockedText(world), "Only the leader can invite.");
}

// Rows follow the party's order. canManage holds only when the own character leads and the target
// is another member. A non-member gets an empty promote text.
TEST_F(PartyModelTest, RowsManagementAndPromoteText) {
    setParty({"a", "b", "c"}, "a");
    update(0);
    const auto rows = model.memberRows(world);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].isSelf && rows[0].isLeader);
    EXPECT_FALSE(rows[1].isSelf || rows[1].isLeader);
    EXPECT_EQ(rows[2].name, "Cid");
    EXPECT_TRUE(model.canManage(world, "b"));
    EXPECT_FALSE(model.canManage(world, "a"));
    EXPECT_FALSE(model.canManage(world, "zz"));
    EXPECT_EQ(partyPromoteText(world, "c"), "Make Cid the party leader?");
    EXPECT_EQ(partyPromoteText(world, "zz"), "");
    EXPECT_EQ(partyDisbandText(), "Disband the party?");
    // Editing the leader in the World, with no update, already changes canManage, so it reads the
    // World it is given.
    world.party->leader_id = "b";
    EXPECT_FALSE(model.canManage(world, "c"));
}

// Frames list the party in its order without the own character: b, c, far, near, blank. A member
// counts as in zone and gets vitals only when its character is in sight. Otherwise it shows its
// zone's name, or "Elsewhere" when the zone is the own one or has no name, and its hp is 0.
TEST_F(PartyModelTest, FrameMembersLeaveOutTheOwnCharacterAndTellWhereOthersAre) {
    EXPECT_TRUE(model.frameMembers(world).empty());
    world.characters.at("c").is_dead = true;
    setParty({"a", "b", "c", "far", "near", "blank"}, "b");
    world.party->members[3].zone_id = "z2";  // another zone with a name
    world.party->members[4].zone_id = "z1";  // this zone but not in sight
    world.party->members[5].zone_id = "z3";  // a zone without a name
    update(0);
    const auto frames = model.frameMembers(world);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].characterId, "b");
    EXPECT_TRUE(frames[0].isLeader);
    EXPECT_TRUE(frames[0].inZone);
    EXPECT_FALSE(frames[0].dead);
    EXPECT_EQ(frames[0].hp, 30);
    EXPECT_EQ(frames[0].hpMax, 60);
    EXPECT_EQ(frames[0].spMax, 14);
    EXPECT_TRUE(frames[1].dead);
    EXPECT_EQ(frames[2].statusText, "Ashmoor");
    EXPECT_FALSE(frames[2].inZone);
    EXPECT_EQ(frames[2].hp, 0);
    EXPECT_EQ(frames[3].statusText, "Elsewhere");
    EXPECT_EQ(frames[4].statusText, "Elsewhere");
    // An hp of 0 also counts as dead, and frameMembers reads it straight from the World without an
    // update.
    world.characters.at("b").vital_hp = 0;
    EXPECT_TRUE(model.frameMembers(world)[0].dead);
}

}  // namespace
}  // namespace talmire::game
