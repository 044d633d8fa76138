/*
 * Draws a text either as one line of at most kMaxLineBytes, or, with wrap set, as lines broken to
 * the rect's width and limited to as many as its height holds. The wrapped lines are cached in
 * mutable members and reused while the text shown, the rect's size and the font stay the same, so
 * the const draw wraps again only after one of them changes.
 */
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::ui {

Label::Label(std::string t, int a) : text(std::move(t)), align(a) {}

void Label::setText(std::string newText) { text = std::move(newText); }

void Label::setColor(std::uint32_t rgba) {
    color = rgba;
    hasColor = true;
}

Size Label::preferredSize(const Theme& theme) const {
    if (theme.font == nullptr) return Size{0, 0};
    return theme.font->measure(boundedPrefix(text, kMaxLineBytes));
}

const std::vector<std::string>& Label::wrappedLines(const Font& font) const {
    const std::string_view shown = boundedPrefix(text, kMaxParagraphBytes);
    // The cache is keyed on the shown text, width, height and font address; the width and height
    // start at -1, so the first call always wraps.
    if (shown == m_wrappedText && rect.w == m_wrappedWidth && rect.h == m_wrappedHeight && &font == m_wrappedFont)
        return m_lines;
    // The floor of 1 keeps a font reporting a zero line height from dividing by zero below.
    const float lineHeight = static_cast<float>(std::max(font.lineHeight(), 1));
    // At least one line is allowed, so a rect shorter than a line still shows its first line; a
    // 50-pixel rect with 16-pixel lines holds 3.
    const auto room = static_cast<std::size_t>(std::max(1.0f, std::floor(rect.h / lineHeight)));
    m_lines = wrapText(shown, rect.w, [&font](std::string_view t) { return font.measure(t).w; }, room);
    m_wrappedText.assign(shown);
    m_wrappedWidth = rect.w;
    m_wrappedHeight = rect.h;
    m_wrappedFont = &font;
    return m_lines;
}

void Label::draw(Painter& painter, const Theme& theme) const {
    if (theme.font == nullptr || text.empty()) return;
    const Font& font = *theme.font;
    const std::uint32_t colour = hasColor ? color : theme.textColor;
    const float lineHeight = static_cast<float>(font.lineHeight());
    if (wrap) {
        const std::vector<std::string>& lines = wrappedLines(font);
        // The lines are centred as a block: 3 lines of 16 in a 60-pixel rect start 6 pixels down,
        // and more lines than fit start above the rect.
        float y = rect.y + (rect.h - lineHeight * static_cast<float>(lines.size())) * 0.5f;
        for (const std::string& line : lines) {
            float x = rect.x;
            // Each line is measured on its own, so every wrapped line is centred separately.
            if (align == 1) x += (rect.w - font.measure(line).w) * 0.5f;
            painter.drawText(font, x, y, line, colour);
            y += lineHeight;
        }
        return;
    }
    const float y = rect.y + (rect.h - lineHeight) * 0.5f;
    const std::string_view shown = boundedPrefix(text, kMaxLineBytes);
    float x = rect.x;
    if (align == 1) x += (rect.w - font.measure(shown).w) * 0.5f;
    painter.drawText(font, x, y, shown, colour);
}

}  // namespace talmire::ui
