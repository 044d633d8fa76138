#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::game {
struct InventoryItem;
enum class ConsumableKind : std::int32_t;
}  // namespace talmire::game

namespace talmire::ui {
class Button;
class ResizeHandle;
class ScrollBar;
class SlotGrid;
}  // namespace talmire::ui

namespace talmire::app {

class ZoneArt;

// The own inventory as a grid of slots, five to a row; the player resizes it by whole rows.
// Items sit at the server's slot positions when any item has one (gaps allowed, a row to spare),
// else in list order. Three buttons act on the selected item: "Equip", "Drop" and "Use",
// "Study", "Summon" or "Place" by its kind.
class InventoryPanel : public ui::Panel {
public:
    InventoryPanel();
    ~InventoryPanel() override;

    // Rebuilds every slot from `items`, which the panel points to until the next call.
    // `cooldownSeconds` answers the whole seconds left on a consumable group (may be empty);
    // `slotOverrides` places items by id in another slot (or none) than their own.
    void refresh(const std::vector<game::InventoryItem>& items, ZoneArt& art,
                 const std::function<int(game::ConsumableKind)>& cooldownSeconds,
                 const std::map<std::string, std::optional<int>>& slotOverrides);
    // The player's preferred row count (the HUD setting), 2 to 200; the panel's height follows.
    void setRows(int rows);
    // Shows no more rows than fit in `available` pixels of height.
    void fitToHeight(float available);
    // The fixed slot position under the point; none in list mode or past the fixed slots.
    std::optional<int> slotAt(float x, float y) const;
    // Called with the preferred row count after the player resized the panel.
    void setOnRowsChanged(std::function<void(int rows)> handler);

    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }
    int fixedSlotCount() const { return slotCount; }

    bool onWheel(float dy) override;

    ui::CloseDot* closeDot = nullptr;
    ui::SlotGrid* grid = nullptr;
    ui::ScrollBar* scrollBar = nullptr;
    ui::ResizeHandle* resizeHandle = nullptr;
    ui::Button* equipButton = nullptr;
    ui::Button* dropButton = nullptr;
    NoRepeat<ui::Button>* placeButton = nullptr;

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
    void updateActionButtons();
    void updateScrollBar();
    // The selected item, when it is still in the list.
    const game::InventoryItem* selectedItem() const;
    void activate(const std::string& id);
    void useThird();

    ui::RowResizer rows;
    const std::vector<game::InventoryItem>* items = nullptr;
    int slotCount = 0;
};

}  // namespace talmire::app
