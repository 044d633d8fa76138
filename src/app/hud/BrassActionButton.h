#pragma once

#include <string>

#include "app/hud/MerchantActionButton.h"

namespace talmire::app {

struct HudFrameArt;

// The brass button with an enabled flag. `art` points into the art its owner keeps; null or
// a missing button picture draws the plain action button.
class BrassActionButton : public MerchantActionButton {
public:
    const HudFrameArt* art = nullptr;

    BrassActionButton(std::string label, const HudFrameArt* art);
};

}  // namespace talmire::app
