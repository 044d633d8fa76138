/*
 * Reads the server's party results (update, invite, error) from JSON into records, and picks names
 * out of the server's fixed party notices. Each reader first lets PayloadJson turn a payload that
 * may be JSON text into a value, then reads members through ObjectReader. isPartyInviteError and
 * the name readers compare whole strings byte for byte, so they depend on the server's exact
 * wording.
 */
#include "game/social/Party.h"

#include <array>

namespace talmire::game {
namespace {

// The exact refusal texts that isPartyInviteError accepts. Any change in the server's wording or
// punctuation stops a match.
constexpr std::array<std::string_view, 5> kInviteErrors = {
    "You have no pending party invite.", "The party invite has expired.", "You are already in a party.",
    "That party no longer exists.", "That party is full."};

}  // namespace

ReadResult<Party> readPartyUpdate(const json& payload) {
    const PayloadJson value(payload);
    if (!value) return std::unexpected(value.error());
    ObjectReader reader(*value, "party update");
    Party party;
    party.party_id = reader.optionalString("party_id");
    party.leader_id = reader.optionalString("leader_id");
    // Checked before the members loop, since the loop and the return below skip any finish call.
    if (reader.hasError()) return std::unexpected(reader.error());
    const json* members = reader.find("members");
    // A missing or non-array members value is an error, not an empty party.
    if (members == nullptr || !members->is_array()) return std::unexpected(std::string("party update has no members array"));
    party.members.reserve(members->size());
    for (const json& element : *members) {
        ObjectReader memberReader(element, "party member");
        PartyMember member;
        member.id = memberReader.optionalString("id");
        member.name = memberReader.optionalString("name");
        member.zone_id = memberReader.optionalString("zone_id");
        // The first bad member fails the whole update. No partial member list is returned.
        if (memberReader.hasError()) return std::unexpected(memberReader.error());
        party.members.push_back(std::move(member));
    }
    return party;
}

ReadResult<PartyInviteNotice> readPartyInvite(const json& payload) {
    const PayloadJson value(payload);
    if (!value) return std::unexpected(value.error());
    ObjectReader reader(*value, "party invite");
    PartyInviteNotice invite{reader.optionalString("inviter_name")};
    return reader.finish(std::move(invite));
}

ReadResult<PartyError> readPartyError(const json& payload) {
    const PayloadJson value(payload);
    if (!value) return std::unexpected(value.error());
    ObjectReader reader(*value, "party error");
    PartyError error{reader.optionalString("message")};
    return reader.finish(std::move(error));
}

bool isPartyInviteError(std::string_view message) {
    for (std::string_view text : kInviteErrors) {
        if (message == text) return true;
    }
    return false;
}

std::optional<std::string> textBetween(std::string_view text, std::string_view prefix, std::string_view suffix) {
    // Requires at least one character between prefix and suffix, so an empty name gives none.
    // Example: "Invite sent to Bram." has a 15-byte prefix and a 1-byte suffix, which leaves
    // "Bram".
    if (text.size() <= prefix.size() + suffix.size()) return std::nullopt;
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) return std::nullopt;
    return std::string(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

std::optional<std::string> partyDeclinedName(std::string_view text) {
    // With an empty prefix, everything before the suffix is the name.
    return textBetween(text, "", " declined the party invite.");
}

std::optional<std::string> partyInviteExpiredName(std::string_view text) {
    return textBetween(text, "Your party invite to ", " expired.");
}

std::optional<std::string> partyInviteSentName(std::string_view text) {
    return textBetween(text, "Invite sent to ", ".");
}

std::optional<std::string> partyRemovedByName(std::string_view text) {
    return textBetween(text, "You were removed from the party by ", ".");
}

}  // namespace talmire::game
