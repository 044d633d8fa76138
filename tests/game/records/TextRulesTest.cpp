#include "game/records/TextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace talmire::game {
namespace {

TEST(TextRules, TrimmedStripsOnlyAsciiWhiteSpace) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  Bjørn  ", "Bjørn"},
        {"\tinner  space\r\n", "inner  space"},
        // U+00A0 and U+3000 end in bytes that a signed char would turn negative; they are no
        // white space here and stay whole.
        {"\xc2\xa0name\xc2\xa0", "\xc2\xa0name\xc2\xa0"},
        {" \xe3\x80\x80 ", "\xe3\x80\x80"},
        {"\x85x\xa0", "\x85x\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(trimmed(c.text), c.expected) << c.text;
}

TEST(TextRules, CaseChangesTouchAsciiLettersOnly) {
    EXPECT_EQ(lowerCase("Ünter ÖSTER Mc'Gee"), "Ünter Öster mc'gee");
    EXPECT_EQ(upperCaseAscii("ab1ñz"), "AB1ñZ");
    // Every byte from 0x80 up passes through unchanged, in both directions.
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    EXPECT_EQ(lowerCase(high), high);
    EXPECT_EQ(upperCaseAscii(high), high);
    EXPECT_EQ(lowerCase("@[`{"), "@[`{");
    EXPECT_FALSE(isAsciiAlphanumeric(0xC3));
    EXPECT_TRUE(isAsciiAlphanumeric('z'));
    EXPECT_EQ(capitalizeFirst("summer"), "Summer");
    EXPECT_EQ(capitalizeFirst(""), "");
    EXPECT_EQ(capitalizeFirst("Already"), "Already");
    EXPECT_EQ(capitalizeFirst("\xc3\xbc" "ber"), "\xc3\xbc" "ber") << "a lead byte stays as it is";
}

TEST(TextRules, Utf16LengthCountsSurrogatePairsTwice) {
    struct Case {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"é", 1},             // two bytes
        {"日本", 2},          // three bytes each
        {"\xf0\x9f\x90\x89", 2},  // U+1F409, outside the basic plane
        {"\x80\x80", 0},      // stray continuation bytes count nothing
    };
    for (const Case& c : cases) EXPECT_EQ(utf16Length(c.text), c.length) << c.text;
}

TEST(TextRules, CutKeepsWholeCharactersWithinTheLimit) {
    const std::string dragon = "\xf0\x9f\x90\x89";
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {std::string(600, 'a'), 500, std::string(500, 'a')},
        {"abc", 500, "abc"},
        {"ab" + dragon, 3, "ab"},               // the pair would make 4
        {"ab" + dragon, 4, "ab" + dragon},
        {"é日" + dragon, 2, "é日"},
        {"ab\xe6\x97", 10, "ab"},               // a character cut off by the end is left out
        {"a\xf0\x9f", 10, "a"},
        {"\x80x", 10, "\x80x"},                 // a stray continuation byte counts nothing
        {"\x80", 10, "\x80"},
        {std::string(600, '\xff'), 500, std::string(250, '\xff')},  // invalid leads count 2, as utf16Length does
        {"", 10, ""},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cutToUtf16Units(c.text, c.limit), c.expected) << c.text << " " << c.limit;

    std::string dragons;
    for (int i = 0; i < 300; ++i) dragons += dragon;
    EXPECT_EQ(cutToUtf16Units(dragons, 500).size(), 250u * 4u);

    // Whatever the bytes, the front kept measures within the limit.
    for (const std::string& text : {dragons, std::string(700, '\xff'), std::string(700, '\x80') + "abc",
                                    "\xe6\x97\xe6" + std::string(600, 'a') + "\xff\xf0"})
        EXPECT_LE(utf16Length(cutToUtf16Units(text, 500)), 500u);
}

}  // namespace
}  // namespace talmire::game
