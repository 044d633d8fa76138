/*
 * Checks how server chat payloads become ChatMessage values and how ChatLog files them into seven
 * tabs. readChatMessage classifies one JSON object by result name, channel, type, severity and
 * direction, and readChatPayload and readPartyChat accept arrays, single objects or JSON text held
 * in a string. ChatLog keeps the last hundred lines per tab, counts lines and changes, and holds a
 * queue of sent whispers that own echoes, sent echoes and refusals take from. chatLineText then
 * renders a message with a prefix that depends on the tab showing it.
 */
#include "game/social/ChatLog.h"

#include <gtest/gtest.h>

#include "game/records/PayloadText.h"
#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// Tab indexes in the order tabLineCounts and tabSizes report them.
constexpr std::int32_t kAll = 0;
constexpr std::int32_t kWorld = 1;
constexpr std::int32_t kLocal = 2;
constexpr std::int32_t kWhisper = 3;
constexpr std::int32_t kSystem = 4;
constexpr std::int32_t kGuild = 5;
constexpr std::int32_t kParty = 6;

// Only kind, name and text are set; every other field keeps ChatMessage's default.
ChatMessage line(ChatKind kind, std::string name, std::string text) {
    ChatMessage message;
    message.kind = kind;
    message.name = std::move(name);
    message.text = std::move(text);
    return message;
}

// With ownEcho false a sent whisper is matched by target and text instead of being treated as the
// player's own echo.
ChatMessage whisper(std::string name, std::string text, WhisperDirection direction, bool ownEcho = false) {
    ChatMessage message = line(ChatKind::Whisper, std::move(name), std::move(text));
    message.direction = direction;
    message.ownEcho = ownEcho;
    return message;
}

// Reads tabs 0 to kChatTabCount - 1 so one row can compare every tab size at once.
std::vector<std::size_t> tabSizes(const ChatLog& log) {
    std::vector<std::size_t> sizes;
    for (std::int32_t tab = 0; tab < kChatTabCount; ++tab) sizes.push_back(log.tab(tab).size());
    return sizes;
}

// resultWhisper makes a whisper even on the local channel and marks a system-channel line as a
// failed whisper; type error turns a world line into System while severity error keeps World, and
// type system turned a guild line into System. Without a direction, a whisper whose name equals
// the own name exactly is a Sent own echo, while "me" differs in case and counts as received.
TEST(ChatPayload, ClassifiesChannels) {
    struct Case {
        const char* result;
        const char* json;
        ChatKind kind;
        WhisperDirection direction;
        bool isError;
        bool whisperFailed;
        bool ownEcho;
    } cases[] = {
        {"resultWorldChat", R"({"channel": "world", "name": "A", "message": "hi"})", ChatKind::World,
         WhisperDirection::None, false, false, false},
        {"resultWorldChat", R"({"channel": "world", "severity": "error"})", ChatKind::World, WhisperDirection::None,
         true, false, false},
        {"resultWorldChat", R"({"channel": "world", "type": "error"})", ChatKind::System, WhisperDirection::None, true,
         false, false},
        {"resultSendMessage", R"({"channel": "local"})", ChatKind::Local, WhisperDirection::None, false, false, false},
        {"resultSendMessage", R"({"name": "A"})", ChatKind::Local, WhisperDirection::None, false, false, false},
        {"resultWhisper", R"({"channel": "local", "name": "A"})", ChatKind::Whisper, WhisperDirection::Received, false,
         false, false},
        {"resultWhisper", R"({"channel": "system", "message": "No such player"})", ChatKind::System,
         WhisperDirection::None, false, true, false},
        {"resultWorldChat", R"({"channel": "guild", "type": "system"})", ChatKind::System, WhisperDirection::None,
         false, false, false},
        {"resultWhisper", R"({"channel": "whisper", "name": "Me", "direction": "sent"})", ChatKind::Whisper,
         WhisperDirection::Sent, false, false, false},
        {"resultWhisper", R"({"channel": "whisper:Bo", "name": "Bo", "direction": "received"})", ChatKind::Whisper,
         WhisperDirection::Received, false, false, false},
        {"resultWhisper", R"({"channel": "whisper", "name": "Me"})", ChatKind::Whisper, WhisperDirection::Sent, false,
         false, true},
        {"resultWhisper", R"({"channel": "whisper", "name": "me"})", ChatKind::Whisper, WhisperDirection::Received,
         false, false, false},
        {"resultGuildChat", R"({"channel": "guild", "name": "G"})", ChatKind::Guild, WhisperDirection::None, false,
         false, false},
    };
    for (const Case& c : cases) {
        const auto message = readChatMessage(c.result, json::parse(c.json), "Me");
        ASSERT_TRUE(message.has_value()) << c.json;
        EXPECT_EQ(message->kind, c.kind) << c.json;
        EXPECT_EQ(message->direction, c.direction) << c.json;
        EXPECT_EQ(message->isError, c.isError) << c.json;
        EXPECT_EQ(message->whisperFailed, c.whisperFailed) << c.json;
        EXPECT_EQ(message->ownEcho, c.ownEcho) << c.json;
    }
    // Without an own name no echo is recognised.
    EXPECT_FALSE(readChatMessage("resultWhisper", json::parse(R"({"channel": "whisper", "name": ""})"), "")->ownEcho);

    // Channels are compared with case, so "World" and "whisperer" are dropped, as are trade and
    // party here, a non-string name and any payload that is not an object.
    for (const char* dropped : {R"({"channel": "trade"})", R"({"channel": "party"})", R"({"channel": "World"})",
                                R"({"channel": "whisperer"})", R"({"name": 5.5})", "[]", "3"})
        EXPECT_FALSE(readChatMessage("resultWorldChat", json::parse(dropped), "Me").has_value()) << dropped;
}

