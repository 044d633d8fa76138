#include "app/hud/TargetFrame.h"

#include <utility>

namespace talmire::app {

TargetFrame::TargetFrame(const core::Clock& clock) : clock(clock) {
    anchor = 1;
    offset = {0, 62, 260, 54};
    visible = false;
}

TargetFrame::~TargetFrame() = default;

void TargetFrame::setOnClearTarget(std::function<void()> handler) { onClearTarget = std::move(handler); }

}  // namespace talmire::app
