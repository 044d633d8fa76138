/*
 * Keeps what the party panel, invite prompt and party frames show beside the World's party: the
 * mirrored pending invite and its countdown, recent outgoing invites, the "no longer in a party"
 * notice, the selection and the last error. update runs once per update after onNotice and
 * markLeft. It follows the World's party reset count, mirrors and expires the invite, and prunes
 * recent invites and the selection. The query methods read the World's party without changing it.
 * Every visible change bumps changeCount.
 */
#include "game/play/PartyPanelModel.h"

#include <algorithm>

#include "game/social/Party.h"
#include "game/records/TextRules.h"
#include "game/world/World.h"

namespace talmire::game {
namespace {

// A left notice of our own waits this long for the server's reason, and a server reason keeps
// the next left notice back as long.
constexpr std::int64_t kLeftNoticeWaitMs = 1000;

// Whole seconds, any part of a second counting as one.
std::int32_t secondsRoundedUp(std::int64_t ms) { return static_cast<std::int32_t>((ms + 999) / 1000); }

// Adds one through unsigned arithmetic, so the counter wraps around at its largest value instead
// of overflowing a signed int.
std::int32_t bumped(std::int32_t count) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u); }

// The disband line or any removal line that partyRemovedByName recognises ends the own membership.
bool endsOwnMembership(std::string_view text) {
    return text == "The party has been disbanded." || partyRemovedByName(text).has_value();
}

}  // namespace

// inviteReceivedAt is left as it is; a later invite sets it again.
void PartyPanelModel::clearMirror() {
    inviteSerial.reset();
    inviterName.clear();
    secondsLeft = 0;
    replySentAt.reset();
    changeCount = bumped(changeCount);
}

void PartyPanelModel::update(World& world, const std::string& id, bool dead, std::int64_t now) {
    // A reset of the World's party state returns the model to its empty state.
    if (!resetStamp) {
        resetStamp = world.partyEpoch;
    } else if (*resetStamp != world.partyEpoch) {
        if (inviteSerial || replySentAt) clearMirror();
        invited.clear();
        leftNoticeArmedAt.reset();
        serverEndedAt.reset();
        leftNoticeDue = false;
        selectedId.clear();
        status.clear();
        changeCount = bumped(changeCount);
        resetStamp = world.partyEpoch;
    }

    if (id != ownId || dead != ownDead) changeCount = bumped(changeCount);
    ownId = id;
    ownDead = dead;

    if (world.partyInvite) {
        const auto serial = static_cast<std::int32_t>(world.partyInvite->serial);
        // A new serial restarts the countdown from now and ends any accept under way, which
        // belonged to the earlier invite.
        if (!inviteSerial || *inviteSerial != serial) {
            inviteSerial = serial;
            inviterName = world.partyInvite->inviterName;
            inviteReceivedAt = now;
            replySentAt.reset();
            changeCount = bumped(changeCount);
        }
    } else if (inviteSerial || replySentAt) {
        clearMirror();
    }

    if (inviteSerial) {
        // For example, received at 0 and checked at 59001 leaves 999 ms, shown as 1 second.
        const std::int64_t remaining = inviteReceivedAt + kPartyInviteMs - now;
        if (remaining > 0) {
            const std::int32_t seconds = secondsRoundedUp(remaining);
            if (seconds != secondsLeft) {
                secondsLeft = seconds;
                changeCount = bumped(changeCount);
            }
            // The accept counts as answered after kPartyReplyMs: at 3000 ms or more the wait ends
            // and the buttons return.
            if (replySentAt && now - *replySentAt > kPartyReplyMs - 1) {
                replySentAt.reset();
                changeCount = bumped(changeCount);
            }
        } else {
            // An invite past its 60 s is dropped from the World too, and partyVersion is raised so
            // readers of the World notice.
            if (world.partyInvite) {
                world.partyInvite.reset();
                ++world.partyVersion;
            }
            clearMirror();
        }
    }

    const std::size_t before = invited.size();
    // Recent invites end after kRecentInviteMs, and names that now appear among the party members
    // are dropped; names are compared lower-cased.
    std::erase_if(invited, [&](const RecentPartyInvite& entry) { return now - entry.sentAt >= kRecentInviteMs; });
    if (world.party && !invited.empty()) {
        for (const PartyMember& member : world.party->members) {
            const std::string name = lowerCase(member.name);
            std::erase_if(invited, [&](const RecentPartyInvite& entry) { return entry.lowerName == name; });
        }
    }
    if (invited.size() != before) changeCount = bumped(changeCount);

    if (!selectedId.empty() && world.findPartyMember(selectedId) == nullptr) {
        selectedId.clear();
        changeCount = bumped(changeCount);
    }

    // No server reason arrived within kLeftNoticeWaitMs, so the local notice becomes due for
    // takeLeftNotice.
    if (leftNoticeArmedAt && now - *leftNoticeArmedAt >= kLeftNoticeWaitMs) {
        leftNoticeArmedAt.reset();
        leftNoticeDue = true;
    }
    // The server reason holds back a later markLeft only for that window.
    if (serverEndedAt && now - *serverEndedAt > kLeftNoticeWaitMs) serverEndedAt.reset();
}