// Inside an array, entries that are not objects or have a dropped channel are skipped rather than
// failing the whole payload: five entries yield two.
TEST(ChatPayload, ArraysObjectsAndText) {
    const json mixed = json::parse(R"([{"channel": "world", "name": "A", "message": "one"}, {"channel": "trade"},
        {"channel": "party"}, 7, {"channel": "guild", "name": "B", "message": "two"}])");
    const auto lines = readChatPayload("resultWorldChat", mixed, "Me");
    ASSERT_TRUE(lines.has_value()) << lines.error();
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ(lines->at(0).text, "one");
    EXPECT_EQ(lines->at(1).kind, ChatKind::Guild);

    // The same messages as JSON text in a string.
    const json asText = R"([{"channel": "world", "message": "a"}, {"channel": "local", "message": "b"}])";
    // A string payload is parsed as JSON first and then handled like the array or object it holds;
    // an object gives one line, or none when its channel is dropped.
    EXPECT_EQ(readChatPayload("resultWorldChat", asText, "Me")->size(), 2u);
    EXPECT_EQ(readChatPayload("resultWorldChat", json::parse(R"({"channel": "world"})"), "Me")->size(), 1u);
    EXPECT_TRUE(readChatPayload("resultWorldChat", json::parse(R"({"channel": "trade"})"), "Me")->empty());
    // A string that does not parse reports invalid JSON, while a number, or a string whose JSON is
    // itself a string, is refused as neither array nor object.
    EXPECT_EQ(testsupport::errorOf(readChatPayload("resultWorldChat", json("{nope"), "Me")), "invalid JSON");
    EXPECT_EQ(testsupport::errorOf(readChatPayload("resultWorldChat", json(5), "Me")), "chat payload is neither an array nor an object");
    EXPECT_EQ(testsupport::errorOf(readChatPayload("resultWorldChat", json("\"text\""), "Me")),
              "chat payload is neither an array nor an object");

    // Party chat arrives as JSON text; every line becomes ChatKind::Party, and a line with type
    // system is marked plain so it renders without a name.
    const auto party = readPartyChat(json(R"([{"name": "A", "message": "hi"}, {"message": "joined", "type": "system"}])"));
    ASSERT_TRUE(party.has_value()) << party.error();
    ASSERT_EQ(party->size(), 2u);
    EXPECT_EQ(party->at(0).kind, ChatKind::Party);
    EXPECT_FALSE(party->at(0).plain);
    EXPECT_TRUE(party->at(1).plain);
    // Errors from single lines carry the index of the failing line, so the bad entry at index 1
    // reads "party chat[1]: ...", while a payload that is not an array fails as a whole.
    struct Case {
        json payload;
        const char* error;
    } cases[] = {
        {json::parse("{}"), "party chat is not an array"},
        {json::parse(R"([{"name": "A"}, 4])"), "party chat[1]: party chat line is not an object"},
        {json::parse(R"([{"message": ["x"]}])"), "party chat[0]: field 'message' has the wrong type"},
        {json("[oops"), "invalid JSON"},
    };
    for (const Case& c : cases) EXPECT_EQ(testsupport::errorOf(readPartyChat(c.payload)), c.error) << c.payload.dump();
}

