#pragma once

#include <string>

#include "ui/Button.h"

namespace talmire::app {

// A button that can be switched off: while not enabled it ignores clicks and keys and its
// face is covered dark. Auto-repeated keys never click it.
class MerchantActionButton : public ui::Button {
public:
    bool enabled = true;

    explicit MerchantActionButton(std::string label);

    bool onKeyDown(const SDL_KeyboardEvent& key) override;
    void onClick() override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
