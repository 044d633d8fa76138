// The World's last two handlers: faction standings and the party.

#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {

// Replaces the whole standings table with the freshly read scale and list, so factions absent from
// the payload are dropped; the count tracks how many full tables have arrived.
ReadResult<ApplyCode> World::onFactionStanding(const json& payload) {
    auto standing = readFactionStanding(payload);
    if (!standing) return std::unexpected(standing.error());
    factions = FactionStandings{standing->scale, std::move(standing->factions)};
    ++factionsVersion;
    ++factionStandingCount;
    return kApplied;
}

ReadResult<ApplyCode> World::onFactionStandingUpdate(const json& payload) {
    auto updates = readFactionStandingUpdate(payload);
    if (!updates) return std::unexpected(updates.error());
    // The payload is read first, so a malformed update is reported even when no full standings
    // table has arrived yet; without one there is nothing to merge into.
    if (!factions) return kNothing;
    for (Faction& update : *updates) {
        Faction* stored = nullptr;
        for (Faction& faction : factions->list) {
            if (faction.id == update.id) {
                stored = &faction;
                break;
            }
        }
        // A faction not yet known is appended as it is and records no standing change.
        if (stored == nullptr) {
            factions->list.push_back(std::move(update));
            continue;
        }
        // Both attitudes come from the table's scale, old standing first and new second; the last
        // field is true when the standing fell, e.g. from 40 to 25.
        factionChanges.push_back(StandingChange{
            update.name, attitudeFor(factions->scale, static_cast<double>(stored->standing)),
            attitudeFor(factions->scale, static_cast<double>(update.standing)), update.standing < stored->standing});
        *stored = std::move(update);
    }
    // An empty update list leaves the version alone and still reports Applied.
    if (!updates->empty()) ++factionsVersion;
    return kApplied;
}

ApplyResult World::applyFactionResult(std::string_view name, const json& payload) {
    static constexpr WorldResultRow kRows[] = {
        {"resultFactionStanding", &World::onFactionStanding},
        {"resultFactionStandingUpdate", &World::onFactionStandingUpdate},
    };
    return applyByRow(*this, kRows, name, payload);
}

ReadResult<ApplyCode> World::onPartyUpdate(const json& payload) {
    auto update = readPartyUpdate(payload);
    if (!update) return std::unexpected(update.error());
    // Any new party state drops a pending invite.
    party = std::move(*update);
    partyInvite.reset();
    ++partyVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onPartyInvite(const json& payload) {
    auto invite = readPartyInvite(payload);
    if (!invite) return std::unexpected(invite.error());
    // The serial is bumped before use, so every invite gets a fresh number; the invite stores it
    // narrowed to 32 bits.
    ++partyInviteSerial;
    partyInvite = PartyInvite{std::move(invite->inviter_name), static_cast<std::uint32_t>(partyInviteSerial)};
    ++partyVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onPartyDisbanded(const json&) {
    party.reset();
    ++partyVersion;
    ++partyDisbandCount;
    return kApplied;
}

ReadResult<ApplyCode> World::onPartyError(const json& payload) {
    auto error = readPartyError(payload);
    if (!error) return std::unexpected(error.error());
    // Only errors that isPartyInviteError accepts withdraw a pending invite; every error message
    // is queued either way.
    if (partyInvite && isPartyInviteError(error->message)) {
        partyInvite.reset();
        ++partyVersion;
    }
    partyErrors.push_back(std::move(error->message));
    return kApplied;
}

ApplyResult World::applyPartyResult(std::string_view name, const json& payload) {
    static constexpr WorldResultRow kRows[] = {
        {"resultPartyUpdate", &World::onPartyUpdate},
        {"resultPartyInvite", &World::onPartyInvite},
        {"resultPartyDisbanded", &World::onPartyDisbanded},
        {"resultPartyError", &World::onPartyError},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
