#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonFields.h"

namespace talmire::game {

enum class ChatCommandKind : std::int32_t {
    None = 0,           // an empty or blank line
    World = 1,          // requestWorldChat
    Local = 2,          // requestSendMessage
    Whisper = 3,        // requestWhisper to `target`
    Help = 4,           // show chatHelpText
    Clear = 5,          // empty the current tab
    Usage = 6,          // show `text`
    GuildCommand = 7,   // point the player to the guild window
    Unrecognised = 8,   // no such command
    GuildChat = 9,      // requestGuildChat
    PartyChat = 10,     // requestPartyChat
    PartyInvite = 11,   // invite `target`
    PartyAccept = 12,
    PartyDecline = 13,
    PartyLeave = 14,
    PartyKick = 15,     // remove `target`
    PartyPanel = 16,    // open or close the party panel
};

// The longest chat message, in UTF-16 code units.
inline constexpr std::size_t kChatMessageLimit = 500;

// What one line typed into the chat input asks for.
struct ChatCommand {
    ChatCommandKind kind = ChatCommandKind::None;
    std::string target;  // whisper target, or the player of /pinvite and /pkick
    std::string text;    // the message, or the usage text for Usage
};

// `currentTab` is the ChatTab showing; plain text goes to its channel, and in the Whisper tab to
// `whisperPartner`.
ChatCommand parseChatCommand(std::string_view line, std::int32_t currentTab, std::string_view whisperPartner);
// Usage text unless both the target and the message are there.
ChatCommand whisperCommand(std::string_view target, std::string_view message);
// The message is cut to kChatMessageLimit units without splitting a character.
ChatCommand makeChatCommand(ChatCommandKind kind, std::string_view message, std::string_view target = {});
ChatCommand usageCommand(std::string text);
// The text up to its first blank; `rest` moves past it and the blanks that follow.
std::string_view splitFirstWord(std::string_view& rest);
// `word` is the command word already lower-cased.
bool isGuildCommand(std::string_view word);
// The lines /help prints.
const std::vector<std::string>& chatHelpText();

// requestWhisper's payload: {"message": message, "target": target}.
core::json whisperPayload(const std::string& target, const std::string& message);

}  // namespace talmire::game
