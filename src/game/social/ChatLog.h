#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

enum class ChatKind : std::int32_t {
    World = 0,
    Local = 1,
    Whisper = 2,
    System = 3,
    Guild = 4,
    Party = 5,
};

enum class WhisperDirection : std::int32_t {
    None = 0,  // not a whisper
    Received = 1,
    Sent = 2,
};

// The tabs of the chat log, in the order the chat panel shows their buttons.
enum class ChatTab : std::int32_t {
    All = 0,
    World = 1,
    Local = 2,
    Whisper = 3,
    System = 4,
    Guild = 5,
    Party = 6,
};

inline constexpr std::int32_t kChatTabCount = 7;
inline constexpr std::size_t kChatTabLineLimit = 100;

// One chat line.
struct ChatMessage {
    ChatKind kind = ChatKind::System;
    // The sender; for a whisper the partner ("?" when an own echo matched no sent whisper);
    // "System" for a server notice; empty for system lines.
    std::string name;
    std::string text;
    WhisperDirection direction = WhisperDirection::None;
    bool ownEcho = false;        // an own whisper echoed without direction under the own name
    bool isError = false;        // the server marked the line as an error
    bool whisperFailed = false;  // the server refused a whisper
    bool highlight = false;      // a system line in the alternate system colour
    bool plain = false;          // shown as its bare text
};

// A whisper handed to the connection whose echo has not arrived yet.
struct PendingWhisper {
    std::string target;
    std::string text;
};

// resultWorldChat, resultSendMessage, resultWhisper and resultGuildChat: one message object or
// an array of them, possibly as JSON text in a string. Messages that are not valid or come on a
// channel the chat does not show are left out.
ReadResult<std::vector<ChatMessage>> readChatPayload(std::string_view resultName, const json& payload,
                                                     std::string_view ownName);
std::optional<ChatMessage> readChatMessage(std::string_view resultName, const json& value, std::string_view ownName);
// resultPartyChat.
ReadResult<std::vector<ChatMessage>> readPartyChat(const json& payload);
// As readChatPayload and readPartyChat, from a payload their caller hands over: each message's
// text is moved out of it, not copied.
ReadResult<std::vector<ChatMessage>> takeChatPayload(std::string_view resultName, json& payload,
                                                     std::string_view ownName);
ReadResult<std::vector<ChatMessage>> takePartyChat(json& payload);
ReadResult<ChatMessage> readPartyChatLine(const json& value);

// The chat history: every line goes to the All tab and to the tab of its kind, each tab keeping
// its last 100 lines. It also remembers the whispers sent and not yet echoed, so that an echo
// shows under the partner's name and a refused whisper is forgotten.
class ChatLog {
public:
    // Tab indexes outside 1 to 6 name the All tab.
    const std::deque<ChatMessage>& tab(std::int32_t index) const;
    std::deque<ChatMessage>& tab(std::int32_t index);

    const std::deque<PendingWhisper>& pendingWhispers() const { return m_pendingWhispers; }
    // The partner of the last whisper added or queued; the target of text typed in the Whisper tab.
    const std::string& whisperPartner() const { return m_whisperPartner; }
    std::int32_t changeCount() const { return m_changeCount; }
    // Lines ever pushed into each tab; they never go down.
    const std::array<std::uint64_t, kChatTabCount>& tabLineCounts() const { return m_tabLineCounts; }

    void add(ChatMessage line);
    void addSystemLine(std::string text);
    void addHighlightedSystemLine(std::string text);
    void addSystemLineStyled(std::string text, bool highlight);
    // A reply to a command typed in `tab`: shown there as well as in System and All.
    void addSystemLineToTab(std::string text, std::int32_t tab);
    void addGuildLine(std::string name, std::string text);
    void addPartyLine(ChatMessage line);
    // A server-wide notice, shown as bare text in the World and All tabs.
    void addServerNotice(std::string text);
    // Tab 0 empties every tab. Pending whispers, the partner and the line counts stay.
    void clear(std::int32_t tab);
    void queueWhisper(std::string target, std::string text);
    // A lost connection drops the whispers in flight: no echo or refusal will come for them.
    void clearPendingWhispers() { m_pendingWhispers.clear(); }

private:
    void pushToTab(std::int32_t index, ChatMessage line);
    void matchWhisperEcho(ChatMessage& line);
    void forgetFailedWhisper(const ChatMessage& line);

    std::array<std::deque<ChatMessage>, kChatTabCount> m_tabs;
    std::deque<PendingWhisper> m_pendingWhispers;
    std::string m_whisperPartner;
    std::int32_t m_changeCount = 0;
    std::array<std::uint64_t, kChatTabCount> m_tabLineCounts{};
};

// The text of a line as drawn in `shownTab`; the "[DM] " and "[P] " tags appear only in All.
// Only its first `maxBytes` are made, so a window that shows no more never copies a long line
// whole (a cut may fall inside a UTF-8 character).
std::string chatLineText(const ChatMessage& line, std::int32_t shownTab,
                         std::size_t maxBytes = std::string::npos);

}  // namespace talmire::game
