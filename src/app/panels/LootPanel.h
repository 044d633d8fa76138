#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::app {

// The items of an opened corpse; a click on a row takes that item.
class LootPanel : public ui::Panel {
public:
    LootPanel();
    ~LootPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void(const std::string& inventoryItemId)> onTake;
    std::function<void()> onClose;
};

}  // namespace talmire::app