TEST(ChatLog, TabsKeepTheirLastHundredLines) {
    ChatLog log;
    // 101 lines push the first one out, so the World tab holds "1" to "100".
    for (int i = 0; i < 101; ++i) log.add(line(ChatKind::World, "A", std::to_string(i)));
    EXPECT_EQ(log.tab(kWorld).size(), 100u);
    EXPECT_EQ(log.tab(kWorld).front().text, "1");
    EXPECT_EQ(log.tab(kWorld).back().text, "100");
    // The local line also reaches All, which drops "1" and now holds "2" up to "local".
    log.add(line(ChatKind::Local, "B", "local"));
    EXPECT_EQ(log.tab(kAll).size(), 100u);
    EXPECT_EQ(log.tab(kAll).front().text, "2");
    EXPECT_EQ(log.tab(kAll).back().text, "local");
    // tabLineCounts counts every line ever added, not the ones still held: 101 world lines plus
    // one local make 102 for All.
    EXPECT_EQ(log.tabLineCounts()[kAll], 102u);
    EXPECT_EQ(log.tabLineCounts()[kWorld], 101u);
    // One change per add here, 102 in all.
    EXPECT_EQ(log.changeCount(), 102);

    // Each kind lands in its own tab and in All; unknown kinds count as System.
    ChatLog kinds;
    kinds.add(line(ChatKind::Local, "a", "x"));
    kinds.add(line(ChatKind::Guild, "a", "x"));
    kinds.add(line(ChatKind::Party, "a", "x"));
    kinds.add(line(ChatKind::System, "", "x"));
    kinds.add(line(static_cast<ChatKind>(42), "", "x"));
    kinds.add(whisper("a", "x", WhisperDirection::Received));
    // Kind 42 lands in System beside the real system line, giving two there; All holds all six and
    // World none.
    EXPECT_EQ(tabSizes(kinds), (std::vector<std::size_t>{6, 0, 1, 1, 2, 1, 1}));
    // Out-of-range tab numbers on either side return the All tab.
    EXPECT_EQ(&kinds.tab(-1), &kinds.tab(kAll));
    EXPECT_EQ(&kinds.tab(7), &kinds.tab(kAll));

    // Clearing one tab leaves its lines in All.
    kinds.clear(kWhisper);
    EXPECT_EQ(tabSizes(kinds), (std::vector<std::size_t>{6, 0, 1, 0, 2, 1, 1}));
    kinds.queueWhisper("Bo", "hey");
    // Clearing All empties every tab but leaves the whisper queue and the partner that
    // queueWhisper set.
    kinds.clear(kAll);
    EXPECT_EQ(tabSizes(kinds), (std::vector<std::size_t>(7, 0)));
    EXPECT_EQ(kinds.pendingWhispers().size(), 1u);
    EXPECT_EQ(kinds.whisperPartner(), "Bo");
    // Clearing does not lower tabLineCounts, which stays at the six lines added.
    EXPECT_EQ(kinds.tabLineCounts()[kAll], 6u);
    // Six adds and two clears make eight changes; queueWhisper adds none.
    EXPECT_EQ(kinds.changeCount(), 8);
}

