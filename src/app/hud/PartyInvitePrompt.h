#pragma once

#include <functional>

#include "ui/Panel.h"

namespace talmire::app {

// The box at the top centre while another player's party invite waits for an answer.
class PartyInvitePrompt : public ui::Panel {
public:
    PartyInvitePrompt();
    ~PartyInvitePrompt() override;

    std::function<void()> onAccept;
    std::function<void()> onDecline;
};

}  // namespace talmire::app
