#include "app/hud/DeathScreen.h"

namespace talmire::app {

// Placed over the whole screen by the scene's refresh.
DeathScreen::DeathScreen() { visible = false; }

DeathScreen::~DeathScreen() = default;

}  // namespace talmire::app
