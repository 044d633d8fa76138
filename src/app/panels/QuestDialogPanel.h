#pragma once

#include <functional>

#include "ui/Panel.h"

namespace talmire::app {

// A quest giver's offer or turn-in text with "Accept Quest" and "Close".
class QuestDialogPanel : public ui::Panel {
public:
    QuestDialogPanel();
    ~QuestDialogPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void()> onAccept;
    std::function<void()> onClose;
};

}  // namespace talmire::app
