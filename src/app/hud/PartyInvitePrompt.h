#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/NoRepeat.h"
#include "ui/Panel.h"

namespace talmire::game {
struct PartyPanelModel;
}
namespace talmire::ui {
class Label;
}

namespace talmire::app {

class MerchantActionButton;

// The box at the top centre while another player's party invite waits for an answer: who
// invites, the seconds left, "Accept" and "Decline" (disabled while an accept is under way).
class PartyInvitePrompt : public ui::Panel {
public:
    PartyInvitePrompt();
    ~PartyInvitePrompt() override;

    // Every update; the texts change only when the model's change count moved.
    void refresh(const game::PartyPanelModel& model);

    ui::Label* title = nullptr;
    ui::Label* countdown = nullptr;
    NoRepeat<MerchantActionButton>* acceptButton = nullptr;
    NoRepeat<MerchantActionButton>* declineButton = nullptr;
    std::function<void()> onAccept;
    std::function<void()> onDecline;

private:
    std::optional<std::int32_t> builtFrom;
};

}  // namespace talmire::app
