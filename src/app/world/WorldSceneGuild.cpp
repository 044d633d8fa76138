// The guild panel: its callbacks, the per-update step that drives its model and the roster
// request, the roster result and the guild notices for the chat.
#include "app/world/WorldScene.h"

#include "app/Services.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/panels/GuildPanel.h"
#include "app/session/GameSession.h"
#include "game/play/GuildPanelModel.h"
#include "game/social/ChatLog.h"
#include "game/social/Guild.h"

namespace talmire::app {
// The tab callback has an empty body, so a tab click does only what clicking adds around it.
void WorldScene::wireGuildPanel() {
    guildPanel->onTabClicked = clicking([] {});
    guildPanel->onAcceptInvite = clicking([this](const std::string& inviteId) {
        // A second accept is ignored while the model still waits on an earlier reply; the invite
        // id is kept and the reply marked sent only when the request function returned true.
        if (guild->replyPending()) return;
        if (session->requestGuildInviteRespond(inviteId, true)) {
            session->world.guildInviteId = inviteId;
            guild->markInviteReplySent(services.clock->now());
        }
    });
    guildPanel->onDeclineInvite = clicking([this](const std::string& inviteId) {
        // A declined invite is dropped here at once, and guildVersion is bumped so the next
        // refresh, which is handed guildVersion, sees the change.
        if (session->requestGuildInviteRespond(inviteId, false)) {
            session->world.guildInvite.reset();
            ++session->world.guildVersion;
        }
    });
    guildPanel->onCreateGuild = clicking([this](const std::string& name, const std::string& tag) {
        // The creation counts as sent only when the request returned true.
        if (session->requestCreateGuild(name, tag)) guild->markCreateSent(services.clock->now());
    });
    guildPanel->onInvite = clicking([this](const std::string& name) { session->requestGuildInvite(name); });
    guildPanel->onSetMotd = clicking([this](const std::string& text) { session->requestGuildSetMotd(text); });
    guildPanel->onKick = clicking([this](const std::string& id) { session->requestGuildKick(id); });
    guildPanel->onPromote = clicking([this](const std::string& id) { session->requestGuildPromote(id); });
    guildPanel->onDemote = clicking([this](const std::string& id) { session->requestGuildDemote(id); });
    guildPanel->onLeave = clicking([this] {
        // The empty subject is handed back to the callback, which ignores it; the request goes out
        // only on confirmation.
        confirmPrompt->show(ConfirmPurpose::GuildAction, "Leave your guild?", "Leave", "",
                            [this](const std::string&) { session->requestLeaveGuild(); });
    });
    guildPanel->onDisband = clicking([this] {
        confirmPrompt->show(ConfirmPurpose::GuildAction, "Disband the guild? This cannot be undone, and all members will be removed.",
                            "Disband", "", [this](const std::string&) { session->requestDisbandGuild(); });
    });
    guildPanel->onTransferLeader = clicking(
        [this](const std::string& id, const std::string& name) { confirmLeadershipTransfer(id, name); });
}

void WorldScene::confirmLeadershipTransfer(const std::string& characterId, const std::string& name) {
    // The character id travels as the prompt's subject and comes back as subject, so the request
    // names the id rather than the displayed name.
    confirmPrompt->show(ConfirmPurpose::GuildAction, "Transfer guild leadership to " + name + "? You will become an Officer.",
                        "Transfer", characterId,
                        [this](const std::string& subject) { session->requestGuildTransferLeader(subject); });
}

void WorldScene::updateGuildPanel() {
    game::World& world = session->world;
    const std::int64_t now = services.clock->now();
    // The model learns whether the panel is shown and which guild is current before errors, roster
    // and retry are handled below.
    guild->setOpen(guildPanel->visible);
    // With no guild the model is given an empty id.
    guild->setGuild(world.guild ? world.guild->guild_id : std::string(), world.guildInfoVersion);

    // Moving then clearing drains the queue, so each error is shown exactly once; the moved-from
    // vector is only valid but unspecified until clear.
    std::vector<std::string> errors = std::move(world.guildErrors);
    world.guildErrors.clear();
    for (std::string& error : errors) {
        chatLog->addSystemLine(error);
        // Each error goes both to the chat and to the panel's own message.
        guild->showServerMessage(std::move(error));
    }

    // The stamp keeps the last roster version seen, so rosterChanged runs once per new version.
    if (world.guildRosterVersion != guildRosterStamp) {
        guildRosterStamp = world.guildRosterVersion;
        guild->rosterChanged();
    }
    // The request counts as gone out once the throttle has released it.
    const std::int64_t sent = session->connection.sentCount("requestGuildRoster");
    if (guildRosterSentMark && sent > *guildRosterSentMark) {
        guild->markSent(now);
        guildRosterSentMark.reset();
    }
    // Expiry runs before takeRetry, so a request that timed out can be retried in the same update.
    guild->expire(now);
    // The conditions short-circuit in order: beginRequest is reached only with a guild and a
    // granted retry.
    if (world.guild && guild->takeRetry() && guild->beginRequest()) {
        if (session->requestGuildRoster()) {
            guildRosterSentMark = sent;
        } else {
            // A request that did not go out is reported to the model rather than left waiting.
            guild->requestFailed();
        }
    }
    // The panel is refreshed only while visible; the model is still updated every call.
    if (guildPanel->visible) {
        guildPanel->refresh(*guild, world.guild, world.guildInvite, world.myCharacterId, world.guildVersion,
                            wallClockNow());
    }
}

void WorldScene::onGuildRoster(const core::json& payload) {
    auto roster = game::readGuildRoster(payload);
    // A payload that does not read as a roster is ignored.
    if (roster) guild->applyRoster(std::move(*roster));
}

// Guild notices the World queued: system lines, or guild lines from "Guild".
void WorldScene::showGuildNotices() {
    game::World& world = session->world;
    // Same drain as the errors: moved out, then cleared, so every notice is shown once.
    std::vector<game::GuildChatLine> lines = std::move(world.guildChatLines);
    world.guildChatLines.clear();
    for (game::GuildChatLine& line : lines) {
        if (line.system) {
            chatLog->addSystemLine(std::move(line.text));
        } else {
            // Non-system notices are shown as guild lines with the fixed sender "Guild".
            chatLog->addGuildLine("Guild", std::move(line.text));
        }
    }
}

}  // namespace talmire::app
