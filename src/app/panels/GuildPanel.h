#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::app {

// The own guild's info, roster and settings, or the invite and creation form without a guild.
class GuildPanel : public ui::Panel {
public:
    GuildPanel();
    ~GuildPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void(const std::string& inviteId)> onAcceptInvite;
    std::function<void(const std::string& inviteId)> onDeclineInvite;
    std::function<void(const std::string& name)> onInvite;
    std::function<void(const std::string& text)> onSetMotd;
    std::function<void(const std::string& characterId)> onKick;
    std::function<void(const std::string& characterId)> onPromote;
    std::function<void(const std::string& characterId)> onDemote;
    // Name trimmed, tag trimmed and upper-cased.
    std::function<void(const std::string& name, const std::string& tag)> onCreateGuild;
    std::function<void(const std::string& characterId, const std::string& name)> onTransferLeader;
    // Called before a tab switch.
    std::function<void()> onTabClicked;
    std::function<void()> onLeave;
    std::function<void()> onDisband;
};

}  // namespace talmire::app
