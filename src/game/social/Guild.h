#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// The own guild (resultGuildInfo).
struct GuildInfo {
    std::string guild_id;
    std::string name;
    std::string tag;
    std::string motd;  // the message of the day
    std::int64_t rank_id = 0;  // the own rank
};

// One roster row.
struct GuildMember {
    std::string character_id;
    std::string name;
    std::int64_t rank_id = 0;
    std::string rank_name;
    bool is_online = false;
    std::string last_online;  // ISO-8601 UTC; empty when the server sent none
};

struct GuildInvite {
    std::string invite_id;
    std::string guild_name;
    std::string guild_tag;
    std::string inviter_name;
};

struct GuildError {
    std::string message;
};

// resultGuildUpdate. Fields the type does not set stay empty or 0.
struct GuildUpdate {
    std::string type;
    std::optional<std::string> notice;  // for the chat; present for the types the client knows
    std::string character_id;           // the promoted or demoted member
    std::int64_t new_rank_id = 0;
    std::string new_leader_id;
    std::string motd;
};

// A lower number is a higher rank.
enum class GuildRank : std::int32_t {
    Leader = 0,
    Officer = 1,
    Member = 2,
    Recruit = 3,
};

// What the own rank may do to one roster member.
struct GuildMemberPermissions {
    bool kick = false;
    bool promote = false;
    bool demote = false;
    bool transfer = false;  // make the member the leader
};

// What the own rank may do in the guild panel.
struct GuildOwnPermissions {
    bool invite = false;
    bool editMotd = false;
    bool leave = false;
    bool disband = false;
};

// The Create Guild form after its checks; `error` is empty when the name and tag may be sent.
struct GuildCreateInput {
    std::string name;  // trimmed
    std::string tag;   // trimmed and upper-cased
    std::string error;
};

// Every guild result may arrive as JSON text in a string.
ReadResult<GuildInfo> readGuildInfo(const json& payload);
// As readGuildInfo, from a payload its caller hands over: the message of the day is moved out of it.
ReadResult<GuildInfo> takeGuildInfo(json& payload);
// A failing row's error is the result as it stands, without the row's index.
ReadResult<std::vector<GuildMember>> readGuildRoster(const json& payload);
ReadResult<GuildInvite> readGuildInvite(const json& payload);
ReadResult<GuildError> readGuildError(const json& payload);
// An update of a type the client does not know reads without error and has no notice.
ReadResult<GuildUpdate> readGuildUpdate(const json& payload);

std::string guildInviteText(const GuildInvite& invite);
// "Just now", "5m ago", "3h ago", "2d ago", or "Offline" for a time that does not read.
std::string lastOnlineText(std::string_view lastOnline, std::int64_t nowMs);
std::string guildRankName(std::int64_t rank);
GuildMemberPermissions guildMemberPermissions(std::int64_t ownRank, std::int64_t memberRank, bool isOwnCharacter);
GuildOwnPermissions guildOwnPermissions(std::int64_t ownRank);
// Whether the roster shown needs fetching again after the update.
bool guildUpdateChangesRoster(const GuildUpdate& update);
GuildCreateInput validateGuildCreate(std::string_view name, std::string_view tag);

}  // namespace talmire::game
