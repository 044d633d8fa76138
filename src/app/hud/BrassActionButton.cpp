#include "app/hud/BrassActionButton.h"

#include <utility>

namespace talmire::app {

// Builds the brass button from its label and a pointer to frame art that it does not own.
BrassActionButton::BrassActionButton(std::string label, const HudFrameArt* frameArt)
    : MerchantActionButton(std::move(label)), art(frameArt) {}

}  // namespace talmire::app
