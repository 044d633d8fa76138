#pragma once

#include <string>

#include "ui/Button.h"

namespace talmire::app {

struct HudFrameArt;

// A button of the HUD drawn with the brass art. `art` points into the art its owner keeps
// (the scene's or a frame's); null or a missing button picture draws a plain button.
class BrassButton : public ui::Button {
public:
    const HudFrameArt* art = nullptr;

    BrassButton(std::string label, const HudFrameArt* art);
};

}  // namespace talmire::app