TEST(ChatLog, LineMakers) {
    struct Case {
        std::int32_t tab;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {kAll, {1, 0, 0, 0, 1, 0, 0}},
        {kSystem, {1, 0, 0, 0, 1, 0, 0}},
        {kWorld, {1, 1, 0, 0, 1, 0, 0}},
        {kGuild, {1, 0, 0, 0, 1, 1, 0}},
        {99, {1, 0, 0, 0, 1, 0, 0}},
        {-3, {1, 0, 0, 0, 1, 0, 0}},
    };
    // Every call writes to All and System; the World and Guild tabs also get the line, while All,
    // System, 99 and -3 add nothing more, and each call counts one change.
    for (const Case& c : cases) {
        ChatLog log;
        log.addSystemLineToTab("Usage: /world <message>", c.tab);
        EXPECT_EQ(tabSizes(log), c.sizes) << c.tab;
        EXPECT_EQ(log.changeCount(), 1);
    }

    ChatLog log;
    // Plain and highlighted system lines both go to All and System and differ only in the
    // highlight flag.
    log.addSystemLine("plain");
    log.addHighlightedSystemLine("bright");
    // A guild line keeps the given name and goes to Guild and All, not System.
    log.addGuildLine("Guild", "Bo has joined the guild.");
    ChatMessage party = line(ChatKind::World, "Cy", "ready");
    // addPartyLine forces the kind to Party, so this World line lands in the Party tab and not in
    // World.
    log.addPartyLine(party);
    // A server notice goes to World under the name System, marked plain so only its text shows.
    log.addServerNotice("War begins");
    EXPECT_EQ(tabSizes(log), (std::vector<std::size_t>{5, 1, 0, 0, 2, 1, 1}));
    EXPECT_FALSE(log.tab(kSystem)[0].highlight);
    EXPECT_TRUE(log.tab(kSystem)[1].highlight);
    EXPECT_EQ(log.tab(kGuild)[0].name, "Guild");
    EXPECT_EQ(log.tab(kParty)[0].kind, ChatKind::Party);
    const ChatMessage& notice = log.tab(kWorld)[0];
    EXPECT_EQ(notice.name, "System");
    EXPECT_TRUE(notice.plain);
    EXPECT_EQ(chatLineText(notice, kWorld), "War begins");
}

TEST(ChatLog, WhisperEchoesFindTheirPartner) {
    ChatLog log;
    log.queueWhisper("Bo", "hello");
    log.queueWhisper("Cy", "hello");
    log.queueWhisper("Bo", "again");
    // Each queued whisper makes its target the partner, so the last one queued, Bo, is the
    // partner.
    EXPECT_EQ(log.whisperPartner(), "Bo");

    // An own echo takes the oldest pending whisper with the same text.
    log.add(whisper("Me", "hello", WhisperDirection::Sent, true));
    // The matched echo is shown under the target's name instead of the player's own, and its
    // pending entry leaves the queue, so Cy's "hello" and Bo's "again" remain.
    EXPECT_EQ(log.tab(kWhisper).back().name, "Bo");
    EXPECT_EQ(chatLineText(log.tab(kWhisper).back(), kWhisper), "To Bo: hello");
    ASSERT_EQ(log.pendingWhispers().size(), 2u);
    EXPECT_EQ(log.pendingWhispers()[0].target, "Cy");

    // An own echo that matches nothing is shown under "?" and keeps the partner.
    log.add(whisper("Me", "never sent", WhisperDirection::Sent, true));
    EXPECT_EQ(log.tab(kWhisper).back().name, "?");
    EXPECT_EQ(log.whisperPartner(), "Bo");
    EXPECT_EQ(log.pendingWhispers().size(), 2u);

    // A sent echo matches the target whatever its letter case, and the exact text.
    log.add(whisper("cY", "HELLO", WhisperDirection::Sent));
    // Text must match exactly, so HELLO finds nothing and the queue stays at two.
    EXPECT_EQ(log.pendingWhispers().size(), 2u);
    // Target cY matches Cy and the text matches; the partner then takes the name as written in the
    // message, cY.
    log.add(whisper("cY", "hello", WhisperDirection::Sent));
    ASSERT_EQ(log.pendingWhispers().size(), 1u);
    EXPECT_EQ(log.pendingWhispers()[0].text, "again");
    EXPECT_EQ(log.whisperPartner(), "cY");

    // A received whisper makes its sender the partner and leaves the queue alone.
    log.add(whisper("Dee", "again", WhisperDirection::Received));
    EXPECT_EQ(log.whisperPartner(), "Dee");
    EXPECT_EQ(log.pendingWhispers().size(), 1u);
}

