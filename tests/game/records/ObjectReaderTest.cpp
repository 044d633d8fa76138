/*
 * Tests ObjectReader, which reads typed members of a JSON value under a context name, together
 * with the helpers built on it. A reader records only its first error in read order, and finish
 * turns a read value or that error into a ReadResult. optionalArray and readArray run an element
 * reader such as readName over each element and prefix element errors with key and index.
 * readPayloadJson, PayloadJson and readOptionalMessage accept an object or its JSON text. The take
 * readers move long texts out of a payload handed over. Two global observers hear of defaulted
 * members and of first errors; each is set with a call that returns the previous observer.
 */
#include "game/records/ObjectReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/account/KeyedLists.h"
#include "game/social/ChatLog.h"
#include "game/social/Guild.h"
#include "game/social/QuestDialogue.h"
#include "game/world/Character.h"
#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// The reader's first error, or "(no error)" when it recorded none.
std::string readerError(const ObjectReader& reader) { return reader.hasError() ? reader.error() : "(no error)"; }

// A key and label used as a KeyedLists option; keyOf picks the key.
struct Pair {
    std::string key;
    std::string label;
};

// Element reader for the array tests: with the context "entry", its errors read "missing 'name'"
// or "entry is not an object".
ReadResult<std::string> readName(const json& value) {
    ObjectReader reader(value, "entry");
    std::string name = reader.requireString("name");
    return reader.finish(std::move(name));
}

// Null members behave as absent: optional reads give their defaults without an error and find
// gives nullptr, while requireString reports "missing", not a wrong type.
TEST(ObjectReader, NullMembersReadAsMissing) {
    const json value = json::parse(R"({"b": null, "i": null, "n": null, "s": null, "list": null})");
    ObjectReader reader(value, "thing");
    EXPECT_FALSE(reader.optionalBool("b"));
    EXPECT_EQ(reader.optionalInt("i", 9), 9);
    EXPECT_EQ(reader.optionalNumber("n", 2.5), 2.5);
    EXPECT_EQ(reader.optionalString("s"), "");
    EXPECT_TRUE(reader.optionalArray("list", readName).empty());
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(reader.find("b"), nullptr);
    EXPECT_EQ(reader.requireString("s"), "");
    ASSERT_TRUE(reader.hasError());
    EXPECT_EQ(reader.error(), "missing 's'");
}

TEST(ObjectReader, FindsMembersOfSmallAndLargeObjects) {
    // Small objects are scanned and large ones looked up: both find the same members, keys that
    // differ only in length or in their last byte included.
    for (int extra : {0, 12}) {
        // "characteR_id" differs from "character_id" only in the case of one byte, and "x" and
        // "xy" only in length, so a lookup must compare whole keys.
        json value = json::parse(R"({"x": 1, "xy": 2, "character_id": "c-7", "characteR_id": 3, "gone": null})");
        // Twelve extra members make the second round a larger object than the five-member first
        // one, so both sizes the comment above names are covered.
        for (int i = 0; i < extra; ++i) value["k" + std::to_string(i)] = i;
        const ObjectReader reader(value, "thing");
        ASSERT_NE(reader.find("x"), nullptr) << extra;
        EXPECT_EQ(*reader.find("x"), 1) << extra;
        EXPECT_EQ(*reader.find("xy"), 2) << extra;
        EXPECT_EQ(*reader.find("character_id"), "c-7") << extra;
        EXPECT_EQ(*reader.find("characteR_id"), 3) << extra;
        // The absent keys include a member present as null, a prefix of a real key and a real key
        // with one byte added.
        for (const char* absent : {"gone", "y", "", "character_i", "character_idx"})
            EXPECT_EQ(reader.find(absent), nullptr) << extra << " " << absent;
    }
}

