#include "app/hud/PartyFrames.h"

#include "ui/Label.h"

namespace talmire::app {

PartyFrames::PartyFrames() {
    anchor = 0;
    offset = {8, 104, 200, 30};
    visible = false;
    auto* title = add<ui::Label>("Party", 0);
    title->offset = {6, 6, 188, 22};
}

PartyFrames::~PartyFrames() = default;

void PartyFrames::setPosition(float x, float y) {
    offset.x = x;
    offset.y = y;
}

}  // namespace talmire::app
