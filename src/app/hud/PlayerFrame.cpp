#include "app/hud/PlayerFrame.h"

namespace talmire::app {

PlayerFrame::PlayerFrame(const core::Clock& clock) : clock(clock) {
    anchor = 0;
    offset = {8, 8, 230, 88};
    visible = false;
}

PlayerFrame::~PlayerFrame() = default;

}  // namespace talmire::app
