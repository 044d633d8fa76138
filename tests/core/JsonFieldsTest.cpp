/*
 * Tests the JSON field helpers. parseJson reports any malformed text as "invalid JSON".
 * parseBoundedJson also refuses nesting deeper than kMaxJsonDepth and trees whose counted size
 * passes kMaxJsonTreeBytes. The typed readers accept some values of other types and return a
 * fallback when a member is missing. They report each missing member's name to the observer
 * installed with observeAbsentFields. The reader tests wrap each value as member "f" of an object
 * through member().
 */
#include "core/JsonFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talmire::core {
namespace {

// Builds {"f":<valueText>} with nlohmann's parse, so every value in the reader tables must be
// valid JSON on its own.
json member(const char* valueText) { return json::parse(std::string(R"({"f":)") + valueText + "}"); }

TEST(JsonFields, ParseJsonIsStrict) {
    EXPECT_TRUE(parseJson(R"( {"a": [1, 2]} )").has_value());
    for (const char* bad : {"", "{", "{} x", "[1,]", "{'a':1}", "// c\n{}", "nul"}) {
        const auto parsed = parseJson(bad);
        ASSERT_FALSE(parsed.has_value()) << bad;
        EXPECT_EQ(parsed.error(), "invalid JSON");
    }
}

TEST(JsonFields, BoundedParseRefusesDeepNestingOnly) {
    // n opening brackets then n closing ones: an array n levels deep.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 300 '[' then an escaped quote then 300 '{', all inside one string. A depth check that
    // counted brackets without tracking strings and escapes would refuse it.
    const std::string quotedBrackets = "\"" + std::string(300, '[') + "\\\"" + std::string(300, '{') + "\"";
    // Cases: exactly kMaxJsonDepth levels parse, whether all arrays or with an object as the outer
    // level. One level more, or 70000 unclosed brackets, gives the depth error. A trailing comma
    // is "invalid JSON", yet the depth error wins when deep nesting follows it. A surplus closing
    // bracket after a full-depth array is "invalid JSON".
    struct Case {
        std::string text;
        std::string out;  // "ok" or the error
    } cases[] = {
        {nested(kMaxJsonDepth), "ok"},
        {"{\"a\":" + nested(kMaxJsonDepth - 1) + "}", "ok"},
        {nested(kMaxJsonDepth + 1), "JSON nested too deeply"},
        {std::string(70000, '['), "JSON nested too deeply"},
        {"[" + quotedBrackets + "]", "ok"},  // brackets inside strings, past an escaped quote
        {"[1,]", "invalid JSON"},
        // A fault before the deep part still reads as too deep, as the bracket count says.
        {"[1,]" + nested(kMaxJsonDepth + 1), "JSON nested too deeply"},
        {nested(kMaxJsonDepth) + "]", "invalid JSON"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseBoundedJson(c.text);
        // A successful result converts to true, and error() holds the message otherwise. substr(0,
        // 40) keeps the 70000-byte case's failure message short.
        EXPECT_EQ(parsed ? std::string("ok") : parsed.error(), c.out) << c.text.substr(0, 40);
    }
    // What it builds is what the plain parse builds.
    const std::string text = R"({"a":[1,-2,3.5,"x\u00e9",true,false,null,{}],"b":{"c":[[]],"d":18446744073709551615}})";
    // The tree must equal nlohmann's, down to the unescaped text, negative and fractional numbers,
    // and an integer at the unsigned 64-bit maximum.
    EXPECT_EQ(parseBoundedJson(text).value(), json::parse(text));
}

// counted receives the parser's size count: kJsonElementBytes for each value, plus the bytes of
// each text, member names included.
TEST(JsonFields, BoundedParseCountsTheTreeAndRefusesOnePastItsCap) {
    // `[{},{},...]`: three bytes of text a value, each counted at the fixed cost.
    std::string emptyObjects = "[{}";
    // 1000 empty objects inside one array make 1001 values, none with text of its own.
    for (int i = 1; i < 1000; ++i) emptyObjects += ",{}";
    emptyObjects += "]";
    std::size_t counted = 0;
    ASSERT_TRUE(parseBoundedJson(emptyObjects, &counted).has_value());
    EXPECT_EQ(counted, 1001 * kJsonElementBytes);
    ASSERT_TRUE(parseBoundedJson(R"({"name":"abcd"})", &counted).has_value());
    // Worked example: {"name":"abcd"} counts 3 × kJsonElementBytes, plus 4 bytes for the name
    // "name" and 4 for the text "abcd".
    EXPECT_EQ(counted, 3 * kJsonElementBytes + 4 + 4) << "the object, its member and its text";

    // The cap itself, reached with numbers, which take no allocation of their own, so the tree is
    // one array however many it holds: `[0,0,...,"xx...x"]` counts the array, each number, and the
    // text with its bytes.
    const auto zerosThenText = [](std::size_t zeros, std::optional<std::size_t> textBytes) {
        std::string text = "[";
        // Room for two bytes a zero, plus the text, its quotes, a comma and both brackets.
        text.reserve(2 * zeros + textBytes.value_or(0) + 4);
        for (std::size_t i = 0; i < zeros; ++i) text += i == 0 ? "0" : ",0";
        if (textBytes) text += (zeros == 0 ? "\"" : ",\"") + std::string(*textBytes, 'x') + "\"";
        return text + "]";
    };
    // (fillsTheCap + 1) × kJsonElementBytes, the zeros with their array, is the cap in whole
    // elements.
    const std::size_t fillsTheCap = kMaxJsonTreeBytes / kJsonElementBytes - 1;  // with the array
    // Worked: fillsTheCap − 2 zeros, plus the array and the string, make fillsTheCap values, one
    // element short of the cap. The string's kJsonElementBytes bytes fill exactly that room, and
    // one byte more passes the cap.
    struct Case {
        std::size_t zeros;
        std::optional<std::size_t> textBytes;
        const char* out;  // "ok" or the error
    } cases[] = {
        {fillsTheCap, std::nullopt, "ok"},
        {fillsTheCap + 1, std::nullopt, "JSON too large"},     // one value past the cap
        {fillsTheCap - 2, kJsonElementBytes, "ok"},            // the text's bytes fill the last value's room
        {fillsTheCap - 2, kJsonElementBytes + 1, "JSON too large"},  // one byte of text past it
    };
    for (const auto& c : cases) {
        const auto parsed = parseBoundedJson(zerosThenText(c.zeros, c.textBytes), &counted);
        EXPECT_EQ(parsed ? std::string("ok") : parsed.error(), c.out) << c.zeros << " and " << c.textBytes.value_or(0);
        // On success the count lands exactly on the cap in each case. A refused parse is expected
        // to leave 0 rather than a partial count.
        EXPECT_EQ(counted, parsed ? kMaxJsonTreeBytes : 0u) << c.zeros << " and " << c.textBytes.value_or(0);
    }
}

TEST(JsonFields, FindFieldOnlyOnObjects) {
    const json object = json::parse(R"({"a":1})");
    // findField gives a non-null pointer only for a member present in an object. A missing member,
    // an array or a null value all give nullptr.
    EXPECT_NE(findField(object, "a"), nullptr);
    EXPECT_EQ(findField(object, "b"), nullptr);
    EXPECT_EQ(findField(json::parse("[1]"), "a"), nullptr);
    EXPECT_EQ(findField(json(), "a"), nullptr);
}

TEST(JsonFields, BoolReader) {
    struct Case {
        const char* value;
        // The bool reader also takes any integer (zero is false, anything else true) and the exact
        // strings "1", "true", "0" and "false". Other strings, floats (0.0 included), null, arrays
        // and objects give the wrong-type error.
        std::optional<bool> out;
    } cases[] = {
        {"true", true}, {"false", false}, {"2", true}, {"0", false}, {"-1", true},
        {"18446744073709551615", true}, {"\"1\"", true}, {"\"true\"", true}, {"\"0\"", false},
        {"\"false\"", false}, {"\"True\"", std::nullopt}, {"\"\"", std::nullopt}, {"0.0", std::nullopt},
        {"null", std::nullopt}, {"[]", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        // The fallback never applies here, because "f" is present in every wrapped object. A null
        // member counts as present and fails the type check.
        const auto got = readBoolField(member(c.value), "f", false);
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.value;
            EXPECT_EQ(*got, *c.out) << c.value;
        } else {
            ASSERT_FALSE(got.has_value()) << c.value;
            EXPECT_EQ(got.error(), "field 'f' has the wrong type");
        }
    }
}

TEST(JsonFields, IntReader) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* value;
        // Integers must fit int64. Floats are truncated toward zero (3.9 gives 3, −3.9 gives −3)
        // unless out of range, as 9.3e18 is. Strings must be plain decimal with an optional minus,
        // with no plus, space or other character, and may reach int64's minimum.
        std::optional<std::int64_t> out;
    } cases[] = {
        {"42", 42}, {"-42", -42}, {"3.9", 3}, {"-3.9", -3}, {"9223372036854775807", kMax},
        {"9223372036854775808", std::nullopt}, {"18446744073709551615", std::nullopt},
        {"1e300", std::nullopt}, {"-1e300", std::nullopt}, {"9.3e18", std::nullopt},
        {"\"-9223372036854775808\"", kMin}, {"\"9223372036854775808\"", std::nullopt},
        {"\"12\"", 12}, {"\"12a\"", std::nullopt}, {"\"+1\"", std::nullopt}, {"\" 1\"", std::nullopt},
        {"\"\"", std::nullopt}, {"\"-\"", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = readIntField(member(c.value), "f", -1);
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.value;
            EXPECT_EQ(*got, *c.out) << c.value;
        } else {
            // The streamed message is built only when the assertion fails, which is when got holds
            // a value, so *got prints the wrongly accepted number.
            ASSERT_FALSE(got.has_value()) << c.value << " gave " << *got;
            EXPECT_EQ(got.error(), "field 'f' has the wrong type");
        }
    }
}