TEST(ObjectReader, NestedAndLaterLargeObjectsFindOnlyTheirOwnMembers) {
    // Readers of large objects take over the lookup tables of finished ones: a nested reader must
    // leave its parent's table alone, and a later reader must not find an earlier object's members.
    const auto large = [](const char* prefix, int first) {
        json object = json::object();
        for (int i = 0; i < 12; ++i) object[prefix + std::to_string(i)] = first + i;
        return object;
    };
    // A missing member becomes the string "(absent)", so one EXPECT_EQ covers found and missing
    // cases.
    const auto at = [](const ObjectReader& reader, const char* key) {
        const json* found = reader.find(key);
        return found == nullptr ? json("(absent)") : *found;
    };
    json outer = large("m", 0);
    // The inner object reuses the outer names with values 100..111, so a lookup in the wrong table
    // shows as a wrong value instead of passing.
    outer["inner"] = large("m", 100);  // the same names, other values
    outer["inner"]["only_inner"] = 1;
    {
        const ObjectReader reader(outer, "outer");
        EXPECT_EQ(at(reader, "m0"), 0);
        {
            const ObjectReader nested(outer["inner"], "inner");
            EXPECT_EQ(at(nested, "m0"), 100);
            EXPECT_EQ(at(nested, "only_inner"), 1);
        }
        // Once the nested reader is gone, the outer reader must still give its own m11 = 11 and
        // not find the inner-only member.
        EXPECT_EQ(at(reader, "m11"), 11);
        EXPECT_EQ(at(reader, "only_inner"), "(absent)");
    }
    // Three rounds make each new reader start after earlier ones finished; n3 holds 7 + 3 = 10,
    // while the outer object's names must stay absent.
    for (int round = 0; round < 3; ++round) {
        const json later = large("n", 7);
        const ObjectReader reader(later, "later");
        EXPECT_EQ(at(reader, "n3"), 10) << round;
        EXPECT_EQ(at(reader, "m3"), "(absent)") << round;
        EXPECT_EQ(at(reader, "inner"), "(absent)") << round;
    }
}

