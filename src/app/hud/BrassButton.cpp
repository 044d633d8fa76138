/*
 * Keeps the art pointer as given, without taking it over; the label goes to the base button.
 */
#include "app/hud/BrassButton.h"

#include <utility>

namespace talmire::app {

BrassButton::BrassButton(std::string label, const HudFrameArt* frameArt)
    : ui::Button(std::move(label)), art(frameArt) {}

}  // namespace talmire::app
