#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/Panel.h"

namespace talmire::app {

class PartyMemberFrame;
struct PartyFrameMember;

// The frames of the other party members (at most four), below the player frame. A press that
// moves 4 pixels or more drags them anywhere on the screen; a press without a drag clicks the
// member under the pointer.
class PartyFrames : public ui::Panel {
public:
    static constexpr float kDragThreshold = 4;

    PartyFrames();
    ~PartyFrames() override;

    // Every update, with the party's other members; hidden without any.
    void setMembers(const std::vector<PartyFrameMember>& members);
    // Moves the frames to a saved offset from the top-left corner.
    void setPosition(float x, float y);
    // Keeps the frames inside a screen of that size.
    void keepOnScreen(float screenW, float screenH);

    void onPointerDown(float x, float y, int clicks) override;
    void onPointerMove(float x, float y) override;
    void onPointerUp(float x, float y) override;
    void onPointerCancel(float x, float y) override;

    std::array<PartyMemberFrame*, 4> memberFrames{};
    // A member frame was clicked (not dragged).
    std::function<void(const std::string& characterId)> onMemberClicked;
    // A drag ended with the frames at this offset.
    std::function<void(const float& x, const float& y)> onMoved;

private:
    void endDrag();

    bool pressed = false;
    bool dragging = false;
    float pressX = 0, pressY = 0;
    float grabX = 0, grabY = 0;
};

}  // namespace talmire::app
