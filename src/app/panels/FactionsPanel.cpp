#include "app/panels/FactionsPanel.h"

#include <utility>

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

namespace {
constexpr float kBaseHeight = 86;
constexpr float kRowHeight = 44;
}  // namespace

FactionsPanel::FactionsPanel() : rows({2, 5, 200, kBaseHeight, kRowHeight}) {
    anchor = 2;
    offset = {-8, 124, 420, 0};
    visible = false;
    auto* title = add<ui::Label>("Factions", 0);
    title->offset = {12, 8, 364, 22};
    closeDot = addCloseDot();
    relayout();
}

FactionsPanel::~FactionsPanel() = default;

void FactionsPanel::setRows(int n) {
    if (rows.setPreferredRows(n)) relayout();
}

void FactionsPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void FactionsPanel::relayout() { offset.h = kBaseHeight + rows.shownRows * kRowHeight; }

}  // namespace talmire::app
