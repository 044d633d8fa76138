#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::app {

// The own party's members with the leader's actions, an invite field, "Leave" and "Disband".
class PartyPanel : public ui::Panel {
public:
    PartyPanel();
    ~PartyPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void(const std::string& name)> onInvite;
    std::function<void(const std::string& characterId)> onKick;
    std::function<void(const std::string& characterId)> onMakeLeader;
    std::function<void()> onLeave;
    std::function<void()> onDisband;
};

}  // namespace talmire::app
