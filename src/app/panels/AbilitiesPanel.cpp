#include "app/panels/AbilitiesPanel.h"

#include <utility>

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

namespace {
constexpr float kBaseHeight = 104;
constexpr float kRowHeight = 36;
}  // namespace

AbilitiesPanel::AbilitiesPanel() : rows({3, 6, 200, kBaseHeight, kRowHeight}) {
    anchor = 2;
    offset = {0, 0, 264, 0};
    visible = false;
    auto* title = add<ui::Label>("Abilities", 1);
    title->anchor = 1;
    title->offset = {0, 8, 200, 24};
    closeDot = addCloseDot();
    relayout();
}

AbilitiesPanel::~AbilitiesPanel() = default;

void AbilitiesPanel::setRows(int n) {
    if (rows.setPreferredRows(n)) relayout();
}

void AbilitiesPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void AbilitiesPanel::setOnSaveBar(std::function<bool(const std::array<std::string, 5>& abilityIds)> handler) {
    onSaveBar = std::move(handler);
}

void AbilitiesPanel::relayout() { offset.h = kBaseHeight + rows.shownRows * kRowHeight; }

}  // namespace talmire::app
