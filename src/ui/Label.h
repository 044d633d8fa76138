#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

class Font;

// One line of text, left-aligned or centred in its rect; with `wrap` set, as many lines of it,
// broken to the rect's width, as the rect's height holds, centred vertically as a block.
class Label : public Widget {
public:
    std::string text;
    // 1 centres, anything else aligns left.
    int align = 0;
    bool wrap = false;
    // Used instead of the theme's text colour when hasColor is set.
    std::uint32_t color = 0;
    bool hasColor = false;

    Label(std::string text, int align);
    void setText(std::string newText);
    void setColor(std::uint32_t rgba);

    // The measured text, or (0, 0) without a theme font.
    Size preferredSize(const Theme& theme) const override;
    void draw(Painter& painter, const Theme& theme) const override;

private:
    const std::vector<std::string>& wrappedLines(const Font& font) const;

    // The last wrap, kept while the text, the rect and the font stay.
    mutable std::vector<std::string> m_lines;
    mutable std::string m_wrappedText;
    mutable float m_wrappedWidth = -1;
    mutable float m_wrappedHeight = -1;
    mutable const Font* m_wrappedFont = nullptr;
};

}  // namespace talmire::ui
