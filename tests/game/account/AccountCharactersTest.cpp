/*
 * Tests the readers of the account's character list, the select reply and the creation options,
 * and the texts shown for errors, stats and last-played dates. Each reader returns a value or an
 * error string. The error names the failing part from the outside in, as in characters:
 * characters[0]: missing 'id'. Some fields fall back without an error: a zone that is not an
 * object with a name, a look without its body, and options without labels, which get labels made
 * from their keys.
 */
#include "game/account/AccountCharacters.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// A connect fragment spliced into list and select bodies, since both readers need it.
const char* kConnect = R"("connect": {"socket_url": "ws://host:1", "asset_version": "v7"})";

TEST(AccountCharacters, ReadsTheListWithItsCharacters) {
    // count is read as given, 2, though four characters follow.
    const auto list = readAccountCharacterList(json::parse(std::string(R"({"max": 4, "count": 2, )") + kConnect + R"(,
        "characters": [
          {"id": "c1", "name": "Aria", "zone": {"name": "Harbor"}, "last_played_at": "2026-03-04T10:11:12Z",
           "is_layered": true, "layered_appearance": {"body": "female", "race": "human"}},
          {"id": "c2", "zone": "Harbor", "layered_appearance": {"race": "human"}},
          {"id": "c3", "zone": {"name": 5}},
          {"id": "c4", "zone": {"name": true}}
        ]})"));
    ASSERT_TRUE(list.has_value()) << list.error();
    EXPECT_EQ(list->max, 4);
    EXPECT_EQ(list->count, 2);
    // connect reads into socket_url and then asset_version.
    EXPECT_EQ(list->connect, (ConnectInfo{"ws://host:1", "v7"}));
    ASSERT_EQ(list->characters.size(), 4u);
    const CharacterSummary& first = list->characters[0];
    EXPECT_EQ(first.name, "Aria");
    EXPECT_EQ(first.zone, "Harbor");
    EXPECT_TRUE(first.is_layered);
    ASSERT_TRUE(first.layered_appearance.has_value());
    EXPECT_EQ(first.layered_appearance->body, "female");
    // Only the date part of last_played_at is shown.
    EXPECT_EQ(lastPlayedText(first), "Last played 2026-03-04");
    // A look without its body is dropped quietly; the zone falls back to the empty text.
    EXPECT_FALSE(list->characters[1].layered_appearance.has_value());
    EXPECT_EQ(list->characters[1].zone, "");
    EXPECT_EQ(lastPlayedText(list->characters[1]), "Never played");
    // A numeric zone name is written out as text, while a boolean one gives the empty zone.
    EXPECT_EQ(list->characters[2].zone, "5");
    EXPECT_EQ(list->characters[3].zone, "");
}

TEST(AccountCharacters, ReaderErrors) {
    const std::string connect = kConnect;
    struct Case {
        std::string body;
        std::string error;
    };
    // Each body must fail with exactly this text, prefixes included.
    const Case cases[] = {
        {R"({"characters": []})", "'connect' is missing"},
        {R"({"connect": {"socket_url": "x"}, "characters": []})", "connect: missing 'asset_version'"},
        {R"({"connect": 3, "characters": []})", "connect: connect is not an object"},
        {"{" + connect + "}", "'characters' is missing"},
        {"{" + connect + R"(, "characters": null})", "'characters' is missing"},
        {"{" + connect + R"(, "characters": [{"name": "x"}]})", "characters: characters[0]: missing 'id'"},
        {"{" + connect + R"(, "characters": [{"id": "a", "is_layered": "yes"}]})",
         "characters: characters[0]: field 'is_layered' has the wrong type"},
    };
    for (const Case& c : cases) {
        const auto list = readAccountCharacterList(json::parse(c.body));
        ASSERT_FALSE(list.has_value()) << c.body;
        EXPECT_EQ(list.error(), c.error) << c.body;
    }
}

TEST(AccountCharacters, SelectReply) {
    const auto reply = readSelectReply(json::parse(std::string(R"({"character": {"id": "c1", "name": "Aria",
        "zone": {"name": "Harbor"}}, )") + kConnect + "}"));
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->id, "c1");
    EXPECT_EQ(reply->name, "Aria");
    EXPECT_EQ(reply->zone, "Harbor");
    EXPECT_EQ(reply->connect.asset_version, "v7");

    // Only the missing character carries the "select reply:" prefix; errors from inside character
    // or connect come without it.
    EXPECT_EQ(testsupport::errorOf(readSelectReply(json::parse("{}"))), "select reply: 'character' is missing");
    EXPECT_EQ(readSelectReply(json::parse(R"({"character": {"name": "x"}})")).error(), "character: missing 'id'");
    EXPECT_EQ(readSelectReply(json::parse(R"({"character": {"id": "x"}})")).error(), "'connect' is missing");
}

// Full creation options in which some races, skin tones and hair colors have no label or an empty
// one, so the derived labels can be checked.
const char* kOptions = R"({
  "max": 3, "count": 1,
  "name": {"min_length": 3, "max_length": 12, "pattern": "^[A-Za-z][A-Za-z0-9_ ]*$"},
  "appearance": {
    "body_types": ["male", "female"],
    "races": [{"key": "human"}, {"key": "elf", "label": "Wood elf"}],
    "skin_tones": [{"key": "skin_4", "color": "#aa8866"}, {"key": "skin_pale_olive"}],
    "hair_styles": {"male": ["short", "bald"], "female": ["long"]},
    "hair_colors": [{"key": "dark_brown", "label": "", "color": "#332211"}],
    "defaults": {"body_type": "female", "race": "elf", "hair_style": "long"}
  },
  "starter_layers": [{"slot": "chest", "key": "shirt_m", "key_female": "shirt_f", "tint": "#fff"}],
  "stats": {"keys": ["str", "dex", "sta", "int", "wis", "cha"], "min": 8, "max": 18, "total": 75},
  "skills": {"keys": ["smithing"], "min": 0, "max": 5, "total": 5}
})";