TEST(JsonFields, DoubleReader) {
    struct Case {
        const char* value;
        // Any JSON number is accepted, and so is a string that parses whole as a double. Leading
        // space, a plus, trailing characters, an empty string and an overflowing "1e400" are
        // refused, as are booleans and null.
        std::optional<double> out;
    } cases[] = {
        {"1.5", 1.5}, {"-2", -2.0}, {"18446744073709551615", 18446744073709551615.0},
        {"\"1e3\"", 1000.0}, {"\"-0.25\"", -0.25}, {"\" 1\"", std::nullopt}, {"\"+1\"", std::nullopt},
        {"\"1x\"", std::nullopt}, {"\"\"", std::nullopt}, {"\"1e400\"", std::nullopt},
        {"false", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = readDoubleField(member(c.value), "f", 0);
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.value;
            // EXPECT_DOUBLE_EQ allows a few units in the last place, which matters for the
            // unsigned maximum converted to double.
            EXPECT_DOUBLE_EQ(*got, *c.out) << c.value;
        } else {
            EXPECT_FALSE(got.has_value()) << c.value;
        }
    }
}

TEST(JsonFields, StringReader) {
    struct Case {
        const char* value;
        // Texts come back as they are, and integers (up to the unsigned 64-bit maximum) as their
        // decimal digits. A fractional number, a boolean, null and an object are refused.
        std::optional<std::string> out;
    } cases[] = {
        {"\"abc\"", "abc"}, {"42", "42"}, {"-7", "-7"}, {"18446744073709551615", "18446744073709551615"},
        {"4.2", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = readStringField(member(c.value), "f", "");
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.value;
            EXPECT_EQ(*got, *c.out) << c.value;
        } else {
            EXPECT_FALSE(got.has_value()) << c.value;
        }
    }
}

