/*
 * Checks how parseChatCommand turns a typed line, the open tab and the current whisper partner
 * into a ChatCommand with a kind, a target and a message text. Each table row runs one line
 * through the parser and compares all three fields, so a change to command words, tab defaults or
 * usage texts shows up as a single failing row. Further tests cover the 500-unit message cut,
 * splitFirstWord, the fixed help text, which words count as guild commands, and the JSON object
 * built for a whisper.
 */
#include "game/social/ChatCommand.h"

#include <gtest/gtest.h>

#include "game/records/PayloadText.h"

namespace talmire::game {
namespace {

// Tab numbers as the parser receives them; the rows show World, Guild and Party tabs sending plain
// text to their own channel, the Whisper tab to the partner, and All, Local, System or an unknown
// number such as 42 to Local.
constexpr std::int32_t kAllTab = 0;
constexpr std::int32_t kWorldTab = 1;
constexpr std::int32_t kLocalTab = 2;
constexpr std::int32_t kWhisperTab = 3;
constexpr std::int32_t kSystemTab = 4;
constexpr std::int32_t kGuildTab = 5;
constexpr std::int32_t kPartyTab = 6;

using K = ChatCommandKind;
using json = core::json;

// Command words are matched after ASCII lower-casing, so /WORLD and /Tell work, but only spaces
// split words: in "/w Bo\thi" the tab stays inside the target word, no message is left and the
// usage line comes back. Words after a /pkick target are dropped, and /help or /clear ignore what
// follows them.
TEST(ChatCommand, EveryKindFromTypedLines) {
    struct Case {
        const char* line;
        std::int32_t tab;
        const char* partner;
        K kind;
        const char* target;
        const char* text;
    } cases[] = {
        {"", kAllTab, "", K::None, "", ""},
        {" \t \r\n", kWorldTab, "", K::None, "", ""},
        {"  /world   hello there  ", kAllTab, "", K::World, "", "hello there"},
        {"/WORLD Hi", kAllTab, "", K::World, "", "Hi"},
        {"hello", kWorldTab, "", K::World, "", "hello"},
        {"hello", kAllTab, "", K::Local, "", "hello"},
        {"hello", kLocalTab, "", K::Local, "", "hello"},
        {"hello", kSystemTab, "", K::Local, "", "hello"},
        {"hello", 42, "", K::Local, "", "hello"},
        {"/w Bjørn  how are you  ", kAllTab, "", K::Whisper, "Bjørn", "how are you"},
        {"/Tell ÅSA hi", kAllTab, "", K::Whisper, "ÅSA", "hi"},
        {"/msg Bo hi", kAllTab, "", K::Whisper, "Bo", "hi"},
        {"/W Bo hi", kAllTab, "", K::Whisper, "Bo", "hi"},
        {"/w Bo\thi", kAllTab, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w Bo", kAllTab, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w", kAllTab, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/w  ", kAllTab, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"hi there", kWhisperTab, "Bo", K::Whisper, "Bo", "hi there"},
        {"hi there", kWhisperTab, "", K::Usage, "", "Usage: /w <player> <message>"},
        {"/help", kAllTab, "", K::Help, "", ""},
        {"/help me please", kAllTab, "", K::Help, "", ""},
        {"/CLEAR all", kAllTab, "", K::Clear, "", ""},
        {"/world", kAllTab, "", K::Usage, "", "Usage: /world <message>"},
        {"/world   ", kAllTab, "", K::Usage, "", "Usage: /world <message>"},
        {"/gcreate Knights", kAllTab, "", K::GuildCommand, "", ""},
        {"/guildpanel", kAllTab, "", K::GuildCommand, "", ""},
        {"/Guild-Accept", kAllTab, "", K::GuildCommand, "", ""},
        {"/gmotd Hello", kAllTab, "", K::GuildCommand, "", ""},
        {"/dance", kAllTab, "", K::Unrecognised, "", ""},
        {"/", kAllTab, "", K::Unrecognised, "", ""},
        {"/g hi all", kAllTab, "", K::GuildChat, "", "hi all"},
        {"/guild hi", kAllTab, "", K::GuildChat, "", "hi"},
        {"/guild", kAllTab, "", K::Usage, "", "Usage: /guild <message>"},
        {"/g", kAllTab, "", K::Usage, "", "Usage: /guild <message>"},
        {"hi", kGuildTab, "", K::GuildChat, "", "hi"},
        {"/p pull now", kAllTab, "", K::PartyChat, "", "pull now"},
        {"/party", kAllTab, "", K::Usage, "", "Usage: /party <message>"},
        {"hi", kPartyTab, "", K::PartyChat, "", "hi"},
        {"/pinvite Bo", kAllTab, "", K::PartyInvite, "Bo", ""},
        {"/pinvite", kAllTab, "", K::Usage, "", "Usage: /pinvite <player>"},
        {"/paccept", kAllTab, "", K::PartyAccept, "", ""},
        {"/pdecline", kAllTab, "", K::PartyDecline, "", ""},
        {"/pleave", kAllTab, "", K::PartyLeave, "", ""},
        {"/pkick Bo Cy", kAllTab, "", K::PartyKick, "Bo", ""},
        {"/pkick", kAllTab, "", K::Usage, "", "Usage: /pkick <player>"},
        {"/ppanel", kAllTab, "", K::PartyPanel, "", ""},
        {"/PartyPanel", kAllTab, "", K::PartyPanel, "", ""},
        // An UTF-8 command word is lower-cased byte-wise and matches nothing.
        {"/wÖrld hi", kAllTab, "", K::Unrecognised, "", ""},
    };
    for (const Case& c : cases) {
        const ChatCommand command = parseChatCommand(c.line, c.tab, c.partner);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.target, c.target) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
    }
}

// Limits count UTF-16 units, not bytes.
TEST(ChatCommand, MessagesAreCutAtFiveHundredUnits) {
    const std::string dragon = "\xf0\x9f\x90\x89";
    std::string dragons;
    for (int i = 0; i < 300; ++i) dragons += dragon;
    std::string cutMidCharacter = std::string(10, 'a') + "\xe6\x97";

    // 600 ASCII letters keep 500, while each four-byte dragon counts 2 units, so 300 of them keep
    // 250, which is 1000 bytes.
    EXPECT_EQ(parseChatCommand(std::string(600, 'a'), kWorldTab, "").text, std::string(500, 'a'));
    EXPECT_EQ(parseChatCommand(dragons, kAllTab, "").text.size(), 250u * 4u);
    // The same cut applies to a whisper's text once the target word is taken off.
    EXPECT_EQ(parseChatCommand("/w Bo " + dragons, kAllTab, "").text.size(), 1000u);
    // The last two bytes start a three-byte character that never ends, so only the ten letters
    // survive.
    EXPECT_EQ(parseChatCommand("/w Bo " + cutMidCharacter, kAllTab, "").text, std::string(10, 'a'));
    // 499 letters plus é make 500 units and the final ! would be the 501st, so makeChatCommand
    // cuts it as the parser does.
    EXPECT_EQ(makeChatCommand(K::GuildChat, std::string(499, 'x') + "é!").text, std::string(499, 'x') + "é");
    EXPECT_EQ(makeChatCommand(K::Whisper, "hi", "Bo").target, "Bo");

    // splitFirstWord returns the word before the first space and moves rest past the spaces that
    // follow; a rest of only spaces gives an empty word, and a single word leaves rest empty.
    std::string_view rest = "  ";
    EXPECT_EQ(splitFirstWord(rest), "");
    rest = "one   two three";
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
    // Equal addresses show chatHelpText hands back a reference to one stored list rather than a
    // fresh one per call.
    EXPECT_EQ(&chatHelpText(), &chatHelpText());
    // /guild is guild chat, not a guild command, and /GPANEL is refused too, while /guild-decline
    // counts.
    EXPECT_FALSE(isGuildCommand("/guild"));
    EXPECT_FALSE(isGuildCommand("/GPANEL"));
    EXPECT_TRUE(isGuildCommand("/guild-decline"));

    const json payload = whisperPayload("Bjørn", "hej \"du\"");
    EXPECT_TRUE(payload.is_object());
    EXPECT_EQ(payload, json::parse(R"({"target": "Bjørn", "message": "hej \"du\""})"));
    // payloadText writes keys in sorted order with no spaces, so message comes before target; the
    // parsed comparison above ignores key order.
    EXPECT_EQ(payloadText(payload), R"({"message":"hej \"du\"","target":"Bjørn"})");
    // A message cut by a broken byte still goes out, with the byte replaced.
    EXPECT_EQ(payloadText(whisperPayload("Bo", "a\xc3")), "{\"message\":\"a\xEF\xBF\xBD\",\"target\":\"Bo\"}");
}

}  // namespace
}  // namespace talmire::game
