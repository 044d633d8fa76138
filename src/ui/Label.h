#pragma once

#include <cstdint>
#include <string>

#include "ui/Widget.h"

namespace talmire::ui {

// One line of text, left-aligned or centred in its rect.
class Label : public Widget {
public:
    std::string text;
    // 1 centres, anything else aligns left.
    int align = 0;
    // Used instead of the theme's text colour when hasColor is set.
    std::uint32_t color = 0;
    bool hasColor = false;

    Label(std::string text, int align);
    void setText(std::string newText);
    void setColor(std::uint32_t rgba);

    // The measured text, or (0, 0) without a theme font.
    Size preferredSize(const Theme& theme) const override;
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
