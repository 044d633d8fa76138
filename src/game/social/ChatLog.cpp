/*
 * Reads chat results from the server into ChatMessage lines and keeps them in ChatLog's history
 * per tab. The readers sort each message into a ChatKind by its type and channel and work out a
 * whisper's direction. ChatLog::add first settles whisper echoes and refusals against the pending
 * whispers that queueWhisper recorded, then stores the line in its kind's tab and in All and bumps
 * changeCount. chatLineText builds the text a stored line shows in a given tab.
 */
#include "game/social/ChatLog.h"

#include <algorithm>

#include "game/records/TextRules.h"

namespace talmire::game {
namespace {

std::int32_t tabIndexFor(ChatKind kind) {
    switch (kind) {
        case ChatKind::World: return static_cast<std::int32_t>(ChatTab::World);
        case ChatKind::Local: return static_cast<std::int32_t>(ChatTab::Local);
        case ChatKind::Whisper: return static_cast<std::int32_t>(ChatTab::Whisper);
        case ChatKind::Guild: return static_cast<std::int32_t>(ChatTab::Guild);
        case ChatKind::Party: return static_cast<std::int32_t>(ChatTab::Party);
        default: return static_cast<std::int32_t>(ChatTab::System);
    }
}

// Indexes 1 to 6 map to their own slot; 0, negatives and anything from 7 up fall to slot 0, the
// All tab.
std::size_t tabSlot(std::int32_t index) {
    return index >= 1 && index < kChatTabCount ? static_cast<std::size_t>(index) : 0;
}

// Adds one in unsigned arithmetic, so at INT32_MAX the counter wraps to INT32_MIN instead of
// overflowing a signed int.
std::int32_t nextCount(std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

ChatMessage systemLine(std::string text, bool highlight) {
    ChatMessage line;
    line.kind = ChatKind::System;
    line.text = std::move(text);
    line.highlight = highlight;
    return line;
}

// Any error the reader reports drops the message. Type "system" or "error", or channel "system",
// makes a System line, flagged whisperFailed when it answers resultWhisper; a local or channelless
// message answering resultWhisper is a whisper, and any channel other than system, world, local,
// whisper or guild drops the message.
std::optional<ChatMessage> readChatMessageWith(ObjectReader& reader, std::string_view resultName,
                                               std::string_view ownName) {
    std::string name = reader.optionalString("name");
    std::string message = reader.takeString("message");
    const std::string type = reader.optionalString("type");
    const std::string channel = reader.optionalString("channel");
    const std::string severity = reader.optionalString("severity");
    const std::string direction = reader.optionalString("direction");
    if (reader.hasError()) return std::nullopt;

    ChatMessage line;
    line.isError = severity == "error" || type == "error";
    const bool whisperResult = resultName == "resultWhisper";
    if (channel == "system" || type == "system" || type == "error") {
        line.kind = ChatKind::System;
        line.whisperFailed = whisperResult;
    } else if (channel == "world") {
        line.kind = ChatKind::World;
    } else if (channel == "local" || channel.empty()) {
        line.kind = whisperResult ? ChatKind::Whisper : ChatKind::Local;
    } else if (channel == "whisper" || channel.starts_with("whisper:")) {
        line.kind = ChatKind::Whisper;
    } else if (channel == "guild") {
        line.kind = ChatKind::Guild;
    } else {
        return std::nullopt;
    }

    // Without a direction, a whisper whose sender equals ownName exactly is the own whisper echoed
    // back: Sent, with ownEcho set. Any other sender, or an empty ownName, makes it Received.
    if (line.kind == ChatKind::Whisper) {
        if (direction == "sent") {
            line.direction = WhisperDirection::Sent;
        } else if (direction == "received") {
            line.direction = WhisperDirection::Received;
        } else if (!ownName.empty() && name == ownName) {
            line.direction = WhisperDirection::Sent;
            line.ownEcho = true;
        } else {
            line.direction = WhisperDirection::Received;
        }
    }
    line.name = std::move(name);
    line.text = std::move(message);
    return line;
}

// A chat message from a value its caller only looks at, or from one it hands over (readRecord).
template <class Value>
std::optional<ChatMessage> chatMessageFrom(std::string_view resultName, Value& value, std::string_view ownName) {
    return readRecord(value, "chat message",
                      [&](ObjectReader& reader) { return readChatMessageWith(reader, resultName, ownName); });
}

// The lines of a chat payload that is already a value; `read` reads one message object.
template <class Value, class Read>
ReadResult<std::vector<ChatMessage>> chatLines(Value& value, Read&& read) {
    // Elements that fail to read are skipped without error, and an empty array gives no lines;
    // only a value that is neither array nor object fails.
    std::vector<ChatMessage> lines;
    if (value.is_array()) {
        for (Value& element : value)
            if (auto line = read(element)) lines.push_back(std::move(*line));
    } else if (value.is_object()) {
        if (auto line = read(value)) lines.push_back(std::move(*line));
    } else {
        return std::unexpected(std::string("chat payload is neither an array nor an object"));
    }
    return lines;
}

ReadResult<ChatMessage> readPartyChatLineWith(ObjectReader& reader) {
    ChatMessage line;
    line.kind = ChatKind::Party;
    line.name = reader.optionalString("name");
    line.text = reader.takeString("message");
    line.plain = reader.optionalString("type") == "system";
    return reader.finish(std::move(line));
}

ReadResult<ChatMessage> takePartyChatLine(json& value) {
    return readRecord(value, "party chat line", readPartyChatLineWith);
}

}  // namespace

std::optional<ChatMessage> readChatMessage(std::string_view resultName, const json& value, std::string_view ownName) {
    return chatMessageFrom(resultName, value, ownName);
}

ReadResult<std::vector<ChatMessage>> readChatPayload(std::string_view resultName, const json& payload,
                                                     std::string_view ownName) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    return chatLines(*value, [&](const json& element) { return readChatMessage(resultName, element, ownName); });
}

ReadResult<std::vector<ChatMessage>> takeChatPayload(std::string_view resultName, json& payload,
                                                     std::string_view ownName) {
    // A payload still held as JSON text goes through readChatPayload to be parsed; only an already
    // parsed value is read in place with its text moved out.
    if (isPayloadText(payload)) return readChatPayload(resultName, payload, ownName);
    return chatLines(payload, [&](json& element) { return chatMessageFrom(resultName, element, ownName); });
}

ReadResult<ChatMessage> readPartyChatLine(const json& value) {
    return readRecord(value, "party chat line", readPartyChatLineWith);
}

ReadResult<std::vector<ChatMessage>> readPartyChat(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    return readArray(*value, "party chat", readPartyChatLine);
}

ReadResult<std::vector<ChatMessage>> takePartyChat(json& payload) {
    if (isPayloadText(payload)) return readPartyChat(payload);
    return readArray(payload, "party chat", takePartyChatLine);
}

const std::deque<ChatMessage>& ChatLog::tab(std::int32_t index) const { return m_tabs[tabSlot(index)]; }

std::deque<ChatMessage>& ChatLog::tab(std::int32_t index) { return m_tabs[tabSlot(index)]; }

// matchWhisperEcho runs before the copies are made, so both carry the resolved partner name. The
// line is copied into its kind's tab, then moved into All; changeCount rises once per line, not
// once per tab.
void ChatLog::add(ChatMessage line) {
    if (line.kind == ChatKind::Whisper) matchWhisperEcho(line);
    if (line.whisperFailed) forgetFailedWhisper(line);
    pushToTab(tabIndexFor(line.kind), line);
    pushToTab(static_cast<std::int32_t>(ChatTab::All), std::move(line));
    m_changeCount = nextCount(m_changeCount);
}

// An own echo takes its name from the first pending whisper with the same exact text and removes
// that entry: after queueWhisper("Ann", "hi"), the echo "hi" shows as to Ann. With no match the
// name becomes "?" and the partner stays. A line marked Sent removes only the entry matching its
// text and, ignoring case, its name.
void ChatLog::matchWhisperEcho(ChatMessage& line) {
    auto& pending = m_pendingWhispers;
    if (line.ownEcho) {
        const auto it = std::find_if(pending.begin(), pending.end(),
                                     [&](const PendingWhisper& whisper) { return whisper.text == line.text; });
        if (it != pending.end()) {
            line.name = std::move(it->target);
            pending.erase(it);
        } else {
            line.name.assign(1, '?');
        }
    } else if (line.direction == WhisperDirection::Sent) {
        const std::string name = lowerCase(line.name);
        const auto it = std::find_if(pending.begin(), pending.end(), [&](const PendingWhisper& whisper) {
            return whisper.text == line.text && lowerCase(whisper.target) == name;
        });
        if (it != pending.end()) pending.erase(it);
    }
    if (line.name != "?") m_whisperPartner = line.name;
}

// The first pending whisper whose target appears in the refusal text, ignoring case, is dropped,
// else the oldest: with Ann and Bob pending, "Bob is offline" drops Bob and "Player not found"
// drops Ann.
void ChatLog::forgetFailedWhisper(const ChatMessage& line) {
    auto& pending = m_pendingWhispers;
    if (pending.empty()) return;
    const std::string text = lowerCase(line.text);
    const auto it = std::find_if(pending.begin(), pending.end(), [&](const PendingWhisper& whisper) {
        return text.find(lowerCase(whisper.target)) != std::string::npos;
    });
    pending.erase(it != pending.end() ? it : pending.begin());
}

// Past kChatTabLineLimit the oldest line is dropped, but the slot's count keeps rising, so it
// still counts new lines once a tab holds 100.
void ChatLog::pushToTab(std::int32_t index, ChatMessage line) {
    const std::size_t slot = tabSlot(index);
    auto& lines = m_tabs[slot];
    lines.push_back(std::move(line));
    if (lines.size() > kChatTabLineLimit) lines.pop_front();
    ++m_tabLineCounts[slot];
}

void ChatLog::addSystemLine(std::string text) { addSystemLineStyled(std::move(text), false); }

void ChatLog::addHighlightedSystemLine(std::string text) { addSystemLineStyled(std::move(text), true); }

void ChatLog::addSystemLineStyled(std::string text, bool highlight) { add(systemLine(std::move(text), highlight)); }

void ChatLog::addSystemLineToTab(std::string text, std::int32_t tab) {
    ChatMessage line = systemLine(std::move(text), false);
    // Only a real tab other than All and System gets its own copy; an index outside the tabs
    // would otherwise put the line into All twice.
    if (tabSlot(tab) != 0 && tab != static_cast<std::int32_t>(ChatTab::System)) pushToTab(tab, line);
    add(std::move(line));
}

void ChatLog::addGuildLine(std::string name, std::string text) {
    ChatMessage line;
    line.kind = ChatKind::Guild;
    line.name = std::move(name);
    line.text = std::move(text);
    add(std::move(line));
}

void ChatLog::addPartyLine(ChatMessage line) {
    line.kind = ChatKind::Party;
    add(std::move(line));
}

void ChatLog::addServerNotice(std::string text) {
    ChatMessage line;
    line.kind = ChatKind::World;
    line.name = "System";
    line.text = std::move(text);
    line.plain = true;
    add(std::move(line));
}

// An index outside 1 to 6 other than 0 maps to slot 0, so it empties only All's own list, not
// every tab.
void ChatLog::clear(std::int32_t tab) {
    if (tab == static_cast<std::int32_t>(ChatTab::All)) {
        for (auto& lines : m_tabs) lines.clear();
    } else {
        this->tab(tab).clear();
    }
    m_changeCount = nextCount(m_changeCount);
}

void ChatLog::queueWhisper(std::string target, std::string text) {
    m_whisperPartner = target;
    m_pendingWhispers.push_back({std::move(target), std::move(text)});
}

// Each piece is cut to what is left of maxBytes, so once it is spent later pieces add nothing:
// with maxBytes 6, "[DM] To Ann: hi" becomes "[DM] T".
std::string chatLineText(const ChatMessage& line, std::int32_t shownTab, std::size_t maxBytes) {
    std::string text;
    const auto add = [&](std::string_view piece) {
        text.append(piece.substr(0, maxBytes - std::min(maxBytes, text.size())));
    };
    const bool inAll = shownTab == static_cast<std::int32_t>(ChatTab::All);
    // Plain World and Party lines go without a name, while Local, Guild and Whisper lines always
    // show theirs; so a server notice, being a plain World line, shows its bare text with no "[W]
    // " tag.
    const bool named = !line.plain || line.kind == ChatKind::Local || line.kind == ChatKind::Guild ||
                       line.kind == ChatKind::Whisper;
    switch (line.kind) {
        case ChatKind::World: add(line.plain ? "" : "[W] "); break;
        case ChatKind::Local:
        case ChatKind::Guild: break;
        case ChatKind::Whisper:
            add(inAll ? "[DM] " : "");
            add(line.direction == WhisperDirection::Sent ? "To " : "From ");
            break;
        case ChatKind::Party: add(inAll && !line.plain ? "[P] " : ""); break;
        // System and any other kind show only their text, with neither tag nor name.
        default: add(line.text); return text;
    }
    if (named) {
        add(line.name);
        add(": ");
    }
    add(line.text);
    return text;
}

}  // namespace talmire::game
