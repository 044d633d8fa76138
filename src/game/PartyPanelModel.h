#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talmire::game {

// A player invited recently, remembered so the target frame shows "Invited".
struct RecentPartyInvite {
    std::string lowerName;
    std::int64_t sentAt = 0;
};

// What the party panel and the invite prompt show: the mirrored invite and its countdown,
// recent invites, the selection and the last error. Times are clock milliseconds.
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
};

}  // namespace talmire::game