void PartyPanelModel::onNotice(std::string_view text, std::int64_t now) {
    if (const auto sent = partyInviteSentName(text)) {
        const std::string name = lowerCase(*sent);
        std::erase_if(invited, [&](const RecentPartyInvite& entry) { return entry.lowerName == name; });
        // Erasing first keeps one entry per name; the repeat moves to the end with the new time.
        invited.push_back({name, now});
        changeCount = bumped(changeCount);
    } else if (const auto declined = partyDeclinedName(text)) {
        forgetInvited(lowerCase(*declined));
    } else if (const auto expired = partyInviteExpiredName(text)) {
        forgetInvited(lowerCase(*expired));
    } else if (endsOwnMembership(text)) {
        // The server's own reason replaces the local notice.
        if (leftNoticeArmedAt) {
            leftNoticeArmedAt.reset();
        } else {
            serverEndedAt = now;
        }
    }
}

void PartyPanelModel::markLeft(std::int64_t now) {
    // For example, a server reason at 5000 and markLeft at 5800 is within 1000 ms: nothing is
    // armed and the reason is used up.
    if (serverEndedAt && now - *serverEndedAt <= kLeftNoticeWaitMs) {
        serverEndedAt.reset();
        return;
    }
    // A second markLeft before the first is due keeps the earlier start time.
    if (!leftNoticeArmedAt) leftNoticeArmedAt = now;
}

std::optional<std::string> PartyPanelModel::takeLeftNotice() {
    if (!leftNoticeDue) return std::nullopt;
    leftNoticeDue = false;
    return std::string("You are no longer in a party.");
}

void PartyPanelModel::setStatus(std::string text) {
    // An error ends the accept under way, so the prompt's buttons return.
    replySentAt.reset();
    status = std::move(text);
    changeCount = bumped(changeCount);
}

void PartyPanelModel::setPanelOpen(bool open) {
    if (open == panelOpen) return;
    panelOpen = open;
    // Only opening clears the selection and the status; closing keeps them.
    if (open) {
        selectedId.clear();
        status.clear();
    }
    changeCount = bumped(changeCount);
}

void PartyPanelModel::markReplySent(std::int64_t now) {
    // Without a mirrored invite there is nothing to reply to.
    if (!inviteSerial) return;
    replySentAt = now;
    changeCount = bumped(changeCount);
}

void PartyPanelModel::clearInvite(World& world) {
    if (world.partyInvite) {
        world.partyInvite.reset();
        ++world.partyVersion;
    }
    if (inviteSerial || replySentAt) clearMirror();
}

void PartyPanelModel::forgetInvited(const std::string& lowerName) {
    const auto removed = std::erase_if(invited, [&](const RecentPartyInvite& entry) { return entry.lowerName == lowerName; });
    if (removed > 0) changeCount = bumped(changeCount);
}

void PartyPanelModel::select(const std::string& characterId) {
    selectedId = selectedId == characterId ? std::string() : characterId;
    changeCount = bumped(changeCount);
}

bool PartyPanelModel::isLeader(const World& world) const {
    // An unknown own id never counts as leader.
    return world.party && !ownId.empty() && ownId == world.partyLeaderId();
}

bool PartyPanelModel::inviteBlocked(const World& world) const {
    if (!world.party) return false;
    // Without a party, inviting is always allowed; in a party only the leader may invite, and only
    // below kPartySizeLimit members.
    return ownId.empty() || !isLeader(world) || world.party->members.size() >= kPartySizeLimit;
}