// A failed-whisper notice drops the pending whisper whose target appears in its text, compared
// after ASCII lower-casing, and falls back to the oldest entry when no target is found.
TEST(ChatLog, RefusedWhispersAreForgotten) {
    ChatMessage refusal = line(ChatKind::System, "", "Player ÅSA is not online.");
    refusal.whisperFailed = true;

    ChatLog log;
    log.queueWhisper("Bo", "one");
    log.queueWhisper("åsa", "two");
    log.queueWhisper("Cy", "three");
    // "ÅSA" lower-cases byte-wise to "Åsa", which does not contain "åsa": no target is named,
    // so the oldest pending whisper goes.
    log.add(refusal);
    ASSERT_EQ(log.pendingWhispers().size(), 2u);
    EXPECT_EQ(log.pendingWhispers()[0].target, "åsa");

    // "CY" lower-cases to "cy" and matches Cy, so that entry goes and åsa stays.
    refusal.text = "Player CY is not online.";
    log.add(refusal);
    ASSERT_EQ(log.pendingWhispers().size(), 1u);
    EXPECT_EQ(log.pendingWhispers()[0].target, "åsa");

    // With nothing pending the refusal is still kept as a System line.
    ChatLog empty;
    empty.add(refusal);
    EXPECT_TRUE(empty.pendingWhispers().empty());
    EXPECT_EQ(empty.tab(kSystem).size(), 1u);
}

// Whisper and party lines get a prefix only in the All tab, and a whisper shown in the Local tab
// has none; world lines keep [W] even in World, Local and Guild lines show no prefix in these
// tabs, and plain or System lines show the bare text with the name ignored.
TEST(ChatLog, LineTexts) {
    ChatMessage world = line(ChatKind::World, "Al", "hi");
    ChatMessage plainWorld = world;
    plainWorld.plain = true;
    ChatMessage party = line(ChatKind::Party, "Cy", "go");
    ChatMessage plainParty = party;
    plainParty.plain = true;
    struct Case {
        ChatMessage message;
        std::int32_t tab;
        const char* text;
    } cases[] = {
        {world, kAll, "[W] Al: hi"},
        {world, kWorld, "[W] Al: hi"},
        {plainWorld, kAll, "hi"},
        {line(ChatKind::Local, "Al", "hi"), kAll, "Al: hi"},
        {line(ChatKind::Guild, "Al", "hi"), kGuild, "Al: hi"},
        {whisper("Bo", "psst", WhisperDirection::Received), kAll, "[DM] From Bo: psst"},
        {whisper("Bo", "psst", WhisperDirection::Received), kWhisper, "From Bo: psst"},
        {whisper("Bo", "psst", WhisperDirection::Sent), kAll, "[DM] To Bo: psst"},
        {whisper("Bo", "psst", WhisperDirection::Sent), kLocal, "To Bo: psst"},
        {party, kAll, "[P] Cy: go"},
        {party, kParty, "Cy: go"},
        {plainParty, kAll, "go"},
        {line(ChatKind::System, "ignored", "Saved."), kAll, "Saved."},
    };
    // Limits longer than the text, such as 9 for "Saved.", give the whole text back.
    for (const Case& c : cases) {
        EXPECT_EQ(chatLineText(c.message, c.tab), c.text) << c.text;
        // A window that shows fewer bytes gets the same text, cut there.
        for (const std::size_t limit : {0, 3, 5, 9})
            EXPECT_EQ(chatLineText(c.message, c.tab, limit), std::string(c.text).substr(0, limit)) << c.text << limit;
    }
}

}  // namespace
}  // namespace talmire::game
