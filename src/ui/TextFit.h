#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace talmire::ui {

class Font;

// Returns the width of a text; callers build one on Font::measure.
using MeasureText = std::function<float(std::string_view)>;

// How much of a text is ever laid out: a line (a name, a label, a plate) and a wrapped paragraph
// (a chat line, a message in a card). The whole text is kept as it came; what lies past the
// bound is never measured, wrapped or drawn, so a hostile text costs no more than a long one.
inline constexpr std::size_t kMaxLineBytes = 1024;
inline constexpr std::size_t kMaxParagraphBytes = 4096;

// The text cut to at most maxBytes bytes, never inside a character.
std::string_view boundedPrefix(std::string_view text, std::size_t maxBytes);

// Breaks text into lines no wider than maxWidth at blanks (' ' only; callers split paragraphs
// at '\n' first). A word wider than a line is broken between characters. Empty and all-blank
// texts give no lines. Only the first kMaxParagraphBytes are laid out, and no more than
// maxLines lines are made.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure,
                                  std::size_t maxLines = std::numeric_limits<std::size_t>::max());

// The text when it fits, else as much of it as fits followed by "...", or "..." alone. Only what
// the box can show is measured (at most kMaxLineBytes); a longer text never fits whole.
std::string elide(std::string_view text, float maxWidth, const MeasureText& measure);

// The last elided form of one text, so that a widget drawing the same name every frame fits it
// once: it is fitted again only when the text's shown part, the width or the font change.
class FittedText {
public:
    const std::string& fit(std::string_view text, float maxWidth, const Font& font);

private:
    std::string m_source;  // the bounded part of the text the fit was made from
    bool m_cut = false;    // the text went on past it
    float m_width = -1;
    const Font* m_font = nullptr;
    float m_pixelHeight = 0;
    std::string m_shown;
};

}  // namespace talmire::ui
