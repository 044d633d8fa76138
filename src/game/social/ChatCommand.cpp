/*
 * Turns one line typed into the chat input into a ChatCommand. parseChatCommand trims the line,
 * hands lines starting with '/' to parseSlashCommand and sends plain text to the channel of the
 * tab showing. A slash command is matched on its lower-cased first word, and a missing message or
 * player gives a Usage command holding its usage text. Every message goes through makeChatCommand,
 * which cuts it to kChatMessageLimit.
 */
#include "game/social/ChatCommand.h"

#include <array>

#include "game/social/ChatLog.h"
#include "game/records/TextRules.h"

namespace talmire::game {
namespace {

// Only spaces count as blanks; a view of nothing but spaces becomes empty, which is how a missing
// argument shows.
std::string_view skipBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

ChatCommand plainCommand(ChatCommandKind kind) { return {kind, {}, {}}; }

ChatCommand withMessage(ChatCommandKind kind, std::string_view arguments, const char* usage) {
    if (arguments.empty()) return usageCommand(usage);
    return makeChatCommand(kind, arguments);
}

// Only the first word is kept, so "/pkick Ann now" targets "Ann" and the rest is dropped.
ChatCommand withPlayer(ChatCommandKind kind, std::string_view arguments, const char* usage) {
    const std::string_view player = splitFirstWord(arguments);
    if (player.empty()) return usageCommand(usage);
    return {kind, std::string(player), {}};
}

// The command word runs to the first space and is lower-cased, so "/WORLD hi" matches "/world";
// the arguments start past the blanks after it.
ChatCommand parseSlashCommand(std::string_view line) {
    const std::size_t blank = line.find(' ');
    const std::string word = lowerCase(line.substr(0, blank));
    const std::string_view arguments = blank == std::string_view::npos ? std::string_view() : skipBlanks(line.substr(blank + 1));

    // For "/w Ann  hello there" the target is "Ann" and the message "hello there"; either part
    // missing yields the whisper usage text.
    if (word == "/w" || word == "/msg" || word == "/tell") {
        std::string_view rest = arguments;
        const std::string_view target = splitFirstWord(rest);
        return whisperCommand(target, trimmed(rest));
    }
    if (word == "/world") return withMessage(ChatCommandKind::World, arguments, "Usage: /world <message>");
    if (word == "/g" || word == "/guild") return withMessage(ChatCommandKind::GuildChat, arguments, "Usage: /guild <message>");
    if (word == "/p" || word == "/party") return withMessage(ChatCommandKind::PartyChat, arguments, "Usage: /party <message>");
    if (word == "/pinvite") return withPlayer(ChatCommandKind::PartyInvite, arguments, "Usage: /pinvite <player>");
    if (word == "/pkick") return withPlayer(ChatCommandKind::PartyKick, arguments, "Usage: /pkick <player>");
    if (word == "/help") return plainCommand(ChatCommandKind::Help);
    if (word == "/clear") return plainCommand(ChatCommandKind::Clear);
    // Reached only after "/g" and "/guild" have been taken as guild chat; every guild command
    // becomes GuildCommand with no target or text.
    if (isGuildCommand(word)) return plainCommand(ChatCommandKind::GuildCommand);
    if (word == "/paccept") return plainCommand(ChatCommandKind::PartyAccept);
    if (word == "/pdecline") return plainCommand(ChatCommandKind::PartyDecline);
    if (word == "/pleave") return plainCommand(ChatCommandKind::PartyLeave);
    if (word == "/ppanel" || word == "/partypanel") return plainCommand(ChatCommandKind::PartyPanel);
    return plainCommand(ChatCommandKind::Unrecognised);
}

}  // namespace

// In the Whisper tab an empty partner gives the whisper usage text; the All, Local and System tabs
// and any index outside the ChatTab values send to Local.
ChatCommand parseChatCommand(std::string_view line, std::int32_t currentTab, std::string_view whisperPartner) {
    const std::string text = trimmed(line);
    if (text.empty()) return plainCommand(ChatCommandKind::None);
    if (text.front() == '/') return parseSlashCommand(text);
    switch (static_cast<ChatTab>(currentTab)) {
        case ChatTab::World: return makeChatCommand(ChatCommandKind::World, text);
        case ChatTab::Whisper: return whisperCommand(whisperPartner, text);
        case ChatTab::Guild: return makeChatCommand(ChatCommandKind::GuildChat, text);
        case ChatTab::Party: return makeChatCommand(ChatCommandKind::PartyChat, text);
        default: return makeChatCommand(ChatCommandKind::Local, text);
    }
}

ChatCommand whisperCommand(std::string_view target, std::string_view message) {
    if (target.empty() || message.empty()) return usageCommand("Usage: /w <player> <message>");
    return makeChatCommand(ChatCommandKind::Whisper, message, target);
}

ChatCommand makeChatCommand(ChatCommandKind kind, std::string_view message, std::string_view target) {
    return {kind, std::string(target), std::string(cutToUtf16Units(message, kChatMessageLimit))};
}

ChatCommand usageCommand(std::string text) { return {ChatCommandKind::Usage, {}, std::move(text)}; }

// With no space the whole text is the word and rest becomes empty; for "Ann   hi" the word is
// "Ann" and rest "hi". Both views point into the caller's text.
std::string_view splitFirstWord(std::string_view& rest) {
    const std::size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : skipBlanks(rest.substr(blank + 1));
    return word;
}

bool isGuildCommand(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kGuildCommands{
        "/gcreate", "/ginvite", "/gaccept", "/gdecline", "/gleave",       "/gdisband",
        "/groster", "/gmotd",   "/gpanel",  "/guildpanel", "/guild-accept", "/guild-decline",
    };
    for (const std::string_view command : kGuildCommands)
        if (command == word) return true;
    return false;
}

// Built on the first call; the reference stays valid for the rest of the program.
const std::vector<std::string>& chatHelpText() {
    static const std::vector<std::string> kLines{
        "Commands:",
        "/w <player> <message> (also /msg, /tell) - whisper a player",
        "/world <message> - send to world chat",
        "/g <message> (also /guild) - send to guild chat",
        "/p <message> (also /party) - send to party chat",
        "Party: /pinvite <player>, /paccept, /pdecline, /pleave, /pkick <player>, /ppanel (also /partypanel)",
        "/clear - clear this tab",
    };
    return kLines;
}

core::json whisperPayload(const std::string& target, const std::string& message) {
    return core::json{{"target", target}, {"message", message}};
}

}  // namespace talmire::game
