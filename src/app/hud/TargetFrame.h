#pragma once

#include <functional>
#include <optional>

#include "app/NoRepeat.h"
#include "app/hud/HudFrameArt.h"
#include "game/hud/VitalBarTrail.h"
#include "ui/Widget.h"

namespace talmire::core {
class Clock;
}
namespace talmire::game {
struct Character;
}

namespace talmire::app {

class BrassActionButton;
class BrassBar;
class BrassButton;
class FrameName;

// The selected target's name and health at the top centre, with "x" to clear the target and
// "Invite" to invite it to the party. Draws nothing itself; only its children take input.
class TargetFrame : public ui::Widget {
public:
    explicit TargetFrame(const core::Clock& clock);
    ~TargetFrame() override;

    // Null hides the frame and forgets the health trail.
    void setCharacter(const game::Character* character);
    // 0 no invite button, 1 "Invite", 2 "Invited" (disabled).
    void setInviteState(int state);
    void setOnClearTarget(std::function<void()> handler);
    void setOnInvite(std::function<void()> handler);

    // A copy of the scene's art, written once the pictures are loaded.
    HudFrameArt art;
    game::VitalBarTrail hpTrail;
    FrameName* nameLabel = nullptr;
    BrassBar* hpBar = nullptr;
    BrassButton* closeButton = nullptr;
    NoRepeat<BrassActionButton>* inviteButton = nullptr;
    std::optional<int> inviteState;
    std::function<void()> onClearTarget;
    std::function<void()> onInvite;

private:
    const core::Clock& clock;
};

}  // namespace talmire::app
