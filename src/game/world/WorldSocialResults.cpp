// The World's last two handlers: faction standings and the party.

#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {

ApplyResult World::applyFactionResult(std::string_view name, const json& payload) {
    if (name == "resultFactionStanding") {
        auto standing = readFactionStanding(payload);
        if (!standing) return std::unexpected(standing.error());
        factions = FactionStandings{standing->scale, std::move(standing->factions)};
        ++factionsVersion;
        ++factionStandingCount;
        return kApplied;
    }
    if (name == "resultFactionStandingUpdate") {
        auto updates = readFactionStandingUpdate(payload);
        if (!updates) return std::unexpected(updates.error());
        if (!factions) return kNothing;
        for (Faction& update : *updates) {
            Faction* stored = nullptr;
            for (Faction& faction : factions->list) {
                if (faction.id == update.id) {
                    stored = &faction;
                    break;
                }
            }
            if (stored == nullptr) {
                factions->list.push_back(std::move(update));
                continue;
            }
            factionChanges.push_back(StandingChange{
                update.name, attitudeFor(factions->scale, static_cast<double>(stored->standing)),
                attitudeFor(factions->scale, static_cast<double>(update.standing)), update.standing < stored->standing});
            *stored = std::move(update);
        }
        if (!updates->empty()) ++factionsVersion;
        return kApplied;
    }
    return std::nullopt;
}

ApplyResult World::applyPartyResult(std::string_view name, const json& payload) {
    if (name == "resultPartyUpdate") {
        auto update = readPartyUpdate(payload);
        if (!update) return std::unexpected(update.error());
        party = std::move(*update);
        partyInvite.reset();
        ++partyVersion;
        return kApplied;
    }
    if (name == "resultPartyInvite") {
        auto invite = readPartyInvite(payload);
        if (!invite) return std::unexpected(invite.error());
        ++partyInviteSerial;
        partyInvite = PartyInvite{std::move(invite->inviter_name), static_cast<std::uint32_t>(partyInviteSerial)};
        ++partyVersion;
        return kApplied;
    }
    if (name == "resultPartyDisbanded") {
        party.reset();
        ++partyVersion;
        ++partyDisbandCount;
        return kApplied;
    }
    if (name == "resultPartyError") {
        auto error = readPartyError(payload);
        if (!error) return std::unexpected(error.error());
        if (partyInvite && isPartyInviteError(error->message)) {
            partyInvite.reset();
            ++partyVersion;
        }
        partyErrors.push_back(std::move(error->message));
        return kApplied;
    }
    return std::nullopt;
}

}  // namespace talmire::game
