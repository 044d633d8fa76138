#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/TextFit.h"
#include "ui/Utf8.h"

namespace talmire::ui {
namespace {

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> characters;
    } cases[] = {
        {"a", {'a'}},
        {"\xC3\xA9", {0xe9}},
        {"\xE2\x82\xAC", {0x20ac}},
        {"\xF0\x9F\x98\x80", {0x1f600}},
        {"\xC3", {0xfffd}},                      // cut off at the end
        {"\xC3\x28", {0xfffd, 0x28}},            // the breaking byte starts the next character
        {"\xE2\x82", {0xfffd}},                  // consumed continuation bytes stay consumed
        {"\xE2\x82z", {0xfffd, 'z'}},
        {"\x80\xBF", {0xfffd, 0xfffd}},          // stray continuation bytes, one each
        {"\xF8\xFF", {0xfffd, 0xfffd}},
        {"\xC0\xAF", {0x2f}},                    // overlong forms are not checked
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> decoded;
        for (std::size_t pos = 0; pos < c.text.size();) decoded.push_back(utf8Next(c.text, pos));
        EXPECT_EQ(decoded, c.characters) << c.text;
        EXPECT_EQ(utf8Length(c.text), c.characters.size()) << c.text;
    }
}

TEST(Utf8, PopBackRemovesTheLastCharacter) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {"a\xC3\xA9", "a"}, {"ab", "a"}, {"\xF0\x9F\x98\x80", ""}, {"\x80\x80\x80", ""}, {"", ""}, {"x\xC3", "x"},
    };
    for (auto c : cases) {
        utf8PopBack(c.before);
        EXPECT_EQ(c.before, c.after);
    }
}

// Every character is 10 units wide, a blank too.
float tenPerCharacter(std::string_view text) { return static_cast<float>(utf8Length(text) * 10); }

TEST(WrapText, BreaksAtBlanksAndInsideOverlongWords) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aa bb", 50, {"aa bb"}},
        {"aa bb", 40, {"aa", "bb"}},
        {"  aa   bb  ", 50, {"aa bb"}},  // repeated blanks collapse
        {"", 50, {}},
        {"    ", 50, {}},
        {"abcdefg", 30, {"abc", "def", "g"}},
        {"xy abcdefg z", 30, {"xy", "abc", "def", "g z"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // never splits a character
        {"abc", 5, {"a", "b", "c"}},  // a character wider than the line still gets a line
    };
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width, tenPerCharacter), c.lines) << c.text;

    // Every piece of a broken word but the last fits.
    const auto lines = wrapText(std::string(95, 'w'), 42, tenPerCharacter);
    ASSERT_EQ(lines.size(), 24u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_LE(tenPerCharacter(lines[i]), 42);
}

TEST(Elide, ShortensWithThreeFullStops) {
    struct Case {
        std::string text;
        float width;
        std::string result;
    } cases[] = {
        {"hello", 50, "hello"},
        {"hello world", 80, "hello..."},
        {"hello", 20, "..."},    // "..." does not fit, nothing else does either
        {"hello", 40, "h..."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 40, "\xC3\xA9..."},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(elide(c.text, c.width, tenPerCharacter), c.result) << c.text;
}

}  // namespace
}  // namespace talmire::ui
