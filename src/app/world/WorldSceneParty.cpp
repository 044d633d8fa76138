// The party between the World's party state and the widgets: the invite prompt, the party
// window, the member frames, the target frame's "Invite", the party commands and the party's
// chat lines.
#include "app/world/WorldScene.h"

#include <utility>

#include "app/Services.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/NoticeBanner.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/PartyInvitePrompt.h"
#include "app/hud/TargetFrame.h"
#include "app/panels/PartyPanel.h"
#include "app/session/GameSession.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatCommand.h"
#include "game/social/ChatLog.h"
#include "game/play/PartyPanelModel.h"

namespace talmire::app {
void WorldScene::wireParty() {
    // The saved position is applied only when both coordinates exist. Every later move stores both
    // coordinates and saves the settings.
    if (hudSettings.partyFrameX && hudSettings.partyFrameY)
        partyFrames->setPosition(*hudSettings.partyFrameX, *hudSettings.partyFrameY);
    partyFrames->onMoved = [this](const float& x, const float& y) {
        hudSettings.partyFrameX = x;
        hudSettings.partyFrameY = y;
        saveHudSettings();
    };
    partyFrames->onMemberClicked = [this](const std::string& id) { onPartyFrameClicked(id); };
    targetFrame->setOnInvite(clicking([this] {
        // Nothing is sent without a target or when the target is no longer in the world. The
        // invite goes by the character's name.
        if (!targeting->target) return;
        if (const game::Character* target = session->world.findCharacter(*targeting->target))
            session->requestPartyInvite(target->name);
    }));
    partyInvitePrompt->onAccept = clicking([this] {
        // The reply is marked as sent only when the session accepted the request.
        if (session->requestPartyAcceptInvite()) partyState->markReplySent(services.clock->now());
    });
    partyInvitePrompt->onDecline = clicking([this] {
        // The invite is cleared locally whether or not the decline request went out.
        session->requestPartyDeclineInvite();
        partyState->clearInvite(session->world);
    });
    partyPanel->onInvite = clicking([this](const std::string& name) { session->requestPartyInvite(name); });
    partyPanel->onKick = clicking([this](const std::string& id) { session->requestPartyKick(id); });
    partyPanel->onMakeLeader = clicking([this](const std::string& id) {
        const std::string text = game::partyPromoteText(session->world, id);
        // An empty text means no prompt is shown and nothing is sent.
        if (text.empty()) return;
        confirmPrompt->show(ConfirmPurpose::PartyAction, text, "Make leader", id,
                            [this](const std::string& subject) { session->requestPartyTransferLeader(subject); });
    });
    partyPanel->onLeave = clicking([this] {
        const auto text = game::partyLeaveText(*partyState, session->world);
        // When partyLeaveText yields no text, leaving is sent at once without a confirmation.
        if (!text) {
            session->requestPartyLeave();
            return;
        }
        confirmPrompt->show(ConfirmPurpose::PartyAction, *text, "Leave", "", [this](const std::string&) { session->requestPartyLeave(); });
    });
    partyPanel->onDisband = clicking([this] {
        confirmPrompt->show(ConfirmPurpose::PartyAction, game::partyDisbandText(), "Disband", "",
                            [this](const std::string&) { session->requestPartyDisband(); });
    });
}

// Queued world events are drained with std::exchange so each one is handled once. Errors go both
// to chat and to the party status. The model is then updated with the own id and death state
// before the left notice and the widgets read it.
void WorldScene::updateParty() {
    game::World& world = session->world;
    const std::int64_t now = services.clock->now();
    partyState->setPanelOpen(partyPanel->visible);
    for (std::string& error : std::exchange(world.partyErrors, {})) {
        chatLog->addSystemLine(error);
        partyState->setStatus(std::move(error));
    }
    // Any number of disbands since the last update marks the party as left once.
    if (std::exchange(world.partyDisbandCount, 0) > 0) partyState->markLeft(now);
    for (const std::string& notice : std::exchange(partyNotices, {})) partyState->onNotice(notice, now);

    // Until the world knows the own character id, the session's character id is used.
    const std::string id = world.myCharacterId.empty() ? session->characterId : world.myCharacterId;
    const game::Character* own = world.findCharacter(world.myCharacterId);
    // The character counts as dead when it is flagged dead or its hp is at or below zero.
    const bool dead = own != nullptr && (own->is_dead || own->vital_hp <= 0);
    partyState->update(world, id, dead, now);

    if (auto left = partyState->takeLeftNotice()) {
        game::ChatMessage line;
        line.kind = game::ChatKind::Party;
        line.name = "Party";
        line.text = std::move(*left);
        line.plain = true;
        chatLog->addPartyLine(std::move(line));
    }
    partyFrames->setMembers(partyState->frameMembers(world));
    partyInvitePrompt->refresh(*partyState);
    if (partyPanel->visible) partyPanel->refresh(*partyState, world);
    // With no target, the invite state is 0.
    targetFrame->setInviteState(targeting->target ? static_cast<int>(partyState->inviteStateFor(world, *targeting->target)) : 0);
}

// The return value is false only when a session request returns false. Messages shown through tell
// and unknown kinds return true.
bool WorldScene::runPartyCommand(const game::ChatCommand& command) {
    using Kind = game::ChatCommandKind;
    game::World& world = session->world;
    auto tell = [this](std::string text) {
        chatLog->addSystemLineToTab(std::move(text), chatPanel->currentTab);
        return true;
    };
    switch (command.kind) {
        case Kind::PartyChat:
            return world.party ? session->requestPartyChat(command.text) : tell("You are not in a party.");
        case Kind::PartyInvite: return session->requestPartyInvite(command.target);
        case Kind::PartyAccept:
            if (!world.partyInvite) return tell("You have no pending party invite.");
            if (!session->requestPartyAcceptInvite()) return false;
            partyState->markReplySent(services.clock->now());
            return true;
        case Kind::PartyDecline:
            if (!world.partyInvite) return tell("You have no pending party invite.");
            if (!session->requestPartyDeclineInvite()) return false;
            partyState->clearInvite(world);
            return true;
        case Kind::PartyLeave: return session->requestPartyLeave();
        case Kind::PartyKick:
            // A kick by name is resolved to the member's id, and an unknown name is reported in
            // the current chat tab.
            if (const game::PartyMember* member = world.findPartyMemberByName(command.target))
                return session->requestPartyKick(member->id);
            return tell("Player not found in party.");
        case Kind::PartyPanel: togglePanel(PanelId::Party); return true;
        default: return true;
    }
}

void WorldScene::onPartyChat(core::json& payload) {
    auto lines = game::takePartyChat(payload);
    if (!lines) return;
    for (game::ChatMessage& line : *lines) {
        // A line the server typed "system" is a notice the party model reads.
        if (line.plain) partyNotices.push_back(line.text);
        chatLog->addPartyLine(std::move(line));
    }
}

void WorldScene::onPartyFrameClicked(const std::string& characterId) {
    // Clicks are ignored while there is no controllable character.
    if (!controllableCharacter()) return;
    game::World& world = session->world;
    const game::Character* member = world.findCharacter(characterId);
    if (member == nullptr) {
        noticeBanner->show("That party member is not nearby.");
        return;
    }
    // With an ability armed, the click tries to use it on the member at their anchor position;
    // otherwise the member becomes the target.
    if (targeting->armedAbility) {
        applyTargetingAction(targeting->tryUse(world, world.characterAnchor(*member), characterId));
        return;
    }
    targeting->selectTarget(world, characterId);
}

}  // namespace talmire::app