TEST(JsonFields, MissingMemberOrNonObjectGivesFallback) {
    // For an object lacking "f", and for values that are not objects at all, every reader returns
    // its fallback as a success, not an error.
    for (const char* text : {R"({"other":1})", "[1,2]", "\"text\"", "null"}) {
        const json value = json::parse(text);
        EXPECT_EQ(readBoolField(value, "f", true).value(), true) << text;
        EXPECT_EQ(readIntField(value, "f", 9).value(), 9) << text;
        EXPECT_EQ(readDoubleField(value, "f", 2.5).value(), 2.5) << text;
        EXPECT_EQ(readStringField(value, "f", "fb").value(), "fb") << text;
    }
}

// Records the members the readers gave a default for, while it lives.
class DefaultedMembers : public AbsentFieldObserver {
public:
    // Installing returns the observer it replaced. That observer is kept so the destructor can put
    // it back, which lets observers nest like a stack.
    DefaultedMembers() : previous(observeAbsentFields(this)) {}
    ~DefaultedMembers() override { observeAbsentFields(previous); }
    // Only the name is recorded; the object passed in is ignored.
    void absent(const json&, const char* name) override { names.push_back(name); }
    std::vector<std::string> names;
    AbsentFieldObserver* previous;
};

TEST(JsonFields, ObserverHearsOfMembersDefaultedBecauseAbsent) {
    const json value = json::parse(R"({"present": 1, "empty": null})");
    {
        DefaultedMembers seen;
        (void)readIntField(value, "present", 0);
        (void)readIntField(value, "empty", 0);
        (void)readIntField(value, "missing", 0);
        (void)readBoolField(value, "gone", false);
        (void)readStringField(json::array(), "not an object", "");
        (void)findField(value, "looked for only");
        // Only members missing from an object are reported. A present member, one holding null, a
        // reader called on an array, and a findField lookup are not.
        EXPECT_EQ(seen.names, (std::vector<std::string>{"missing", "gone"}));
        {
            DefaultedMembers inner;
            (void)readDoubleField(value, "inner", 0);
            // While it lives, the inner observer receives the absent member.
            EXPECT_EQ(inner.names, std::vector<std::string>{"inner"});
        }
        (void)readStringField(value, "outer again", "");
        // Once inner's destructor has put seen back, the next absent member reaches seen again.
        EXPECT_EQ(seen.names.back(), "outer again") << "the outer observer is back";
    }
    // After seen is destroyed the slot holds null, as it did before the test. This call also
    // leaves it null.
    EXPECT_EQ(observeAbsentFields(nullptr), nullptr) << "none is left behind";
}

}  // namespace
}  // namespace talmire::core
