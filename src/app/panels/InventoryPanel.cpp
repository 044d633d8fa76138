#include "app/panels/InventoryPanel.h"

#include <utility>

#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/SlotGrid.h"

namespace talmire::app {

namespace {
constexpr float kBaseHeight = 104;
constexpr float kRowHeight = 48;
}  // namespace

InventoryPanel::InventoryPanel() : rows({2, 4, 200, kBaseHeight, kRowHeight}) {
    anchor = 2;
    offset = {0, 0, 264, 0};
    visible = false;
    auto* title = add<ui::Label>("Inventory", 1);
    title->anchor = 1;
    title->offset = {0, 8, 200, 24};
    grid = add<ui::SlotGrid>(5, 44.0f, 4.0f);
    grid->anchor = 0;
    closeDot = addCloseDot();
    relayout();
}

InventoryPanel::~InventoryPanel() = default;

void InventoryPanel::setRows(int n) {
    rows.setPreferredRows(n);
    relayout();
}

void InventoryPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void InventoryPanel::relayout() {
    offset.h = kBaseHeight + rows.shownRows * kRowHeight;
    grid->offset = {10, 40, 236, rows.shownRows * kRowHeight - 4};
}

}  // namespace talmire::app
