#pragma once

#include <functional>

#include "app/hud/HudFrameArt.h"
#include "ui/Widget.h"

namespace talmire::core {
class Clock;
}

namespace talmire::app {

// The selected target's name and health at the top centre, with "x" to clear the target and
// "Invite" to invite it to the party. Draws nothing itself; only its children take input.
class TargetFrame : public ui::Widget {
public:
    explicit TargetFrame(const core::Clock& clock);
    ~TargetFrame() override;

    void setOnClearTarget(std::function<void()> handler);

    // A copy of the scene's art, written once the pictures are loaded.
    HudFrameArt art;
    std::function<void()> onClearTarget;
    std::function<void()> onInvite;

private:
    [[maybe_unused]] const core::Clock& clock;
};

}  // namespace talmire::app
