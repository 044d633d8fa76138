/*
 * Keeps the guild panel's own state beside the World's guild record: the open flag and tab, the
 * roster with its one-at-a-time request, the selection, the status line and the invite and
 * creation reply marks. A roster request runs beginRequest, markSent when it is seen going out,
 * then applyRoster, or requestFailed or expire; endRequest closes it. reloadPending throws the
 * reply under way away, and retryWanted, read once through takeRetry, asks the scene for a new
 * request. Every visible change raises changeCount.
 */
#include "game/play/GuildPanelModel.h"

#include <algorithm>
#include <utility>

namespace talmire::game {

// Opening or closing both mark a reply under way as stale, so a roster fetched for a previous
// opening is never shown.
void GuildPanelModel::setOpen(bool isOpen) {
    if (isOpen == open) return;
    bump();
    open = isOpen;
    if (requestUnderWay()) reloadPending = true;
    retryWanted = false;
    if (isOpen) {
        tab = 0;
        selectedId.clear();
        message.clear();
        members.clear();
        bump();
        rosterState = RosterState::None;
    }
}

// Three outcomes: nothing happens, the same guild's roster is dropped to be fetched again, or a
// different guild replaces the panel's state.
void GuildPanelModel::setGuild(const std::string& id, std::int32_t version) {
    // Once the World reports a guild, the invite and creation marks end at once.
    if (!id.empty() && replyPending()) {
        inviteReplySince.reset();
        createSince.reset();
        bump();
    }
    const std::int32_t previous = guildVersion;
    guildVersion = version;
    const bool versionMoved = version != previous;
    if (!id.empty()) {
        noGuild = false;
    } else if (noGuild && !versionMoved) {
        return;
    }
    if (id == guildId && !versionMoved) return;
    bump();
    selectedId.clear();
    // A moved version with an empty id means the guild ended; only a guild still present and shown
    // on the Roster tab asks for a new roster.
    if (id == guildId || (id.empty() && versionMoved)) {
        // The same guild changed (or it ended): the roster is fetched again, tab and message stay.
        requestQueued = false;
        awaitingSince.reset();
        reloadPending = false;
        noGuild = id.empty();
        members.clear();
        rosterState = RosterState::None;
        retryWanted = !id.empty() && openOnRoster();
        return;
    }
    guildId = id;
    tab = 0;
    message.clear();
    if (requestUnderWay()) reloadPending = true;
    members.clear();
    bump();
    rosterState = RosterState::None;
    retryWanted = false;
}

void GuildPanelModel::setTab(std::int32_t newTab) {
    if (newTab == tab) return;
    tab = newTab;
    selectedId.clear();
    message.clear();
    bump();
    // Only the Roster tab (1) wants a roster fetched; any other tab drops the wish.
    retryWanted = newTab == 1;
}

void GuildPanelModel::select(const std::string& characterId) {
    selectedId = selectedId == characterId ? std::string() : characterId;
    bump();
}

const GuildMember* GuildPanelModel::selectedMember() const {
    if (selectedId.empty()) return nullptr;
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const GuildMember& m) { return m.character_id == selectedId; });
    return found == members.end() ? nullptr : &*found;
}

void GuildPanelModel::setMessage(std::string text) {
    message = std::move(text);
    bump();
}

void GuildPanelModel::showServerMessage(std::string text) {
    bump();
    inviteReplySince.reset();
    createSince.reset();
    message = std::move(text);
    bump();
}

void GuildPanelModel::markInviteReplySent(std::int64_t nowMs) {
    bump();
    inviteReplySince = nowMs;
}

void GuildPanelModel::markCreateSent(std::int64_t nowMs) {
    bump();
    createSince = nowMs;
}

void GuildPanelModel::retry() {
    if (openOnRoster()) retryWanted = true;
}

void GuildPanelModel::rosterChanged() {
    if (requestUnderWay()) {
        reloadPending = true;
    } else if (openOnRoster()) {
        retryWanted = true;
    }
}

bool GuildPanelModel::takeRetry() {
    const bool wanted = retryWanted && openOnRoster();
    retryWanted = false;
    return wanted;
}

// A second call while a request is queued or awaited returns false and marks the first reply
// stale, so its answer is followed by a fresh request.
bool GuildPanelModel::beginRequest() {
    if (requestUnderWay()) {
        reloadPending = true;
        return false;
    }
    bump();
    requestQueued = true;
    reloadPending = false;
    retryWanted = false;
    rosterState = RosterState::Loading;
    return true;
}

void GuildPanelModel::requestFailed() {
    bump();
    requestQueued = false;
    awaitingSince.reset();
    reloadPending = false;
    rosterState = RosterState::Failed;
}

void GuildPanelModel::markSent(std::int64_t nowMs) {
    // The timeout clock starts only for a request that was queued, so a repeated markSent does not
    // restart it.
    if (!requestQueued) return;
    requestQueued = false;
    awaitingSince = nowMs;
}

bool GuildPanelModel::endRequest() {
    const bool reload = reloadPending;
    requestQueued = false;
    awaitingSince.reset();
    reloadPending = false;
    return reload;
}

void GuildPanelModel::expire(std::int64_t nowMs) {
    // The timeout counts from markSent. For example, sent at 1000 and checked at 4000 gives 3000,
    // which reaches kReplyTimeoutMs and ends the request.
    if (awaitingSince && nowMs - *awaitingSince >= kReplyTimeoutMs) {
        // A stale request that times out only asks again; otherwise the roster shows Failed.
        if (endRequest()) {
            retryWanted = openOnRoster();
        } else {
            bump();
            rosterState = RosterState::Failed;
        }
    }
    bool ended = false;
    for (std::optional<std::int64_t>* since : {&inviteReplySince, &createSince}) {
        if (*since && nowMs - **since >= kReplyTimeoutMs) {
            since->reset();
            ended = true;
        }
    }
    if (ended) bump();
}

void GuildPanelModel::applyRoster(std::vector<GuildMember> roster) {
    // A reply is taken while the request is still only queued: it may arrive before the scene
    // noticed the request going out.
    if (!requestUnderWay()) return;
    // A reply for a stale request is dropped and a new one is asked for if the panel still shows
    // the roster.
    if (endRequest()) {
        retryWanted = openOnRoster();
        return;
    }
    members = std::move(roster);
    rosterState = RosterState::Loaded;
    // A selected member missing from the new roster is deselected.
    if (!selectedId.empty() && selectedMember() == nullptr) selectedId.clear();
    bump();
}

}  // namespace talmire::game
