/*
 * Tests how parseChatCommand turns a typed line, the tab it was typed in and that tab's whisper
 * partner into a command kind, a target and a message text. A line starting with a slash is read
 * by its command word, in any letter case; any other line goes to the tab's channel. A command
 * that lacks its argument becomes Usage, with the usage line as its text. The other tests cover
 * the cut of long messages, splitFirstWord, the help lines, guild command matching and the whisper
 * payload.
 */
#include "game/ChatCommand.h"

#include <gtest/gtest.h>

#include "game/PayloadText.h"

namespace talmire::game {
namespace {

// Tab numbers as parseChatCommand receives them. Only World, Whisper, Guild and Party change where
// a plain line goes; every other tab, even an unknown 42, sends it to local chat.
constexpr std::int32_t kAll = 0;
constexpr std::int32_t kWorld = 1;
constexpr std::int32_t kLocal = 2;
constexpr std::int32_t kWhisper = 3;
constexpr std::int32_t kSystem = 4;
constexpr std::int32_t kGuild = 5;
constexpr std::int32_t kParty = 6;

using K = ChatCommandKind;
using json = core::json;

TEST(ChatCommand, EveryKindFromTypedLines) {
    struct Case {
        const char* line;
        // partner only counts in the whisper tab, where a plain line is sent to it; with no
        // partner the line becomes the whisper usage.
        std::int32_t tab;
        const char* partner;
        K kind;
        const char* target;
        // The message with its outer blanks cut; for Usage it is the usage line, and for Help,
        // Clear, guild commands, party commands and unrecognised words it stays empty.
        const char* text;
    } cases[] = {
        {"", kAll, "", K::None, "", ""},
        {" \t \r\n", kWorld, "", K::None, "", ""},
        {"  /world   hello there  ", kAll, "", K::World, "", "hello there"},
        {"/WORLD Hi", kAll, "", K::World, "", "Hi"},
        {"hello", kWorld, "", K::World, "", "hello"},
        {"hello", kAll, "", K::Local, "", "hello"},
        {"hello", kLocal, "", K::Local, "", "hello"},
        {"hello", kSystem, "", K::Local, "", "hello"},
        {"hello", 42, "", K::Local, "", "hello"},
        {"/w Bjørn  how are you  ", kAll, "", K::Whisper, "Bjørn", "how are you"},
        {"/Tell ÅSA hi", kAll, "", K::Whisper, "ÅSA", "hi"},
        {"/msg Bo hi", kAll, "", K::Whisper, "Bo", "hi"},
        {"/W Bo hi", kAll, "", K::Whisper, "Bo", "hi"},
        {"/w Bo\thi", kAll, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w Bo", kAll, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w", kAll, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w  ", kAll, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"hi there", kWhisper, "Bo", K::Whisper, "Bo", "hi there"},
        {"hi there", kWhisper, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/help", kAll, "", K::Help, "", ""},
        {"/help me please", kAll, "", K::Help, "", ""},
        {"/CLEAR all", kAll, "", K::Clear, "", ""},
        {"/world", kAll, "", K::Usage, "", "Usage: /world <message>"},
        {"/world   ", kAll, "", K::Usage, "", "Usage: /world <message>"},
        {"/gcreate Knights", kAll, "", K::GuildCommand, "", ""},
        {"/guildpanel", kAll, "", K::GuildCommand, "", ""},
        {"/Guild-Accept", kAll, "", K::GuildCommand, "", ""},
        {"/gmotd Hello", kAll, "", K::GuildCommand, "", ""},
        {"/dance", kAll, "", K::Unrecognised, "", ""},
        {"/", kAll, "", K::Unrecognised, "", ""},
        {"/g hi all", kAll, "", K::GuildChat, "", "hi all"},
        {"/guild hi", kAll, "", K::GuildChat, "", "hi"},
        {"/guild", kAll, "", K::Usage, "", "Usage: /guild <message>"},
        {"/g", kAll, "", K::Usage, "", "Usage: /guild <message>"},
        {"hi", kGuild, "", K::GuildChat, "", "hi"},
        {"/p pull now", kAll, "", K::PartyChat, "", "pull now"},
        {"/party", kAll, "", K::Usage, "", "Usage: /party <message>"},
        {"hi", kParty, "", K::PartyChat, "", "hi"},
        {"/pinvite Bo", kAll, "", K::PartyInvite, "Bo", ""},
        {"/pinvite", kAll, "", K::Usage, "", "Usage: /pinvite <player>"},
        {"/paccept", kAll, "", K::PartyAccept, "", ""},
        {"/pdecline", kAll, "", K::PartyDecline, "", ""},
        {"/pleave", kAll, "", K::PartyLeave, "", ""},
        {"/pkick Bo Cy", kAll, "", K::PartyKick, "Bo", ""},
        {"/pkick", kAll, "", K::Usage, "", "Usage: /pkick <player>"},
        {"/ppanel", kAll, "", K::PartyPanel, "", ""},
        {"/PartyPanel", kAll, "", K::PartyPanel, "", ""},
        // An UTF-8 command word is lower-cased byte-wise and matches nothing.
        {"/wÖrld hi", kAll, "", K::Unrecognised, "", ""},
    };
    for (const Case& c : cases) {
        const ChatCommand command = parseChatCommand(c.line, c.tab, c.partner);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.target, c.target) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
    }
}

TEST(ChatCommand, MessagesAreCutAtFiveHundredUnits) {
    // A single four-byte character, so 300 of them take 1200 bytes.
    const std::string dragon = "\xf0\x9f\x90\x89";
    std::string dragons;
    for (int i = 0; i < 300; ++i) dragons += dragon;
    // Ten letters followed by the first two bytes of a three-byte character, so the line ends
    // inside it.
    std::string cutMidCharacter = std::string(10, 'a') + "\xe6\x97";

    EXPECT_EQ(parseChatCommand(std::string(600, 'a'), kWorld, "").text, std::string(500, 'a'));
    // The cut counts UTF-16 units. 600 letters keep 500, but each four-byte character takes two
    // units, so 250 of them remain; 499 letters and é make 500, so only the ! is lost.
    EXPECT_EQ(parseChatCommand(dragons, kAll, "").text.size(), 250u * 4u);
    EXPECT_EQ(parseChatCommand("/w Bo " + dragons, kAll, "").text.size(), 1000u);
    // A character left incomplete at the end is dropped whole.
    EXPECT_EQ(parseChatCommand("/w Bo " + cutMidCharacter, kAll, "").text, std::string(10, 'a'));
    EXPECT_EQ(makeChatCommand(K::GuildChat, std::string(499, 'x') + "é!").text, std::string(499, 'x') + "é");
    EXPECT_EQ(makeChatCommand(K::Whisper, "hi", "Bo").target, "Bo");

    std::string_view rest = "  ";
    EXPECT_EQ(splitFirstWord(rest), "");
    rest = "one   two three";
    // splitFirstWord returns the first word and moves rest past the blanks after it; with nothing
    // but blanks it returns an empty word.
    EXPECT_EQ(splitFirstWord(rest), "one");
    EXPECT_EQ(rest, "two three");
    rest = "alone";
    EXPECT_EQ(splitFirstWord(rest), "alone");
    EXPECT_EQ(rest, "");
}

TEST(ChatCommand, HelpTextAndWhisperPayload) {
    const std::vector<std::string> expected{
        "Commands:",
        "/w <player> <message> (also /msg, /tell) - whisper a player",
        "/world <message> - send to world chat",
        "/g <message> (also /guild) - send to guild chat",
        "/p <message> (also /party) - send to party chat",
        "Party: /pinvite <player>, /paccept, /pdecline, /pleave, /pkick <player>, /ppanel (also /partypanel)",
        "/clear - clear this tab",
    };
    EXPECT_EQ(chatHelpText(), expected);
    // Both calls give the same address: chatHelpText hands out one stored list rather than a new
    // copy.
    EXPECT_EQ(&chatHelpText(), &chatHelpText());
    // /guild counts as guild chat, not as a guild command.
    EXPECT_FALSE(isGuildCommand("/guild"));
    EXPECT_FALSE(isGuildCommand("/GPANEL"));
    EXPECT_TRUE(isGuildCommand("/guild-decline"));

    const json payload = whisperPayload("Bjørn", "hej \"du\"");
    EXPECT_TRUE(payload.is_object());
    EXPECT_EQ(payload, json::parse(R"({"target": "Bjørn", "message": "hej \"du\""})"));
    // payloadText writes compact JSON with sorted keys, so message comes before target, and with
    // the inner quotes escaped.
    EXPECT_EQ(payloadText(payload), R"({"message":"hej \"du\"","target":"Bjørn"})");
    // A message cut by a broken byte still goes out, with the byte replaced.
    EXPECT_EQ(payloadText(whisperPayload("Bo", "a\xc3")), "{\"message\":\"a\xEF\xBF\xBD\",\"target\":\"Bo\"}");
}

}  // namespace
}  // namespace talmire::game
