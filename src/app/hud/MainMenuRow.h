#pragma once

#include <cstdint>
#include <string>

#include "ui/Button.h"

namespace talmire::app {

// One row of the main menu: an icon, the title and the hotkey's label on the right.
class MainMenuRow : public ui::Button {
public:
    // Texture 0 means no icon; the coordinates are normalised texture coordinates.
    struct Icon {
        std::int32_t texture = 0;
        float left = 0, top = 0, right = 1, bottom = 1;
        bool operator==(const Icon&) const = default;
    };

    std::string keyLabel;
    Icon icon;
    // The row's panel is open.
    bool selected = false;

    MainMenuRow(std::string title, std::string keyLabel);

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