std::string PartyPanelModel::inviteBlockedText(const World& world) const {
    if (!inviteBlocked(world)) return {};
    // A leader is blocked only by size; anyone else, including an unknown own id, is told only the
    // leader can invite.
    return isLeader(world) ? "The party is full." : "Only the leader can invite.";
}

PartyLeaveState PartyPanelModel::leaveState(const World& world) const {
    if (!world.party) return {false, false, "Leave"};
    // A party of one offers "Leave party" and no disband; a larger party offers disband to its
    // leader.
    if (world.party->members.size() == 1) return {true, false, "Leave party"};
    return {true, isLeader(world), "Leave"};
}

bool PartyPanelModel::canManage(const World& world, std::string_view characterId) const {
    return isLeader(world) && characterId != ownId && world.findPartyMember(characterId) != nullptr;
}

std::string PartyPanelModel::sizeText(const World& world) const {
    const std::size_t count = world.party ? world.party->members.size() : 0;
    return std::to_string(count) + "/" + std::to_string(kPartySizeLimit);
}

std::vector<PartyMemberRow> PartyPanelModel::memberRows(const World& world) const {
    std::vector<PartyMemberRow> rows;
    if (!world.party) return rows;
    for (const PartyMember& member : world.party->members)
        rows.push_back({member.id, member.name, member.id == world.party->leader_id, member.id == ownId});
    return rows;
}

std::vector<app::PartyFrameMember> PartyPanelModel::frameMembers(const World& world) const {
    std::vector<app::PartyFrameMember> frames;
    if (!world.party) return frames;
    for (const PartyMember& member : world.party->members) {
        if (member.id == ownId) continue;
        app::PartyFrameMember frame;
        frame.characterId = member.id;
        frame.name = member.name;
        frame.isLeader = member.id == world.party->leader_id;
        // Members found in the World's characters are in the zone and show vitals; dead is the
        // flag or hp at or below zero.
        if (const Character* character = world.findCharacter(member.id)) {
            frame.inZone = true;
            frame.dead = character->is_dead || character->vital_hp <= 0;
            frame.hp = character->vital_hp;
            frame.mp = character->vital_mp;
            frame.sp = character->vital_sp;
            const VitalMaxima maxima = character->vitalMaxima();
            frame.hpMax = maxima.hp;
            frame.mpMax = maxima.mp;
            frame.spMax = maxima.sp;
        } else {
            frame.statusText = "Elsewhere";
            // Members in another zone show its name when it is known and named; any other absent
            // member shows "Elsewhere".
            if (member.zone_id != world.currentZoneId) {
                const Zone* zone = world.findZone(member.zone_id);
                if (zone != nullptr && !zone->name.empty()) frame.statusText = zone->name;
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

PartyInviteState PartyPanelModel::inviteStateFor(const World& world, std::string_view characterId) const {
    const Character* character = world.findCharacter(characterId);
    // No button for a missing or non-player character, oneself, an existing member, or while
    // invites are blocked.
    if (character == nullptr || character->type != "player" || characterId == ownId ||
        world.findPartyMember(characterId) != nullptr || inviteBlocked(world))
        return PartyInviteState::None;
    if (invited.empty()) return PartyInviteState::Invite;
    const std::string name = lowerCase(character->name);
    // "Invited" is matched by lower-cased name against recent invites.
    const bool recent = std::any_of(invited.begin(), invited.end(),
                                    [&](const RecentPartyInvite& entry) { return entry.lowerName == name; });
    return recent ? PartyInviteState::Invited : PartyInviteState::Invite;
}

std::optional<std::string> partyLeaveText(const PartyPanelModel& model, const World& world) {
    // No question without a party or for a party of one; with two members leaving ends the party.
    if (!world.party || world.party->members.size() < 2) return std::nullopt;
    if (world.party->members.size() == 2) return std::string("Leave the party? The party will end.");
    if (model.isLeader(world)) {
        // A leader of three or more is told the first other member in party order takes the lead.
        for (const PartyMember& member : world.party->members)
            if (member.id != model.ownId) return "Leave the party? " + member.name + " will become the leader.";
    }
    return std::string("Leave the party?");
}

std::string partyPromoteText(const World& world, std::string_view characterId) {
    const PartyMember* member = world.findPartyMember(characterId);
    return member ? "Make " + member->name + " the party leader?" : std::string();
}

std::string partyDisbandText() { return "Disband the party?"; }

}  // namespace talmire::game
