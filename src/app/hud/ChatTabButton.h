#pragma once

#include <string>

#include "ui/Button.h"

namespace talmire::app {

// The tab button of the chat, merchant, market, journal and guild panels: a button outlined in
// the accent colour while it shows the active tab.
class ChatTabButton : public ui::Button {
public:
    bool selected = false;

    explicit ChatTabButton(std::string label);

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
