#pragma once

#include <functional>

#include "ui/Panel.h"

namespace talmire::app {

// A crafting station or farm plot: its recipes or seeds, its state and its actions.
class StationPanel : public ui::Panel {
public:
    StationPanel();
    ~StationPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void()> onStart;
    std::function<void()> onCollect;
    std::function<void()> onPickUp;
    std::function<void()> onClose;
};

}  // namespace talmire::app
