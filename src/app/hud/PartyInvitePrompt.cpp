#include "app/hud/PartyInvitePrompt.h"

namespace talmire::app {

PartyInvitePrompt::PartyInvitePrompt() {
    anchor = 1;
    offset = {0, 124, 340, 92};
    visible = false;
}

PartyInvitePrompt::~PartyInvitePrompt() = default;

}  // namespace talmire::app
