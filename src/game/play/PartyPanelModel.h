#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/social/PartyFrameMember.h"

namespace talmire::game {

class World;

// The largest party, and how long an invite, an accept under way and a recent invite last.
inline constexpr std::size_t kPartySizeLimit = 5;
inline constexpr std::int64_t kPartyInviteMs = 60000;
inline constexpr std::int64_t kPartyReplyMs = 3000;
inline constexpr std::int64_t kRecentInviteMs = 60000;

// A player invited recently, remembered so the target frame shows "Invited".
struct RecentPartyInvite {
    std::string lowerName;
    std::int64_t sentAt = 0;
};

// One row of the party panel's member list.
struct PartyMemberRow {
    std::string characterId;
    std::string name;
    bool isLeader = false;
    bool isSelf = false;
};

// What "Leave" and "Disband" show.
struct PartyLeaveState {
    bool leaveShown = false;
    bool disbandShown = false;
    std::string label;
};

// The target frame's invite button.
enum class PartyInviteState : int {
    None = 0,
    Invite = 1,
    Invited = 2,
};

// What the party panel and the invite prompt show, between the World's party and the server's
// party notices: the mirrored invite and its countdown, recent invites, the notice that the own
// party ended, the selection and the last error. Times are clock milliseconds; the World is read
// and, where an invite expires or is declined, its pending invite dropped.
struct PartyPanelModel {
    std::string ownId;
    bool ownDead = false;
    // The World's party reset count as last seen.
    std::optional<std::int32_t> resetStamp;
    // Serial of the World's pending invite that is mirrored; empty = none.
    std::optional<std::int32_t> inviteSerial;
    std::string inviterName;
    std::int64_t inviteReceivedAt = 0;
    std::int32_t secondsLeft = 0;
    // When an accept was sent; empty = no reply under way.
    std::optional<std::int64_t> replySentAt;
    // At most one entry per name.
    std::vector<RecentPartyInvite> invited;
    std::optional<std::int64_t> leftNoticeArmedAt;
    std::optional<std::int64_t> serverEndedAt;
    bool leftNoticeDue = false;
    bool panelOpen = false;
    // The member selected in the party panel.
    std::string selectedId;
    // The last party error.
    std::string status;
    // Raised by every change the widgets show.
    std::int32_t changeCount = 0;

    // Once per update, after the notices and the left-party report of this update.
    void update(World& world, const std::string& id, bool dead, std::int64_t now);
    // A system line of the party chat.
    void onNotice(std::string_view text, std::int64_t now);
    // The World reported that the own party ended.
    void markLeft(std::int64_t now);
    // "You are no longer in a party." once, when it is due.
    std::optional<std::string> takeLeftNotice();
    void setStatus(std::string text);
    void setPanelOpen(bool open);
    void markReplySent(std::int64_t now);
    // Drops the World's pending invite and the mirror.
    void clearInvite(World& world);
    void forgetInvited(const std::string& lowerName);
    // Selects the member, or clears the selection when it is selected already.
    void select(const std::string& characterId);

    bool inviteShown() const { return inviteSerial.has_value() && !ownDead; }
    int inviteSecondsLeft() const { return inviteSerial ? secondsLeft : 0; }
    bool replyUnderWay() const { return replySentAt.has_value(); }
    bool isLeader(const World& world) const;
    bool inviteBlocked(const World& world) const;
    bool canInvite(const World& world) const { return !inviteBlocked(world); }
    std::string inviteBlockedText(const World& world) const;
    PartyLeaveState leaveState(const World& world) const;
    bool canManage(const World& world, std::string_view characterId) const;
    std::string sizeText(const World& world) const;
    std::vector<PartyMemberRow> memberRows(const World& world) const;
    // The other members, in party order.
    std::vector<app::PartyFrameMember> frameMembers(const World& world) const;
    PartyInviteState inviteStateFor(const World& world, std::string_view characterId) const;

private:
    void clearMirror();
};

// The question before leaving; none when no question is asked.
std::optional<std::string> partyLeaveText(const PartyPanelModel& model, const World& world);
// "Make <name> the party leader?"; empty when the id is no member.
std::string partyPromoteText(const World& world, std::string_view characterId);
std::string partyDisbandText();

}  // namespace talmire::game
