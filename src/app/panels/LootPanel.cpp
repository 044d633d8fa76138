/*
 * Shows the items of the corpse held by a LootState, one "name xN" row each. refresh keeps a
 * pointer to the state, follows its open flag for visibility, and rebuilds the rows only when the
 * state's change count differs from the one last shown. Selecting a row calls take, which maps the
 * row back to the item's id and hands it to onTake.
 */
#include "app/panels/LootPanel.h"

#include <utility>
#include <vector>

#include "game/items/LootState.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"

namespace talmire::app {

using ui::place;

LootPanel::LootPanel() {
    anchor = 2;
    offset = {0, 0, 264, 236};
    visible = false;
    title = place(add<ui::Label>("", 1), 1, 0, 8, 200, 24);
    list = place(add<ui::ScrollList>(28.0f), 1, 0, 40, 232, 112);
    emptyLabel = place(add<ui::Label>("Nothing to loot", 1), 1, 0, 80, 232, 28);
    closeButton = place(add<ui::Button>("Close"), 7, 0, -14, 120, 34);
    closeDot = addCloseDot();
    list->onSelect = [this](int row) { take(row); };
    closeButton->setOnClick([this] {
        if (onClose) onClose();
    });
}

LootPanel::~LootPanel() = default;

void LootPanel::refresh(const game::LootState& state) {
    loot = &state;
    visible = state.isOpen();
    // A closed state hides the panel without touching the rows. An unchanged count skips the
    // rebuild.
    if (!state.isOpen() || state.changeCount() == shownChange) return;
    shownChange = state.changeCount();
    const game::LootCorpse& corpse = *state.corpse();
    title->setText("Loot - " + corpse.corpse_name);
    std::vector<std::string> rows;
    rows.reserve(corpse.items.size());
    for (const game::InventoryItem& item : corpse.items) rows.push_back(item.item.name + " x" + std::to_string(item.quantity));
    list->setItems(std::move(rows));
    // The "Nothing to loot" label stands in for the list only when the corpse has no items.
    emptyLabel->visible = corpse.items.empty();
}

void LootPanel::take(int row) {
    // take rechecks the stored state on every call, since the corpse may have closed after the row
    // was shown.
    if (loot == nullptr || !loot->isOpen() || row < 0) return;
    const auto& items = loot->corpse()->items;
    // Rows index the corpse's items in order, so an out-of-range row or a missing handler does
    // nothing.
    if (static_cast<std::size_t>(row) >= items.size() || !onTake) return;
    onTake(items[static_cast<std::size_t>(row)].id);
}

}  // namespace talmire::app