TEST(ObjectReader, ManyNamesOfOneLengthAndSharedEndsTakeProbesLinearInTheMembers) {
    // Every name is "head" + six digits + "tail": one length, the same first and last four bytes.
    // Indexing them and finding each takes a few probes a member, not a chain as long as the object.
    constexpr int kMembers = 50'000;
    const auto nameOf = [](int i) {
        std::string digits = std::to_string(i);
        // i = 42 gives "head000042tail"; all 50,000 names are 14 bytes long.
        return "head" + std::string(6 - digits.size(), '0') + digits + "tail";
    };
    json value = json::object();
    for (int i = 0; i < kMembers; ++i) value[nameOf(i)] = i;
    const ObjectReader reader(value, "crowd");
    // Every seventh member is looked up: 0, 7, ..., 49994, which is 7143 lookups.
    for (int i = 0; i < kMembers; i += 7) {
        const json* found = reader.find(nameOf(i).c_str());
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(reader.find("head999999tail"), nullptr);
    // kMembers / 7 = 7142 and the 2 added cover the 7143 hits plus the absent name, 7144 in all.
    const std::size_t lookups = kMembers / 7 + 2;
    // The bound is 4 × (50,000 + 7144) = 228,576 probes for indexing and all lookups together.
    EXPECT_LE(reader.probes(), 4 * (kMembers + lookups));
}

TEST(ObjectReader, ValueThatIsNotAnObjectGivesItsContext) {
    // An array, a string, null and a number all fail on the first read with the reader's context
    // name.
    for (const char* text : {"[]", "\"x\"", "null", "3"}) {
        const json value = json::parse(text);
        ObjectReader reader(value, "zone item");
        (void)reader.requireString("id");
        EXPECT_EQ(readerError(reader), "zone item is not an object") << text;
    }
}

TEST(ObjectReader, FirstErrorInReadOrderWins) {
    const json value = json::parse(R"({"b": "yes", "a": true, "Name": "x"})");
    ObjectReader reader(value, "thing");
    // "a" holds true, so reading it as an int records the wrong-type error first; the bad bool
    // read of "yes" that follows does not replace it.
    EXPECT_EQ(reader.optionalInt("a", 4), 4);
    EXPECT_FALSE(reader.optionalBool("b"));
    EXPECT_EQ(reader.optionalString("name"), "");  // keys are compared exactly
    EXPECT_EQ(readerError(reader), "field 'a' has the wrong type");
}

TEST(ObjectReader, TypedReads) {
    // Each row lists what the int, number, string and bool reads of the member give; an empty
    // expectation means a wrong-type error and the default.
    struct Case {
        const char* member;
        std::optional<std::int64_t> integer;
        std::optional<double> number;
        std::optional<std::string> text;
        std::optional<bool> flag;
    } cases[] = {
        {"42", 42, 42.0, "42", true},
        {"42.9", 42, 42.9, std::nullopt, std::nullopt},
        {"-42.9", -42, -42.9, std::nullopt, std::nullopt},
        {"\"42\"", 42, 42.0, "42", std::nullopt},
        {"\"-42\"", -42, -42.0, "-42", std::nullopt},
        {"\"+42\"", std::nullopt, std::nullopt, "+42", std::nullopt},
        {"\" 42\"", std::nullopt, std::nullopt, " 42", std::nullopt},
        {"\"42a\"", std::nullopt, std::nullopt, "42a", std::nullopt},
        {"\"4.2\"", std::nullopt, 4.2, "4.2", std::nullopt},
        {"\"\"", std::nullopt, std::nullopt, "", std::nullopt},
        {"\"-\"", std::nullopt, std::nullopt, "-", std::nullopt},
        {"true", std::nullopt, std::nullopt, std::nullopt, true},
        {"false", std::nullopt, std::nullopt, std::nullopt, false},
        {"\"9223372036854775807\"", INT64_MAX, 9223372036854775807.0, "9223372036854775807", std::nullopt},
        {"\"9223372036854775808\"", std::nullopt, 9223372036854775808.0, "9223372036854775808", std::nullopt},
        {"\"-9223372036854775808\"", INT64_MIN, -9223372036854775808.0, "-9223372036854775808", std::nullopt},
        {"1e300", std::nullopt, 1e300, std::nullopt, std::nullopt},
        {"2", 2, 2.0, "2", true},
        {"\"true\"", std::nullopt, std::nullopt, "true", true},
        {"\"1\"", 1, 1.0, "1", true},
        {"\"TRUE\"", std::nullopt, std::nullopt, "TRUE", std::nullopt},
        {"\"yes\"", std::nullopt, std::nullopt, "yes", std::nullopt},
        {"1.0", 1, 1.0, std::nullopt, std::nullopt},
        {"\"1.5\"", std::nullopt, 1.5, "1.5", std::nullopt},
        {"\"1e2\"", std::nullopt, 100.0, "1e2", std::nullopt},
        {"\"1.5x\"", std::nullopt, std::nullopt, "1.5x", std::nullopt},
        {"\" 1.5\"", std::nullopt, std::nullopt, " 1.5", std::nullopt},
        {"-7", -7, -7.0, "-7", true},
        {"[]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each member text becomes the value of "k" in an object, so every read kind sees the same
        // value.
        const json value = json::parse((std::string(R"({"k": )") + c.member + "}").c_str());
        {
            ObjectReader reader(value, "r");
            const auto got = reader.optionalInt("k", 5);
            EXPECT_EQ(reader.hasError(), !c.integer) << c.member;
            EXPECT_EQ(got, c.integer.value_or(5)) << c.member;
        }
        {
            ObjectReader reader(value, "r");
            const auto got = reader.optionalNumber("k", 0.5);
            EXPECT_EQ(reader.hasError(), !c.number) << c.member;
            EXPECT_EQ(got, c.number.value_or(0.5)) << c.member;
        }
        {
            ObjectReader reader(value, "r");
            const auto got = reader.optionalString("k");
            EXPECT_EQ(reader.hasError(), !c.text) << c.member;
            EXPECT_EQ(got, c.text.value_or("")) << c.member;
            if (!c.text) {
                EXPECT_EQ(readerError(reader), "field 'k' has the wrong type");
            }
        }
        {
            ObjectReader reader(value, "r");
            const auto got = reader.optionalBool("k");
            EXPECT_EQ(reader.hasError(), !c.flag) << c.member;
            EXPECT_EQ(got, c.flag.value_or(false)) << c.member;
        }
    }
}

TEST(ObjectReader, RequiredTextKeepsTheTypeErrorFirst) {
    struct Case { const char* json; std::optional<std::string> text; std::string error; } cases[] = {
        {R"({"id": 0})", "0", ""},
        {R"({"id": ""})", std::nullopt, "missing 'id'"},
        {R"({"id": true})", std::nullopt, "field 'id' has the wrong type"},
        {R"({})", std::nullopt, "missing 'id'"},
        {R"([1])", std::nullopt, "x is not an object"},
    };
    for (const auto& c : cases) {
        const json value = json::parse(c.json);
        ObjectReader reader(value, "x");
        const auto text = reader.requireString("id");
        if (c.text) {
            EXPECT_FALSE(reader.hasError()) << c.json;
            EXPECT_EQ(text, *c.text);
        } else {
            EXPECT_EQ(readerError(reader), c.error) << c.json;
        }
    }
}

TEST(ObjectReader, NestedErrorsCarryTheirKeys) {
    // The third layer has an empty name, so optionalArray returns an empty list although two
    // layers read fine, and the error carries the key and index.
    const json value = json::parse(R"({"layers": [{"name": "a"}, {"name": "b"}, {"name": ""}], "other": {}})");
    ObjectReader reader(value, "outer");
    EXPECT_TRUE(reader.optionalArray("layers", readName).empty());
    EXPECT_EQ(readerError(reader), "layers: layers[2]: missing 'name'");

    const json notArrayValue = json::parse(R"({"layers": {}})");
    ObjectReader notArray(notArrayValue, "outer");
    EXPECT_TRUE(notArray.optionalArray("layers", readName).empty());
    EXPECT_EQ(readerError(notArray), "layers: layers is not an array");

    const json okValue = json::parse(R"({"layers": [{"name": "a"}, {"name": 7}]})");
    ObjectReader ok(okValue, "outer");
    // The number 7 reads as the name "7", the same way requireString turns a number into text.
    EXPECT_EQ(ok.optionalArray("layers", readName), (std::vector<std::string>{"a", "7"}));
    EXPECT_FALSE(ok.hasError());

    const json empty = json::object();
    ObjectReader noted(empty, "outer");
    // noteError prefixes a failed result's error with its key; the second call is ignored because
    // the first error is already set.
    noted.noteError(ReadResult<int>(std::unexpected("inner is not an object")), "inner");
    noted.noteError(ReadResult<int>(std::unexpected("later")), "x");
    EXPECT_EQ(readerError(noted), "inner: inner is not an object");
}

TEST(ReadArray, FirstBadElementEndsTheRead) {
    struct Case { const char* json; std::string error; std::size_t count; } cases[] = {
        {R"([{"name": "a"}, {"name": "b"}, 3, {"name": ""}])", "zones[2]: entry is not an object", 0},
        {R"([])", "", 0},
        {R"([{"name": "a"}, {"name": "b"}])", "", 2},
        {R"({})", "zones is not an array", 0},
        {R"("[]")", "zones is not an array", 0},
        {R"(null)", "zones is not an array", 0},
        {R"(4)", "zones is not an array", 0},
    };
    for (const auto& c : cases) {
        const auto result = readArray(json::parse(c.json), "zones", readName);
        if (c.error.empty()) {
            ASSERT_TRUE(result.has_value()) << c.json;
            EXPECT_EQ(result->size(), c.count);
        } else {
            ASSERT_FALSE(result.has_value()) << c.json;
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST(ReadPayloadJson, UndoesOneLevelOfText) {
    // A string payload is parsed exactly once: "\"inner\"" becomes the string inner, not something
    // parsed further. Arrays and null pass through unchanged.
    EXPECT_EQ(*readPayloadJson(json("{\"a\": 1}")), json::parse(R"({"a": 1})"));
    EXPECT_EQ(*readPayloadJson(json("\"inner\"")), json("inner"));
    EXPECT_EQ(*readPayloadJson(json::parse("[1, 2]")), json::parse("[1, 2]"));
    EXPECT_TRUE(readPayloadJson(json())->is_null());
    EXPECT_EQ(testsupport::errorOf(readPayloadJson(json("{nope"))), "invalid JSON");
    EXPECT_EQ(testsupport::errorOf(readPayloadJson(json(""))), "invalid JSON");
    // A null payload passes readPayloadJson but fails as an object in readName.
    EXPECT_EQ(testsupport::errorOf(readName(*readPayloadJson(json()))), "entry is not an object");
}

TEST(PayloadJson, ReadsAValueWhereItLiesAndParsesText) {
    const json value = json::parse(R"({"message": "hello"})");
    // A non-string value is used where it lies, as the address check shows; a string is parsed
    // into a held value.
    const PayloadJson borrowed(value);
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(&*borrowed, &value) << "a value payload is not copied";

    const json text(value.dump());
    const PayloadJson parsed(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, value);
    EXPECT_EQ(parsed->at("message"), "hello");

    const json broken("{nope");
    const PayloadJson failed(broken);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "invalid JSON");
}

TEST(ReadOptionalMessage, OnlyNonEmptyTexts) {
    // The payload may be an object or its JSON text; the number 12 becomes "12", while empty,
    // bool, null, missing, non-object and unparsable payloads give nothing.
    struct Case { json payload; std::optional<std::string> message; } cases[] = {
        {json::parse(R"({"message": "hello"})"), "hello"},
        {json(R"({"message": "hello"})"), "hello"},
        {json::parse(R"({"message": ""})"), std::nullopt},
        {json::parse(R"({"message": true})"), std::nullopt},
        {json::parse(R"({"message": null})"), std::nullopt},
        {json::parse(R"({})"), std::nullopt},
        {json::parse(R"(["message"])"), std::nullopt},
        {json("not json"), std::nullopt},
        {json::parse(R"({"message": 12})"), "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(readOptionalMessage(c.payload), c.message) << c.payload.dump();
}

TEST(ObjectReader, OnlyAReaderOfAValueHandedOverTakesItsTexts) {
    const std::string text(1000, 'x');
    json value{{"long", text}, {"number", 12}, {"flag", true}};
    // A reader built on a value copies the text, leaving the payload intact.
    ObjectReader reading(value, "thing");
    EXPECT_EQ(reading.takeString("long"), text);
    EXPECT_EQ(value["long"], text) << "a reader of a value it was not handed copies";

    // takingFrom marks the reader as owning the value, so takeString moves the text out and leaves
    // an empty string behind.
    ObjectReader taking = ObjectReader::takingFrom(value, "thing");
    EXPECT_EQ(taking.takeString("long"), text);
    EXPECT_EQ(value["long"], "") << "taken, not copied";
    // A number is returned as "12" but stays 12 in the payload, so only string members are moved.
    EXPECT_EQ(taking.takeString("number"), "12");
    EXPECT_EQ(value["number"], 12);
    EXPECT_EQ(taking.takeString("missing"), "");
    EXPECT_FALSE(taking.hasError());
    // A bool member is a wrong type for takeString, which gives "" and records the error.
    EXPECT_EQ(taking.takeString("flag"), "");
    EXPECT_EQ(readerError(taking), "field 'flag' has the wrong type");
}

// Each record that keeps a long text has a reader for a payload its caller keeps, which copies
// the text, and one for a payload handed over, which moves it out; both read the same record.
TEST(ObjectReader, TakingRecordReadersMoveTheirLongTextOutOfThePayload) {
    const std::string text(1000, 'x');
    const auto chatLine = [&] { return json{{"channel", "world"}, {"name", "Bo"}, {"message", text}}; };
    struct Case {
        const char* what;
        json payload;
        const char* member;  // a JSON pointer to the long text
        std::function<std::string(const json&)> read;
        std::function<std::string(json&)> take;
    } cases[] = {
        {"character name", json{{"id", "c-1"}, {"name", text}}, "/name",
         [](const json& p) { return readCharacter(p).value().name; },
         [](json& p) { return takeCharacter(p).value().name; }},
        {"message of the day", json{{"guild_id", "g-1"}, {"name", "N"}, {"motd", text}}, "/motd",
         [](const json& p) { return readGuildInfo(p).value().motd; },
         [](json& p) { return takeGuildInfo(p).value().motd; }},
        {"chat line", chatLine(), "/message",
         [](const json& p) { return readChatPayload("resultWorldChat", p, "Me").value().at(0).text; },
         [](json& p) { return takeChatPayload("resultWorldChat", p, "Me").value().at(0).text; }},
        {"chat lines", json::array({chatLine(), chatLine()}), "/1/message",
         [](const json& p) { return readChatPayload("resultWorldChat", p, "Me").value().at(1).text; },
         [](json& p) { return takeChatPayload("resultWorldChat", p, "Me").value().at(1).text; }},
        {"party chat line", json::array({json{{"name", "Bo"}, {"message", text}}}), "/0/message",
         [](const json& p) { return readPartyChat(p).value().at(0).text; },
         [](json& p) { return takePartyChat(p).value().at(0).text; }},
        {"quest dialogue", json{{"npc_id", "n-1"}, {"status", "offer"}, {"quest_id", "q-1"}, {"dialogue", text}},
         "/dialogue", [](const json& p) { return readQuestDialogue(p).value().dialogue; },
         [](json& p) { return takeQuestDialogue(p).value().dialogue; }},
        {"notice", json{{"message", text}}, "/message", [](const json& p) { return readOptionalMessage(p).value(); },
         [](json& p) { return takeOptionalMessage(p).value(); }},
    };
    for (Case& c : cases) {
        const json::json_pointer at(c.member);
        // The read must come first: the take that follows empties the text the read checks.
        EXPECT_EQ(c.read(c.payload), text) << c.what;
        EXPECT_EQ(c.payload.at(at), text) << c.what << ": read, the payload stays whole";
        EXPECT_EQ(c.take(c.payload), text) << c.what;
        EXPECT_EQ(c.payload.at(at), "") << c.what << ": taken, not copied";
    }
}

TEST(KeyedLists, FindAndStep) {
    const std::vector<Pair> options{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    const auto keyOf = [](const Pair& p) -> const std::string& { return p.key; };
    // Keys are compared exactly, so "B" finds nothing and gives -1.
    EXPECT_EQ(indexOfOption(options, "b", keyOf), 1);
    EXPECT_EQ(indexOfOption(options, "B", keyOf), -1);
    struct Case { std::string current; int step; std::string after; } cases[] = {
        {"c", 1, "a"}, {"a", -1, "c"}, {"zz", 1, "b"}, {"a", 7, "b"}, {"b", -5, "c"}, {"zz", -1, "c"},
    };
    for (const auto& c : cases) {
        std::string current = c.current;
        stepOption(options, current, c.step, keyOf);
        EXPECT_EQ(current, c.after) << c.current << " " << c.step;
    }
    std::string current = "kept";
    // An empty list leaves the current key as it was.
    stepOption(std::vector<Pair>{}, current, 1, keyOf);
    EXPECT_EQ(current, "kept");

    // An empty string is an ordinary entry: it is found at index 1 when listed and gives -1
    // otherwise.
    EXPECT_EQ(indexOfString({"x", "", "y"}, ""), 1);
    EXPECT_EQ(indexOfString({"x", "y"}, ""), -1);
    std::string text = "y";
    stepString({"x", "y"}, text, 1);
    EXPECT_EQ(text, "x");
}

TEST(KeyedLists, Labels) {
    const std::vector<AppearanceOption> options{{"elf", "Elven", ""}, {"skin_2", "", ""}};
    EXPECT_EQ(optionLabel(options, "elf"), "Elven");
    EXPECT_EQ(optionLabel(options, "skin_2"), "");  // the option's own label, even when empty
    // Unlisted keys get a derived label: "skin_N" becomes "Tone N", other underscores become
    // spaces, and a leading lowercase letter is capitalised; "9_lives" and "_x" have no letter to
    // capitalise.
    struct Case { const char* key; const char* label; } cases[] = {
        {"skin_3", "Tone 3"}, {"skin_", "Tone "}, {"skin", "Skin"}, {"dark_brown", "Dark brown"},
        {"_x", " x"}, {"", ""}, {"9_lives", "9 lives"}, {"Élan", "Élan"},
    };
    for (const auto& c : cases) EXPECT_EQ(optionLabel(options, c.key), c.label) << c.key;
    std::string current = "skin_2";
    // Stepping from the last option "skin_2" wraps to the first, "elf".
    stepOption(options, current, 1, [](const AppearanceOption& o) -> const std::string& { return o.key; });
    EXPECT_EQ(current, "elf");
}

TEST(SaturateInt32, ClampsToTheRange) {
    EXPECT_EQ(saturateInt32(5), 5);
    EXPECT_EQ(saturateInt32(INT64_MAX), INT32_MAX);
    EXPECT_EQ(saturateInt32(INT64_MIN), INT32_MIN);
    // 2147483648 is one past INT32_MAX, so it clamps rather than wrapping negative.
    EXPECT_EQ(saturateInt32(2147483648LL), INT32_MAX);
}

// The reads that give a default for a missing member tell the observer; a look for a member that
// may be there (find, presentInt) and a member present as null do not.
TEST(ObjectReader, TellsTheObserverOfDefaultedMembers) {
    struct Seen : core::AbsentFieldObserver {
        void absent(const json&, const char* name) override { names.push_back(name); }
        std::vector<std::string> names;
    } seen;
    // The previous observer is kept and restored below so that later tests see the global state
    // unchanged.
    core::AbsentFieldObserver* before = core::observeAbsentFields(&seen);
    const json value = json::parse(R"({"here": 1, "none": null})");
    ObjectReader reader(value, "record");
    (void)reader.optionalInt("here", 0);
    (void)reader.optionalString("none");
    (void)reader.optionalBool("flag");
    (void)reader.optionalNumber("number", 0);
    (void)reader.optionalString("text");
    (void)reader.optionalArray("list", readName);
    (void)reader.find("probe");
    (void)reader.presentInt("maybe");
    core::observeAbsentFields(before);
    (void)reader.optionalInt("unobserved", 0);
    // "here" is present and "none" is null; find and presentInt are only looks, so just the four
    // defaulted reads are told.
    EXPECT_EQ(seen.names, (std::vector<std::string>{"flag", "number", "text", "list"}));
}

// A failing reader tells the observer its first error once; a reader that reads, or one that fails
// with no observer set, tells nothing.
TEST(ObjectReader, TellsTheObserverOfItsFirstError) {
    struct Seen : ReadFailureObserver {
        void failed(const std::string& error) override { errors.push_back(error); }
        std::vector<std::string> errors;
    } seen;
    ReadFailureObserver* before = observeReadFailures(&seen);
    const json value = json::parse(R"({"name": "x", "count": "many"})");
    // A read that succeeds reports nothing.
    ObjectReader fine(value, "record");
    (void)fine.requireString("name");
    ObjectReader failing(value, "record");
    (void)failing.requireString("id");
    (void)failing.optionalInt("count", 0);
    const json list = json::array();
    // Making a reader of a non-object is enough for the error to be reported without any read.
    ObjectReader notAnObject(list, "list");
    observeReadFailures(before);
    // With the previous observer back, this failure reaches seen no more.
    ObjectReader unobserved(list, "unobserved");
    // Both failures are already reported while their readers are still in scope.
    EXPECT_EQ(seen.errors, (std::vector<std::string>{"missing 'id'", "list is not an object"}));
}

}  // namespace
}  // namespace talmire::game
