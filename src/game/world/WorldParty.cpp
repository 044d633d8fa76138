// The World's party queries.

#include "game/records/TextRules.h"
#include "game/world/World.h"

namespace talmire::game {

// A static empty string gives a reference that stays valid when there is no party.
const std::string& World::partyLeaderId() const {
    static const std::string kNone;
    return party ? party->leader_id : kNone;
}

const PartyMember* World::findPartyMember(std::string_view characterId) const {
    if (!party) return nullptr;
    for (const PartyMember& member : party->members)
        if (member.id == characterId) return &member;
    return nullptr;
}

// Compares lowercased names, so the match ignores case. The first matching member is returned.
const PartyMember* World::findPartyMemberByName(std::string_view name) const {
    if (!party) return nullptr;
    const std::string wanted = lowerCase(name);
    for (const PartyMember& member : party->members)
        if (lowerCase(member.name) == wanted) return &member;
    return nullptr;
}

}  // namespace talmire::game
