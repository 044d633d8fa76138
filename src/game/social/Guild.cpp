/*
 * Reads the server's guild results (own guild, roster, invite, error and update) from JSON into
 * records, and builds the texts and permission flags that guild screens show. Each public reader
 * first hands the payload to PayloadJson, which yields a JSON value or an error, and then reads
 * members through an ObjectReader. For an update, readGuildUpdate reads the type, returns unknown
 * types without a notice, and for the eight known types requires a data object that readUpdateData
 * reads while composing the chat notice. The rank helpers treat a lower number as a higher rank,
 * from 0 for the leader to 3 for a recruit.
 */
#include "game/social/Guild.h"

#include <algorithm>

#include "core/Timestamp.h"
#include "game/records/SaturatingMath.h"
#include "game/records/TextRules.h"

namespace talmire::game {
namespace {

// Only character_id is required, and the others fall back to empty, 0 or false. A row without it
// fails the whole roster in readGuildRoster.
ReadResult<GuildMember> readGuildMember(const json& value) {
    ObjectReader reader(value, "guild roster row");
    GuildMember member;
    member.character_id = reader.requireString("character_id");
    member.name = reader.optionalString("name");
    member.rank_id = reader.optionalInt("rank_id", 0);
    member.rank_name = reader.optionalString("rank_name");
    member.is_online = reader.optionalBool("is_online");
    member.last_online = reader.optionalString("last_online");
    return reader.finish(std::move(member));
}

// Reads the data members of a known update type into the record and gives its notice.
std::string readUpdateData(ObjectReader& data, GuildUpdate& update) {
    const std::string& type = update.type;
    if (type == "member_joined") return data.optionalString("name") + " has joined the guild.";
    if (type == "member_left") return data.optionalString("name") + " has left the guild.";
    if (type == "member_kicked") return data.optionalString("name") + " has been kicked from the guild.";
    // Promotions and demotions are the only types here that require character_id, so they alone
    // can fail on a missing member. Joined, left and kicked only lend their name to the notice,
    // and the record's ids stay empty. Example: name "Bram" and new_rank_name "Officer" give "Bram
    // has been promoted to Officer.".
    if (type == "member_promoted" || type == "member_demoted") {
        update.character_id = data.requireString("character_id");
        update.new_rank_id = data.optionalInt("new_rank_id", 0);
        const std::string rankName = data.optionalString("new_rank_name");
        const std::string name = data.optionalString("name");
        const char* verb = type == "member_promoted" ? " has been promoted to " : " has been demoted to ";
        return name + verb + rankName + ".";
    }
    if (type == "motd_updated") {
        update.motd = data.optionalString("motd");
        // An empty or absent motd is shown as a clearing rather than as an update with no text.
        return update.motd.empty() ? std::string("MOTD cleared.") : "MOTD updated: " + update.motd;
    }
    if (type == "leader_changed") {
        update.new_leader_id = data.requireString("new_leader_id");
        const bool automatic = data.optionalBool("auto_succession");
        const std::string leaderName = data.optionalString("new_leader_name");
        // With auto_succession set, the leader's name is read but left out of the notice.
        // new_leader_id is required either way.
        if (automatic) return "Leadership has been automatically transferred due to inactivity.";
        return leaderName + " is now the guild leader.";
    }
    // Only "invite_sent" reaches this line, because the caller passes only types that
    // isKnownUpdateType accepts and every other known type has returned above.
    return "Invite sent to " + data.optionalString("target_name") + ".";
}

// An exact, case-sensitive match against the eight types. This list and the branches in
// readUpdateData must name the same types, or a known type would fall through to the invite
// notice.
bool isKnownUpdateType(std::string_view type) {
    static constexpr std::string_view kTypes[] = {
        "member_joined", "member_left",  "member_kicked",  "member_promoted",
        "member_demoted", "motd_updated", "leader_changed", "invite_sent",
    };
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Shared by readGuildInfo and takeGuildInfo through readRecord. Only the motd uses takeString, so
// it can be moved when the payload belongs to the caller.
ReadResult<GuildInfo> readGuildInfoWith(ObjectReader& reader) {
    GuildInfo info;
    info.guild_id = reader.optionalString("guild_id");
    info.name = reader.optionalString("name");
    info.tag = reader.optionalString("tag");
    info.motd = reader.takeString("motd");
    info.rank_id = reader.optionalInt("rank_id", 0);
    return reader.finish(std::move(info));
}

}  // namespace

ReadResult<GuildInfo> readGuildInfo(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    return readRecord(*value, "guild info", readGuildInfoWith);
}

ReadResult<GuildInfo> takeGuildInfo(json& payload) {
    // A payload given as text is parsed into a fresh value, so it goes through readGuildInfo. An
    // object payload is read in place, which lets the motd be taken from it.
    if (isPayloadText(payload)) return readGuildInfo(payload);
    return readRecord(payload, "guild info", readGuildInfoWith);
}

ReadResult<std::vector<GuildMember>> readGuildRoster(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    // An object or other non-array payload is an error, not an empty roster.
    if (!value->is_array()) return std::unexpected(std::string("guild roster is not an array"));
    std::vector<GuildMember> roster;
    roster.reserve(value->size());
    for (const json& row : *value) {
        auto member = readGuildMember(row);
        // The first failing row ends the read, and the rows read so far are dropped. No partial
        // roster is returned.
        if (!member) return std::unexpected(std::move(member.error()));
        roster.push_back(std::move(*member));
    }
    return roster;
}

ReadResult<GuildInvite> readGuildInvite(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    ObjectReader reader(*value, "guild invite");
    GuildInvite invite;
    invite.invite_id = reader.requireString("invite_id");
    invite.guild_name = reader.optionalString("guild_name");
    invite.guild_tag = reader.optionalString("guild_tag");
    invite.inviter_name = reader.optionalString("inviter_name");
    return reader.finish(std::move(invite));
}

ReadResult<GuildError> readGuildError(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    ObjectReader reader(*value, "guild error");
    GuildError error{reader.requireString("message")};
    return reader.finish(std::move(error));
}

ReadResult<GuildUpdate> readGuildUpdate(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    ObjectReader reader(*value, "guild update");
    GuildUpdate update;
    update.type = reader.optionalString("type");
    // Checked now because the steps below can return before any finish call would report the
    // error.
    if (reader.hasError()) return std::unexpected(reader.error());
    // An unknown type returns with only type set and notice left empty, so callers can ignore it.
    if (!isKnownUpdateType(update.type)) return update;
    const json* dataValue = reader.find("data");
    if (dataValue == nullptr || !dataValue->is_object())
        return std::unexpected("guild update '" + update.type + "' has no data object");
    ObjectReader data(*dataValue, "guild update data");
    std::string notice = readUpdateData(data, update);
    // The notice is stored only when every required data member was read, so a present notice
    // means the record's fields for its type are filled.
    if (data.hasError()) return std::unexpected(data.error());
    update.notice = std::move(notice);
    return update;
}

std::string guildInviteText(const GuildInvite& invite) {
    return invite.inviter_name + " has invited you to join <" + invite.guild_tag + "> " + invite.guild_name +
           ". To respond, press G.";
}

// elapsed is nowMs minus the parsed time, saturated so extreme values cannot overflow. A time in
// the future gives a negative elapsed time and "Just now". Example: 5,400,000 ms is 5,400,000 /
// 3,600,000 = 1, giving "1h ago". Each unit truncates toward zero.
std::string lastOnlineText(std::string_view lastOnline, std::int64_t nowMs) {
    const auto time = core::parseTimestamp(lastOnline);
    if (!time) return "Offline";
    const std::int64_t elapsed = subtractSaturated(nowMs, *time);
    if (elapsed < 60000) return "Just now";
    if (elapsed < 3600000) return std::to_string(elapsed / 60000) + "m ago";
    if (elapsed < 86400000) return std::to_string(elapsed / 3600000) + "h ago";
    return std::to_string(elapsed / 86400000) + "d ago";
}

// The numbers match GuildRank. Any other rank, negative ones included, gives "Unknown".
std::string guildRankName(std::int64_t rank) {
    switch (rank) {
        case 0: return "Leader";
        case 1: return "Officer";
        case 2: return "Member";
        case 3: return "Recruit";
        default: return "Unknown";
    }
}

// Only a leader (0) or officer (1) gets rights, and only over members ranked strictly below; one's
// own row gets none. Promotion needs a gap of two so the promoted member still ends below the
// actor. An officer over a recruit (gap 2) may promote, but an officer over a member (gap 1), or a
// leader over an officer, may not. Demotion stops at 3, the lowest rank.
GuildMemberPermissions guildMemberPermissions(std::int64_t ownRank, std::int64_t memberRank, bool isOwnCharacter) {
    if (isOwnCharacter || ownRank > 1 || memberRank <= ownRank) return {};
    GuildMemberPermissions permissions;
    permissions.kick = true;
    // Ranks come from the server; the difference of two extreme ones is held at the int64 range.
    permissions.promote = subtractSaturated(memberRank, ownRank) >= 2;
    permissions.demote = memberRank < 3;
    permissions.transfer = ownRank == 0;
    return permissions;
}

// The values fill the fields in order: invite, editMotd, leave, disband. Ranks 0 to 2 may invite,
// 0 and 1 may edit the motd, only the leader may disband, and anyone but the leader may leave. A
// recruit (3), or any higher number, may only leave.
GuildOwnPermissions guildOwnPermissions(std::int64_t ownRank) {
    return {ownRank <= 2, ownRank <= 1, ownRank != 0, ownRank == 0};
}

// Any other type, unknown ones included, asks for a roster fetch.
bool guildUpdateChangesRoster(const GuildUpdate& update) {
    return update.type != "motd_updated" && update.type != "invite_sent";
}

// The name length counts UTF-16 units after trimming. The tag is checked after upper-casing and
// counts bytes, so each byte must be an ASCII letter or digit, and any non-ASCII byte fails it.
// Example: " ab1 " becomes "AB1" and passes. The name is checked first, so at most one error is
// set.
GuildCreateInput validateGuildCreate(std::string_view name, std::string_view tag) {
    GuildCreateInput input{trimmed(name), upperCaseAscii(trimmed(tag)), {}};
    const std::size_t nameLength = utf16Length(input.name);
    if (nameLength < 3 || nameLength > 32) {
        input.error = "Guild name must be 3-32 characters.";
        return input;
    }
    const bool tagValid = input.tag.size() >= 2 && input.tag.size() <= 5 &&
                          std::all_of(input.tag.begin(), input.tag.end(),
                                      [](char c) { return isAsciiAlphanumeric(static_cast<unsigned char>(c)); });
    if (!tagValid) input.error = "Guild tag must be 2-5 alphanumeric characters.";
    return input;
}

}  // namespace talmire::game
