#pragma once

#include <string>

#include "ui/Widget.h"

namespace talmire::ui {
class Label;
}

namespace talmire::app {

class VitalBar;
struct PartyFrameMember;

// One other party member in the party frames: leader mark, name, and the hp, mp and sp bars, or
// where the member is when not in this zone. Draws nothing itself; a dead member's frame is faint.
class PartyMemberFrame : public ui::Widget {
public:
    explicit PartyMemberFrame(float width);
    ~PartyMemberFrame() override;

    void setMember(const PartyFrameMember& member);

    std::string characterId;
    bool dead = false;
    ui::Label* leaderMark = nullptr;
    ui::Label* nameLabel = nullptr;
    ui::Label* statusLabel = nullptr;
    VitalBar* hpBar = nullptr;
    VitalBar* mpBar = nullptr;
    VitalBar* spBar = nullptr;
};

}  // namespace talmire::app
