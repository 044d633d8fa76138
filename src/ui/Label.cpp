#include "ui/Label.h"

#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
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
    return theme.font->measure(text);
}

void Label::draw(Painter& painter, const Theme& theme) const {
    if (theme.font == nullptr || text.empty()) return;
    const Font& font = *theme.font;
    const std::uint32_t colour = hasColor ? color : theme.textColor;
    const float lineHeight = static_cast<float>(font.lineHeight());
    const float y = rect.y + (rect.h - lineHeight) * 0.5f;
    float x = rect.x;
    if (align == 1) x += (rect.w - font.measure(text).w) * 0.5f;
    painter.drawText(font, x, y, text, colour);
}

}  // namespace talmire::ui
