#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/Guild.h"

namespace talmire::game {

// What the guild panel shows beyond the World's guild record: the tab, the roster and the
// state of its request. Times are milliseconds of the services' clock.
struct GuildPanelModel {
    bool open = false;
    // 0 Info, 1 Roster, 2 Settings.
    std::int32_t tab = 0;
    // Empty for none.
    std::string guildId;
    // The World's guild-info change count last seen.
    std::int32_t guildVersion = 0;
    // Reset for an empty guild id; an empty id changes nothing more until the version moves.
    bool noGuild = false;
    // 0 none, 1 loading, 2 loaded, 3 failed.
    std::int32_t rosterState = 0;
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
};

}  // namespace talmire::game
