/*
 * Sizes a tooltip box from its lines and places it beside a point, then draws it as a filled,
 * bordered panel with the first line in the accent colour. show measures each line's bounded
 * prefix with the theme font. Without a root or font it assumes 8 pixels a character and 18 a
 * line. It then sets an offset anchored top-left within the root's rect.
 */
#include "ui/Tooltip.h"

#include <algorithm>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"
#include "ui/Utf8.h"

namespace talmire::ui {
namespace {

constexpr float kTooltipPadding = 8;
constexpr float kGap = 16;
constexpr float kLineHeightWithoutFont = 18;
constexpr float kCharWidthWithoutFont = 8;

// Right of (or below) p when the box fits before the limit, else left of (or above) it.
float place(float p, float size, float limit) {
    // With a limit of 1280 and a 200-wide box, p = 100 gives 116; p = 1200 would end at 1416, so
    // it gives 984, and the result is never below 0.
    if (p + kGap + size > limit) return std::max(0.0f, p - kGap - size);
    return p + kGap;
}

}  // namespace

void Tooltip::show(std::vector<std::string> newLines, float x, float y) {
    lines = std::move(newLines);
    const Font* font = root != nullptr ? root->theme.font : nullptr;
    const float lineHeight = font != nullptr ? static_cast<float>(font->lineHeight()) : kLineHeightWithoutFont;
    float widest = 0;
    for (const std::string& line : lines) {
        const float width = font != nullptr ? font->measure(boundedPrefix(line, kMaxLineBytes)).w
                                            : kCharWidthWithoutFont * static_cast<float>(utf8Length(boundedPrefix(line, kMaxLineBytes)));
        widest = std::max(widest, width);
    }
    const float w = widest + 2 * kTooltipPadding;
    const float h = static_cast<float>(lines.size()) * lineHeight + 2 * kTooltipPadding;
    const Rect screen = root != nullptr ? root->rootWidget.rect : Rect{};
    // Anchor 0 lays the offset out from the parent's top-left corner, so the computed position is
    // used as is.
    anchor = 0;
    offset = Rect{place(x, w, screen.w), place(y, h, screen.h), w, h};
    visible = true;
}

void Tooltip::draw(Painter& painter, const Theme& theme) const {
    painter.fillRect(rect, theme.panelColor);
    painter.strokeRect(rect, theme.panelBorderColor, 1);
    // Without a font only the empty panel is drawn; the lines stay unshown.
    if (theme.font == nullptr) return;
    const float lineHeight = static_cast<float>(theme.font->lineHeight());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        painter.drawText(*theme.font, rect.x + kTooltipPadding, rect.y + kTooltipPadding + static_cast<float>(i) * lineHeight,
                         lines[i], i == 0 ? theme.accentColor : theme.textColor);
    }
}

}  // namespace talmire::ui