TEST(AccountCharacters, ReadsCreationOptions) {
    const auto options = readCreationOptions(json::parse(kOptions));
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->max, 3);
    EXPECT_EQ(options->min_length, 3);
    EXPECT_EQ(options->max_length, 12);
    EXPECT_EQ(options->body_types, (std::vector<std::string>{"male", "female"}));
    // From the keys: human gives Human, skin_4 gives Tone 4, and dark_brown with an empty label
    // gives Dark brown, so an empty label counts as none.
    EXPECT_EQ(options->races[0].label, "Human");
    EXPECT_EQ(options->races[1].label, "Wood elf");
    EXPECT_EQ(options->skin_tones[0].label, "Tone 4");
    EXPECT_EQ(options->skin_tones[1].label, "Tone pale_olive");
    EXPECT_EQ(options->hair_colors[0].label, "Dark brown");
    EXPECT_EQ(options->hair_styles.at("male"), (std::vector<std::string>{"short", "bald"}));
    EXPECT_EQ(options->default_race, "elf");
    EXPECT_EQ(options->starter_layers[0].key_female, "shirt_f");
    EXPECT_EQ(options->stats.total, 75);
    EXPECT_EQ(options->skills.keys.size(), 1u);

    const auto plain = readCreationOptions(json::parse(R"({"appearance": {"body_types": ["a"], "hair_styles": ["x"]},
        "stats": {}, "skills": {}})"));
    ASSERT_TRUE(plain.has_value()) << plain.error();
    // With no name block the length bounds fall back to 2 and 24 and the pattern to empty.
    // hair_styles given as an array instead of a map by body type ends up empty without an error.
    EXPECT_EQ(plain->min_length, 2);
    EXPECT_EQ(plain->max_length, 24);
    EXPECT_EQ(plain->pattern, "");
    EXPECT_TRUE(plain->hair_styles.empty());
}

TEST(AccountCharacters, CreationOptionErrors) {
    const std::string rules = R"("stats": {}, "skills": {})";
    struct Case {
        std::string body;
        std::string error;
    };
    // An empty body_types list fails like a missing one. In the hair_styles error the index counts
    // within the style list, and the body key is not named.
    const Case cases[] = {
        {R"({"name": 4, )" + rules + "}", "creation options: 'appearance' is missing"},
        {R"({"appearance": {}, )" + rules + "}", "appearance: no body types"},
        {R"({"appearance": {"body_types": []}, )" + rules + "}", "appearance: no body types"},
        {R"({"appearance": {"body_types": ["a"]}, "skills": {}})", "'stats' is missing"},
        {R"({"appearance": {"body_types": ["a"]}, "stats": {"min": "few"}, "skills": {}})",
         "stats: field 'min' has the wrong type"},
        {R"({"appearance": {"body_types": ["a"], "hair_styles": {"a": ["x", 3]}}, )" + rules + "}",
         "appearance: hair_styles: hair_styles[1]: option key is not a string"},
        {R"({"appearance": {"body_types": ["a"], "defaults": {"race": []}}, )" + rules + "}",
         "appearance: defaults: field 'race' has the wrong type"},
        {R"({"appearance": {"body_types": ["a"], "races": [{"label": "L"}]}, )" + rules + "}",
         "appearance: races: races[0]: missing 'key'"},
        {R"({"name": {"pattern": 1.5}, "appearance": {"body_types": ["a"]}, )" + rules + "}",
         "name: field 'pattern' has the wrong type"},
    };
    for (const Case& c : cases) {
        const auto options = readCreationOptions(json::parse(c.body));
        ASSERT_FALSE(options.has_value()) << c.body;
        EXPECT_EQ(options.error(), c.error) << c.body;
    }
}

TEST(AccountCharacters, Texts) {
    // Codes match exactly, letter case included; an empty or unknown code gets the general text.
    EXPECT_EQ(accountErrorText("wrong_password"), "That password is not right. Nothing was deleted.");
    EXPECT_EQ(accountErrorText("network"), "Could not reach the server. Check your connection and try again.");
    EXPECT_EQ(accountErrorText(""), "Something went wrong. Please try again.");
    EXPECT_EQ(accountErrorText("NETWORK"), "Something went wrong. Please try again.");
    EXPECT_EQ(createErrorText("name_taken"), "That name is already taken.");
    EXPECT_EQ(createErrorText("other"), "This value was not accepted.");
    // The six known short keys get full names; any other key only has its first letter raised, so
    // luck gives Luck and STR stays STR.
    EXPECT_EQ(statDisplayName("str"), "Strength");
    EXPECT_EQ(statDisplayName("cha"), "Charisma");
    EXPECT_EQ(statDisplayName("luck"), "Luck");
    EXPECT_EQ(statDisplayName("STR"), "STR");
    CharacterSummary nine;
    // A date too short to be whole gives the same text as no date at all.
    nine.last_played_at = "2026-03-0";
    EXPECT_EQ(lastPlayedText(nine), "Never played");
}

}  // namespace
}  // namespace talmire::game
