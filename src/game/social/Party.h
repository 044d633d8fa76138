#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

struct PartyMember {
    std::string id;
    std::string name;
    std::string zone_id;
};

// resultPartyUpdate.
struct Party {
    std::string party_id;
    std::string leader_id;
    std::vector<PartyMember> members;
};

// The pending invite: who sent it, and the world's invite serial when it arrived.
struct PartyInvite {
    std::string inviterName;
    std::uint32_t serial = 0;
};

struct PartyInviteNotice {
    std::string inviter_name;
};

struct PartyError {
    std::string message;
};

// Each reader takes the payload as a value or as JSON text holding it.
ReadResult<Party> readPartyUpdate(const json& payload);
ReadResult<PartyInviteNotice> readPartyInvite(const json& payload);
ReadResult<PartyError> readPartyError(const json& payload);

// The server's refusals that end a pending invite.
bool isPartyInviteError(std::string_view message);

// The non-empty text between prefix and suffix when the text starts and ends with them.
std::optional<std::string> textBetween(std::string_view text, std::string_view prefix, std::string_view suffix);
// The names in the server's party notices.
std::optional<std::string> partyDeclinedName(std::string_view text);
std::optional<std::string> partyInviteExpiredName(std::string_view text);
std::optional<std::string> partyInviteSentName(std::string_view text);
std::optional<std::string> partyRemovedByName(std::string_view text);

}  // namespace talmire::game
