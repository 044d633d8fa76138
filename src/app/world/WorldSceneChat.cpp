// The chat window's commands: a line typed with Enter becomes a message on its channel, a local
// answer in the chat, or a party command.
#include "app/world/WorldScene.h"

#include "app/hud/ChatPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatCommand.h"
#include "game/social/ChatLog.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// The parsed command decides the outcome. Commands answered locally leave `sent` true, so the
// input is cleared. Only a network request that returns false keeps the typed text and adds the
// "Not connected" line. Either way focus leaves the input afterwards.
void WorldScene::submitChat(const std::string& line) {
    using Kind = game::ChatCommandKind;
    const int tab = chatPanel->currentTab;
    // Parsing is given the tab the line was typed in and the log's current whisper partner as
    // context, besides the line itself.
    const game::ChatCommand command = game::parseChatCommand(line, tab, chatLog->whisperPartner());
    // Adds a system line to the tab where the line was typed and returns true, so it can stand in
    // for a request's result, as in the guild case.
    auto tell = [&](std::string text) {
        chatLog->addSystemLineToTab(std::move(text), tab);
        return true;
    };
    bool sent = true;
    switch (command.kind) {
        case Kind::World: sent = session->requestWorldChat(command.text); break;
        case Kind::Local: sent = session->requestSendMessage(command.text); break;
        case Kind::Whisper:
            sent = session->requestWhisper(command.target, command.text);
            // The whisper is queued in the log only after the request succeeded. reportUnsentChat
            // drops these pending whispers when the connection closes.
            if (sent) chatLog->queueWhisper(command.target, command.text);
            break;
        case Kind::Help:
            for (const std::string& help : game::chatHelpText()) tell(help);
            break;
        case Kind::Clear: chatLog->clear(tab); break;
        case Kind::Usage: tell(command.text); break;
        case Kind::GuildCommand: tell("Guild management is in the Guild window: press G."); break;
        case Kind::Unrecognised: tell("Unknown command. Type /help for a list of commands."); break;
        case Kind::GuildChat:
            // Without a guild the player is told so, and the line counts as sent, so the input
            // clears.
            sent = session->world.guild ? session->requestGuildChat(command.text) : tell("You are not in a guild.");
            break;
        case Kind::PartyChat:
        case Kind::PartyInvite:
        case Kind::PartyAccept:
        case Kind::PartyDecline:
        case Kind::PartyLeave:
        case Kind::PartyKick:
        case Kind::PartyPanel: sent = runPartyCommand(command); break;
        case Kind::None: break;
    }
    if (sent) {
        chatPanel->input->setText("");
    } else {
        chatLog->addSystemLineToTab("Not connected - message not sent.", tab);
    }
    ui->setFocus(nullptr);
    trackTextFocus();
}

void WorldScene::wakeChat() { chatPanel->updateFade(); }

}  // namespace talmire::app
