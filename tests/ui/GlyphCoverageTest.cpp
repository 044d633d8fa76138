#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Files.h"
#include "render/Quad.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/UiAssets.h"
#include "ui/Utf8.h"

namespace talmire::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(TALMIRE_SOURCE_DIR);

struct Literal {
    std::string text;  // UTF-8, escapes decoded
    int line = 0;
};

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Decodes one escape after the backslash at `at`, leaving `at` past it.
void decodeEscape(std::string_view s, std::size_t& at, std::string& out) {
    const char kind = s[++at];
    ++at;
    const auto hex = [&](std::size_t digits) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < digits && at < s.size() && std::isxdigit(static_cast<unsigned char>(s[at])); ++i) {
            const char d = s[at++];
            value = value * 16 + static_cast<std::uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        return value;
    };
    switch (kind) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'u': appendUtf8(out, hex(4)); break;
        case 'U': appendUtf8(out, hex(8)); break;
        case 'x': out += static_cast<char>(hex(2)); break;
        default:
            if (kind >= '0' && kind <= '7') {
                std::uint32_t value = static_cast<std::uint32_t>(kind - '0');
                for (int i = 0; i < 2 && at < s.size() && s[at] >= '0' && s[at] <= '7'; ++i)
                    value = value * 8 + static_cast<std::uint32_t>(s[at++] - '0');
                out += static_cast<char>(value);
            } else {
                out += kind;  // \" \' \\ \? and the like
            }
    }
}

// The string literals of a C++ source, outside comments, character literals and #include lines.
std::vector<Literal> stringLiterals(std::string_view s) {
    std::vector<Literal> found;
    int line = 1;
    bool lineStart = true;
    for (std::size_t at = 0; at < s.size();) {
        const char c = s[at];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++at;
            continue;
        }
        if (lineStart && c == '#' && s.substr(at, 8) == "#include") {
            at = s.find('\n', at);
            if (at == std::string_view::npos) break;
            continue;
        }
        if (c != ' ' && c != '\t') lineStart = false;
        if (s.substr(at, 2) == "//") {
            at = s.find('\n', at);
            if (at == std::string_view::npos) break;
            continue;
        }
        if (s.substr(at, 2) == "/*") {
            const std::size_t end = s.find("*/", at + 2);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
            for (std::size_t i = at; i < stop; ++i) line += s[i] == '\n';
            at = stop;
            continue;
        }
        if (c == '\'') {
            // A digit separator (1'000) when the word before it starts with a digit.
            std::size_t word = at;
            while (word > 0 && isWordChar(s[word - 1])) --word;
            if (word < at && std::isdigit(static_cast<unsigned char>(s[word])) != 0) {
                ++at;
                continue;
            }
            for (++at; at < s.size() && s[at] != '\''; ++at)
                if (s[at] == '\\') ++at;
            ++at;
            continue;
        }
        if (c != '"') {
            ++at;
            continue;
        }
        Literal literal{{}, line};
        if (at > 0 && s[at - 1] == 'R') {
            // R"delimiter( ... )delimiter"
            const std::size_t open = s.find('(', at);
            const std::string close = ")" + std::string(s.substr(at + 1, open - at - 1)) + "\"";
            const std::size_t end = s.find(close, open);
            literal.text = std::string(s.substr(open + 1, end - open - 1));
            for (char ch : literal.text) line += ch == '\n';
            at = end + close.size();
        } else {
            for (++at; at < s.size() && s[at] != '"';) {
                if (s[at] == '\\') {
                    decodeEscape(s, at, literal.text);
                } else {
                    literal.text += s[at++];
                }
            }
            ++at;
        }
        found.push_back(std::move(literal));
    }
    return found;
}

// Blanks have no outline, so they rasterise to nothing while still advancing.
bool isBlank(std::uint32_t c) { return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000; }

// What of a text the font cannot draw: each missing character as U+XXXX, or a character whose
// glyph did not reach the atlas. Laying the text out rasterises every glyph it needs.
std::vector<std::string> missingGlyphs(const Font& font, std::string_view text) {
    std::vector<render::Quad> quads;
    font.layout(text, 0, 0, 0xffffffff, quads);
    std::vector<std::string> missing;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t c = utf8Next(text, pos);
        if (c < 0x20 || c == 0x7F) continue;  // line breaks and tabs are split off before drawing
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        if (!font.covers(c)) {
            missing.push_back(name);
        } else if (!isBlank(c) && font.glyph(c).w == 0) {
            missing.push_back(std::string(name) + " (not rasterised)");
        }
    }
    return missing;
}

class GlyphCoverage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        auto loaded = UiAssets::load(*window.renderer, kSource / "assets_ui");
        ASSERT_TRUE(loaded) << loaded.error();
        assets = std::move(*loaded);
    }

    talmire::testing::TestWindow window;
    std::unique_ptr<UiAssets> assets;
};

// Every text literal of the client's sources (what the screens, panels, HUD and world overlay
// show, and more: log lines and wire names are looked at too) draws with real glyphs from the
// UI font or its fallback.
TEST_F(GlyphCoverage, EveryTextLiteralOfTheSourcesDraws) {
    const Font& font = assets->font();
    std::size_t literals = 0;
    std::vector<std::string> failures;
    for (const char* folder : {"src/app", "src/game", "src/ui"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            const auto source = core::readFileBytes(path);
            ASSERT_TRUE(source) << path;
            for (const Literal& literal : stringLiterals(*source)) {
                ++literals;
                for (const std::string& missing : missingGlyphs(font, literal.text))
                    failures.push_back(fs::relative(path, kSource).string() + ":" + std::to_string(literal.line) +
                                       " \"" + literal.text + "\": " + missing);
            }
        }
    }
    EXPECT_GT(literals, 2000u) << "the sources' literals were not found";
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// Names and chat come in any script: lines in Greek and Cyrillic, and the marks the quest texts
// use, mixed with Latin, draw with real glyphs, and the fallback's capitals stand as tall as the
// UI face's.
TEST_F(GlyphCoverage, GreekCyrillicAndMarksDraw) {
    const Font& font = assets->font();
    const char* lines[] = {
        "\u0391\u03b8\u03b7\u03bd\u03ac: \u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1, "
        "\u03c4\u03b1\u03be\u03b9\u03b4\u03b9\u03ce\u03c4\u03b7!",
        "\u0410\u043d\u043d\u0430: \u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 "
        "\u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a",
        "\u2022 Wolf pelts (3/3) \u221a \u2014 \u00d72",
    };
    for (const char* line : lines) EXPECT_TRUE(missingGlyphs(font, line).empty()) << line;

    // Greek capital eta and Cyrillic capital en next to the Latin H.
    const int latin = font.glyph('H').h;
    EXPECT_NEAR(font.glyph(0x0397).h, latin, 1);
    EXPECT_NEAR(font.glyph(0x041D).h, latin, 1);

    // The UI face alone lacks these: the fallback is what draws them.
    auto barlow = Font::open(kSource / "assets_ui/fonts/Barlow-Regular.ttf", 18);
    ASSERT_TRUE(barlow) << barlow.error();
    EXPECT_FALSE((*barlow)->covers(0x221A));
    EXPECT_FALSE((*barlow)->covers(0x0416));
}

}  // namespace
}  // namespace talmire::ui
