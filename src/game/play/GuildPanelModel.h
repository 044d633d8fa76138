#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/social/Guild.h"

namespace talmire::game {

// The roster request's outcome as the guild panel shows it.
enum class RosterState : std::int32_t {
    None = 0,
    Loading = 1,
    Loaded = 2,
    Failed = 3,
};

// What the guild panel shows beyond the World's guild record: the tab, the roster and the
// state of its request, and the marks that hold the invite and creation buttons while a reply
// is awaited. The roster is fetched only while the panel is open on the Roster tab, one request
// at a time; a roster change during a request throws its reply away and asks again.
// Times are milliseconds of the services' clock; main thread only.
struct GuildPanelModel {
    // Waiting longer than this for a roster or a reply-pending mark gives up.
    static constexpr std::int64_t kReplyTimeoutMs = 3000;

    bool open = false;
    // 0 Info, 1 Roster, 2 Settings.
    std::int32_t tab = 0;
    // Empty for none.
    std::string guildId;
    // The World's guild-info change count last seen.
    std::int32_t guildVersion = 0;
    // Reset for an empty guild id; an empty id changes nothing more until the version moves.
    bool noGuild = false;
    RosterState rosterState = RosterState::None;
    // The last accepted roster, in the server's order.
    std::vector<GuildMember> members;
    // Handed to the game session and not yet seen going out.
    bool requestQueued = false;
    // When the queued request went out; set while its reply is awaited.
    std::optional<std::int64_t> awaitingSince;
    // The reply under way is thrown away and a new request made.
    bool reloadPending = false;
    bool retryWanted = false;
    // character_id of the selected member; empty for none.
    std::string selectedId;
    // When an invite acceptance was sent.
    std::optional<std::int64_t> inviteReplySince;
    // When a guild creation was sent.
    std::optional<std::int64_t> createSince;
    // The panel's status line.
    std::string message;
    // Raised by every change the panel shows.
    std::int32_t changeCount = 0;

    bool requestUnderWay() const { return requestQueued || awaitingSince.has_value(); }
    bool replyPending() const { return inviteReplySince.has_value() || createSince.has_value(); }

    void setOpen(bool isOpen);
    // The World's guild id (empty without a guild) and its guild-info change count.
    void setGuild(const std::string& id, std::int32_t version);
    void setTab(std::int32_t newTab);
    // Selects the member, or clears the selection when it is already selected.
    void select(const std::string& characterId);
    // Null when nothing is selected or the selected member left the roster.
    const GuildMember* selectedMember() const;
    void setMessage(std::string text);
    // A guild error from the server: shown, and both reply-pending marks end.
    void showServerMessage(std::string text);
    void markInviteReplySent(std::int64_t nowMs);
    void markCreateSent(std::int64_t nowMs);
    // The "Retry" button.
    void retry();
    // The server reported a roster change.
    void rosterChanged();
    // Whether a roster request is wanted now; the wish is used up either way.
    bool takeRetry();
    // Starts a request, or, with one under way, asks for another after it; true when the
    // caller is to send it.
    bool beginRequest();
    // The game session refused the request.
    void requestFailed();
    // The queued request was seen going out.
    void markSent(std::int64_t nowMs);
    // Ends a roster request and reply-pending marks that waited too long.
    void expire(std::int64_t nowMs);
    // A roster from the server; taken only while a request is under way and no reload pending.
    void applyRoster(std::vector<GuildMember> roster);

private:
    void bump() { ++changeCount; }
    bool openOnRoster() const { return open && tab == 1; }
    // Ends the request under way; true when its reply was to be thrown away.
    bool endRequest();
};

}  // namespace talmire::game
