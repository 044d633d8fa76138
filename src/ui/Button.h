#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace talmire::ui {

// A clickable caption. Return, Space and keypad Enter click it while it has the focus.
class Button : public Widget {
public:
    std::string label;
    std::function<void()> clickHandler;

    explicit Button(std::string label);
    void setLabel(std::string newLabel);
    void setOnClick(std::function<void()> handler);

    bool focusable() const override { return true; }
    bool hitTestable() const override { return true; }
    // Reports the activation keys as handled even without a click handler.
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
    void onClick() override;
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
