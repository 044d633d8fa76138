#include "app/panels/JournalPanel.h"

#include <utility>

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

namespace {
constexpr float kBaseHeight = 86;
constexpr float kLineHeight = 22;
}  // namespace

JournalPanel::JournalPanel() : lines({5, 10, 200, kBaseHeight, kLineHeight}) {
    anchor = 2;
    offset = {-8, 124, 420, 0};
    visible = false;
    auto* title = add<ui::Label>("Journal", 0);
    title->offset = {12, 8, 364, 22};
    closeDot = addCloseDot();
    relayout();
}

JournalPanel::~JournalPanel() = default;

void JournalPanel::setLines(int n) {
    if (lines.setPreferredRows(n)) relayout();
}

void JournalPanel::setOnLinesChanged(std::function<void(int lines)> handler) { onLinesChanged = std::move(handler); }

void JournalPanel::relayout() { offset.h = kBaseHeight + lines.shownRows * kLineHeight; }

}  // namespace talmire::app
