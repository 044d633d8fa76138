#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::game {
struct InventoryItem;
}

namespace talmire::ui {
class SlotGrid;
}

namespace talmire::app {

// The own inventory as a grid of slots; the player resizes it by whole rows.
class InventoryPanel : public ui::Panel {
public:
    InventoryPanel();
    ~InventoryPanel() override;

    // The player's preferred row count (the HUD setting), at least 2; the panel's height follows.
    void setRows(int rows);
    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }
    // Called with the preferred row count after the player resized the panel.
    void setOnRowsChanged(std::function<void(int rows)> handler);

    ui::CloseDot* closeDot = nullptr;
    ui::SlotGrid* grid = nullptr;

    std::function<void(int rows)> onRowsChanged;
    std::function<void(const std::string& inventoryItemId)> onEquip;
    std::function<void(const std::string& inventoryItemId)> onDrop;
    // Receives the placeable item definition's type.
    std::function<void(const std::string& itemType)> onPlace;
    std::function<void(const game::InventoryItem& item)> onStudy;
    std::function<void(const std::string& inventoryItemId)> onSummonMount;
    std::function<void(const std::string& inventoryItemId)> onUseConsumable;

private:
    void relayout();

    ui::RowResizer rows;
};

}  // namespace talmire::app
