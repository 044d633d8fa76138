/*
 * Builds a brass action button labelled "Sprint" that uses the given frame art.
 */
#include "app/hud/SprintButton.h"

namespace talmire::app {

SprintButton::SprintButton(const HudFrameArt* frameArt) : BrassActionButton("Sprint", frameArt) {}

}  // namespace talmire::app
