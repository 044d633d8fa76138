#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "ui/Font.h"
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

TEST(BoundedPrefix, CutsBetweenCharactersAtTheBound) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string prefix;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 4, "abc"},
        {"ab\xC3\xA9", 3, "ab"},                  // the two-byte character is not split
        {"a\xF0\x9F\x98\x80z", 4, "a"},        // nor a four-byte one
        {"a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80"},
        {"\x80\x80\x80\x80\x80", 4, "\x80"},  // stray continuations: at most three are stepped back over
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(boundedPrefix(c.text, c.maxBytes), c.prefix) << c.text;
}

TEST(WrapText, StopsAtTheLinesAskedForAndLaysOutOnlyTheBoundedPart) {
    EXPECT_EQ(wrapText("aa bb cc dd", 20, tenPerCharacter, 2), (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(wrapText("abcdefg", 30, tenPerCharacter, 2), (std::vector<std::string>{"abc", "def"}));
    EXPECT_TRUE(wrapText("aa", 20, tenPerCharacter, 0).empty());

    // A text of megabytes is wrapped as its first kMaxParagraphBytes, measuring nothing past them.
    const std::string huge(4'000'000, 'w');
    std::size_t longest = 0;
    const auto lines = wrapText(huge, 400, [&](std::string_view t) {
        longest = std::max(longest, t.size());
        return tenPerCharacter(t);
    });
    std::size_t laidOut = 0;
    for (const auto& line : lines) laidOut += line.size();
    EXPECT_EQ(laidOut, kMaxParagraphBytes);
    EXPECT_LE(longest, kMaxParagraphBytes);
}

// What elide did before it searched: drop one character at a time from the end until the rest
// and "..." fit.
std::string elideOneByOne(std::string_view text, float maxWidth, const MeasureText& measure) {
    if (measure(text) <= maxWidth) return std::string(text);
    std::string copy(text);
    while (!copy.empty()) {
        if (measure(copy + "...") <= maxWidth) return copy + "...";
        utf8PopBack(copy);
    }
    return "...";
}

TEST(Elide, AgreesWithDroppingOneCharacterAtATimeInTheRealFont) {
    const auto font = testing::openUiFont(18);
    ASSERT_TRUE(font);
    const MeasureText measure = [&](std::string_view t) { return font->measure(t).w; };
    const std::string texts[] = {
        "",
        "Ayla",
        "Grey Wolf of the Northern Pines",
        "AVAVAVAVAVAVAVAVAVAVAVAVAV",  // kerning pairs
        "Ærin Þorvald \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 WWWWiiii....",
        std::string(150, 'i') + std::string(150, 'W'),
        std::string(400, 'm'),
    };
    const float widths[] = {0, 10, 25, 40, 96, 150, 220, 480, 1200};
    for (const std::string& text : texts)
        for (const float width : widths)
            EXPECT_EQ(elide(text, width, measure), elideOneByOne(text, width, measure)) << text << " in " << width;

    // Broken bytes: dropping back to a lead byte skipped cut points; the cut is now the longest
    // that fits at any place where the text's characters split.
    const std::string broken = "\xC3\x28\x80\xBF broken \xE2\x82 bytes";
    for (const float width : widths) {
        const std::string shown = elide(broken, width, measure);
        if (shown == broken) continue;
        ASSERT_TRUE(shown.ends_with("...")) << width;
        const std::string kept = shown.substr(0, shown.size() - 3);
        ASSERT_TRUE(broken.starts_with(kept)) << width;
        if (shown != "...") {
            EXPECT_LE(measure(shown), width);
        }
        std::size_t next = kept.size();
        utf8Next(broken, next);
        EXPECT_GT(measure(broken.substr(0, next) + "..."), width) << width;
    }
}

TEST(Elide, MeasuresOnlyWhatTheBoxCanShow) {
    // Measured bytes, summed over every call: a long text costs what a short one in the same box does.
    const auto measuredFor = [](std::size_t length, float width) {
        std::size_t measured = 0;
        const std::string text(length, 'x');
        const std::string shown = elide(text, width, [&](std::string_view t) {
            measured += t.size();
            return tenPerCharacter(t);
        });
        EXPECT_EQ(shown, std::string(static_cast<std::size_t>(width / 10) - 3, 'x') + "...");
        return measured;
    };
    const std::size_t shortCost = measuredFor(200, 300);
    EXPECT_EQ(measuredFor(16'000'000, 300), shortCost);
    EXPECT_LT(shortCost, 2'000u);

    // Past kMaxLineBytes nothing fits whole, even when it would be drawn narrow.
    const std::string longest(kMaxLineBytes + 1, 'x');
    EXPECT_EQ(elide(longest, 1e9f, tenPerCharacter), longest.substr(0, kMaxLineBytes) + "...");
}

TEST(FittedText, FitsAgainOnlyWhenTheTextWidthOrFontChange) {
    const auto font = testing::openUiFont(18);
    const auto larger = testing::openUiFont(30);
    ASSERT_TRUE(font && larger);
    FittedText fitted;
    const std::string name = "Ayla Windrunner of the Far Shore";
    const std::string& shown = fitted.fit(name, 120, *font);
    EXPECT_EQ(shown, elide(name, 120, [&](std::string_view t) { return font->measure(t).w; }));
    EXPECT_EQ(&fitted.fit(name, 120, *font), &shown);
    EXPECT_EQ(fitted.fit(name, 1000, *font), name);
    EXPECT_EQ(fitted.fit("Bo", 1000, *font), "Bo");
    const std::string inLarger = fitted.fit(name, 120, *larger);
    EXPECT_NE(inLarger, fitted.fit(name, 120, *font));

    // Two long texts alike in their shown part fit alike, whatever follows it.
    const std::string a = std::string(kMaxLineBytes, 'n') + "tail one";
    const std::string b = std::string(kMaxLineBytes, 'n') + "other tail";
    EXPECT_EQ(fitted.fit(a, 200, *font), fitted.fit(b, 200, *font));
}

}  // namespace
}  // namespace talmire::ui
