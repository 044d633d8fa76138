#pragma once

#include <cstdint>
#include <functional>

#include "ui/Panel.h"

namespace talmire::game {
struct QuestDialogModel;
}
namespace talmire::ui {
class Button;
class TextBlock;
}  // namespace talmire::ui

namespace talmire::app {

class MerchantActionButton;

// A quest giver's offer, progress or turn-in text with "Accept Quest" (or "Turn In") and
// "Close". It follows the quest dialog model: shown while the model is open, its text rebuilt
// only when the model's change count moved, so scrolling survives the refreshes.
class QuestDialogPanel : public ui::Panel {
public:
    QuestDialogPanel();
    ~QuestDialogPanel() override;

    // Every update, visible or not.
    void refresh(const game::QuestDialogModel& model);
    void rebuild(const game::QuestDialogModel& model);

    ui::CloseDot* closeDot = nullptr;
    ui::TextBlock* textBlock = nullptr;
    MerchantActionButton* acceptButton = nullptr;
    ui::Button* closeButton = nullptr;
    std::int32_t shownCount = 0;
    std::function<void()> onAccept;
    std::function<void()> onClose;
};

}  // namespace talmire::app
