#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::game {
class LootState;
}

namespace talmire::ui {
class Button;
class Label;
class ScrollList;
}  // namespace talmire::ui

namespace talmire::app {

// The items of an opened corpse, one text row each; a click on a row takes that item.
class LootPanel : public ui::Panel {
public:
    LootPanel();
    ~LootPanel() override;

    // Follows the model's open flag and rebuilds the rows when the model changed.
    void refresh(const game::LootState& loot);

    ui::CloseDot* closeDot = nullptr;
    ui::Label* title = nullptr;
    ui::ScrollList* list = nullptr;
    ui::Label* emptyLabel = nullptr;
    ui::Button* closeButton = nullptr;

    std::function<void(const std::string& inventoryItemId)> onTake;
    std::function<void()> onClose;

private:
    void take(int row);

    const game::LootState* loot = nullptr;
    std::int32_t shownChange = 0;
};

}  // namespace talmire::app
