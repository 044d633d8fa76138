#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::app {

// The frames of the other party members, below the player frame; the player may drag them.
class PartyFrames : public ui::Panel {
public:
    PartyFrames();
    ~PartyFrames() override;

    // Moves the frames to a saved offset from the top-left corner.
    void setPosition(float x, float y);

    // A member frame was clicked (not dragged).
    std::function<void(const std::string& characterId)> onMemberClicked;
    // A drag ended with the frames at this offset.
    std::function<void(const float& x, const float& y)> onMoved;
};

}  // namespace talmire::app
