/*
 * Shows the inventory as a five-column slot grid whose height follows a row count the player can
 * resize. `refresh` keeps a pointer to the caller's item list and builds grid cells from it,
 * either in list order or at each item's slot index. The selection, double-click activation and
 * the three action buttons all look items up again in that list by id. `relayout` and
 * `updateScrollBar` keep the panel height, grid height, scroll row and scroll bar consistent with
 * the shown row count.
 */
#include "app/panels/InventoryPanel.h"

#include <algorithm>
#include <utility>

#include "app/panels/ItemSlots.h"
#include "app/panels/RowResizing.h"
#include "game/combat/ConsumableCooldowns.h"
#include "game/crafting/StationStore.h"
#include "game/items/Inventory.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"
#include "ui/SlotGrid.h"

namespace talmire::app {

namespace {
constexpr float kInventoryBaseHeight = 104;
constexpr float kBagRowHeight = 48;
constexpr int kColumns = 5;
constexpr int kMaxSlots = 200;

using ui::place;

// Rounds up to whole rows; for example, 12 slots give (12 + 4) / 5 = 3 rows.
int rowsFor(std::size_t slots) { return static_cast<int>((slots + kColumns - 1) / kColumns); }

}  // namespace

// The resizer receives the same base height and row height that `relayout` uses.
InventoryPanel::InventoryPanel() : rows({2, 4, 200, kInventoryBaseHeight, kBagRowHeight}) {
    anchor = 2;
    offset = {0, 0, 264, 0};
    visible = false;
    place(add<ui::Label>("Inventory", 1), 1, 0, 8, 200, 24);
    grid = place(add<ui::SlotGrid>(kColumns, 44.0f, 4.0f), 0, 10, 40, 236, 0);
    scrollBar = place(add<ui::ScrollBar>(), 0, 252, 40, 8, 0);
    resizeHandle = place(add<ui::ResizeHandle>(), 7, 0, 0, 264, 8);
    equipButton = place(add<ui::Button>("Equip"), 6, 16, -14, 72, 34);
    dropButton = place(add<ui::Button>("Drop"), 8, -16, -14, 72, 34);
    placeButton = place(add<NoRepeat<ui::Button>>("Place"), 7, 0, -14, 72, 34);
    closeDot = addCloseDot();

    grid->onSelect = [this](const std::string&) { updateActionButtons(); };
    grid->onActivate = [this](const std::string& id) { activate(id); };
    // The shared helper links the handle and scroll bar to the resizer; these callbacks let it
    // scroll the grid, lay the panel out again and redraw the bar.
    wireRowResizing({*resizeHandle, *scrollBar, rows, onRowsChanged, [this](int first) { grid->setScrollRow(first); },
                     [this] { relayout(); }, [this] { updateScrollBar(); }});
    equipButton->setOnClick([this] {
        const game::InventoryItem* item = selectedItem();
        if (item != nullptr && item->item.isEquippable() && onEquip) onEquip(item->id);
    });
    dropButton->setOnClick([this] {
        const game::InventoryItem* item = selectedItem();
        if (item != nullptr && onDrop) onDrop(item->id);
    });
    placeButton->setOnClick([this] { useThird(); });
    relayout();
    // With no list yet, nothing is selected, so this starts with every action button hidden.
    updateActionButtons();
}

InventoryPanel::~InventoryPanel() = default;

void InventoryPanel::setRows(int n) {
    rows.setPreferredRows(n);
    relayout();
}

void InventoryPanel::fitToHeight(float available) {
    if (rows.fitHeight(available)) relayout();
}

void InventoryPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void InventoryPanel::relayout() {
    const int r = rows.shownRows;
    // Example: 4 rows give 104 + 4 * 48 = 296 pixels for the panel and 4 * 48 - 4 = 188 for the
    // grid.
    offset.h = kInventoryBaseHeight + static_cast<float>(r) * kBagRowHeight;
    grid->offset.h = static_cast<float>(r) * kBagRowHeight - 4;
    scrollBar->offset.h = grid->offset.h;
    // Clamps the first shown row so the grid does not scroll past its end; for example, 22 slots
    // make 5 rows, so with 4 shown the first row is at most 1.
    grid->scrollRow = std::min(grid->scrollRow, std::max(0, rowsFor(grid->slots.size()) - r));
    updateScrollBar();
}

void InventoryPanel::updateScrollBar() {
    ui::ScrollState state{rowsFor(grid->slots.size()), rows.shownRows, grid->scrollRow};
    scrollBar->setState(state);
}

void InventoryPanel::refresh(const std::vector<game::InventoryItem>& list, ZoneArt& art,
                             const std::function<int(game::ConsumableKind)>& cooldownSeconds,
                             const std::map<std::string, std::optional<int>>& slotOverrides) {
    // The list must stay alive while the panel may still read it, since selection and buttons look
    // items up in it later.
    items = &list;
    auto makeCell = [&](const game::InventoryItem& item) {
        ui::SlotGrid::Slot slot = makeItemSlot(item.id, item.item, art);
        if (item.quantity > 1) slot.countText = std::to_string(item.quantity);
        if (cooldownSeconds && item.item.isConsumable()) {
            const int seconds = cooldownSeconds(game::consumableKind(item.item));
            // An item on cooldown is dimmed and labelled with the seconds left; zero or less
            // leaves it unchanged.
            if (seconds > 0) {
                slot.dimmed = true;
                slot.label = std::to_string(seconds);
            }
        }
        return slot;
    };

    // If any item has a slot index, every item is placed by index; otherwise the items fill cells
    // in list order.
    const bool slotMode = std::any_of(list.begin(), list.end(), [](const auto& i) { return i.slot_index.has_value(); });
    std::vector<ui::SlotGrid::Slot> slots;
    if (!slotMode) {
        slotCount = 0;
        slots.reserve(list.size());
        for (const game::InventoryItem& item : list) slots.push_back(makeCell(item));
    } else {
        auto effectiveIndex = [&](const game::InventoryItem& item) -> std::optional<int> {
            // An override replaces the item's own index, and an override holding no value removes
            // the index altogether.
            if (auto found = slotOverrides.find(item.id); found != slotOverrides.end()) return found->second;
            return item.slot_index;
        };
        int highest = -1;
        for (const game::InventoryItem& item : list) {
            if (auto index = effectiveIndex(item)) highest = std::max(highest, *index);
        }
        // Adds one empty row after the row holding the highest index; for example, highest 7 gives
        // (7 + 5) / 5 * 5 + 5 = 15, and no indexed item gives 5.
        const long long needed = (static_cast<long long>(highest) + kColumns) / kColumns * kColumns + kColumns;
        // The count is at least the shown rows times five and at most 200; for example, 4 shown
        // rows and 15 needed give 20.
        slotCount = static_cast<int>(std::min<long long>(
            kMaxSlots, std::max<long long>(static_cast<long long>(rows.shownRows) * kColumns, needed)));
        slots.resize(static_cast<std::size_t>(slotCount));
        std::vector<const game::InventoryItem*> setAside;
        for (const game::InventoryItem& item : list) {
            const std::optional<int> index = effectiveIndex(item);
            // An item with an out-of-range index, an index already taken, an empty id or no index
            // is set aside instead of placed.
            if (index && *index >= 0 && *index < slotCount && slots[*index].id.empty() && !item.id.empty()) {
                slots[*index] = makeCell(item);
            } else {
                setAside.push_back(&item);
            }
        }
        // Set-aside items are appended after `slotCount`, so `slotAt` returns nothing for them.
        for (const game::InventoryItem* item : setAside) slots.push_back(makeCell(*item));
    }
    grid->setSlots(std::move(slots));
    updateScrollBar();
    updateActionButtons();
}

std::optional<int> InventoryPanel::slotAt(float x, float y) const {
    const int index = grid->slotAt(x, y);
    if (index < 0 || index >= slotCount) return std::nullopt;
    return index;
}

bool InventoryPanel::onWheel(float dy) {
    // Returns true whatever the scroll did.
    grid->scrollBy(ui::wheelSteps(dy));
    updateScrollBar();
    return true;
}

const game::InventoryItem* InventoryPanel::selectedItem() const {
    if (items == nullptr || grid->selectedId.empty()) return nullptr;
    // The id is looked up again in the current list, so a selection whose item is gone gives null.
    return game::findInventoryItem(*items, grid->selectedId);
}

void InventoryPanel::activate(const std::string& id) {
    if (items == nullptr) return;
    const game::InventoryItem* item = game::findInventoryItem(*items, id);
    if (item == nullptr) return;
    // A consumable is used; an equippable item is equipped; anything else does nothing.
    if (item->item.isConsumable()) {
        if (onUseConsumable) onUseConsumable(item->id);
    } else if (item->item.isEquippable()) {
        if (onEquip) onEquip(item->id);
    }
}

void InventoryPanel::useThird() {
    const game::InventoryItem* item = selectedItem();
    if (item == nullptr) return;
    if (item->item.isConsumable()) {
        if (onUseConsumable) onUseConsumable(item->id);
    } else if (item->item.type == "knowledge") {
        if (onStudy) onStudy(*item);
    } else if (isMountDeed(*item)) {
        if (onSummonMount) onSummonMount(item->id);
    } else if (onPlace) {
        onPlace(item->item.type);
    }
}

void InventoryPanel::updateActionButtons() {
    const game::InventoryItem* item = selectedItem();
    equipButton->visible = item != nullptr && item->item.isEquippable();
    dropButton->visible = item != nullptr;
    std::string label = "Place";
    if (item != nullptr) {
        if (item->item.isConsumable()) {
            label = "Use";
        } else if (item->item.type == "knowledge") {
            label = "Study";
        } else if (isMountDeed(*item)) {
            label = "Summon";
        }
    }
    // The generic "Place" label is shown only when the item's type has a place request name.
    placeButton->visible = label != "Place" || (item != nullptr && !game::placeRequestName(item->item.type).empty());
    placeButton->setLabel(std::move(label));
}

}  // namespace talmire::app
