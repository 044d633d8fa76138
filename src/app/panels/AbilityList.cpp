/*
 * Draws the known abilities as fixed-height rows under a whole-row scroll offset and turns clicks
 * and wheel steps into row changes. setEntries and every wheel step pass through setScrollOffset,
 * so offsetRow stays clamped against the current entry count and the visible row count. rowAt maps
 * a point to an entry index through that same offset, and both clicks and the hover highlight in
 * draw rely on it.
 */
#include "app/panels/AbilityList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/Painter.h"
#include "ui/ScrollState.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Width kept at the right of a row for the "on bar" note; the name's rect shrinks by this much on
// such rows.
constexpr float kOnBarWidth = 56;
constexpr std::uint32_t kOnBarColour = 0xff8cc896;  // (150, 200, 140)

}  // namespace

AbilityList::~AbilityList() = default;

// Counts from offset.h, the height the parent sets, not from the laid-out rect.
int AbilityList::visibleRows() const { return ui::rowsThatFit(offset.h, kRowHeight); }

void AbilityList::setEntries(std::vector<AbilityListEntry> newEntries) {
    items = std::move(newEntries);
    // Reclamps the kept offset against the new entries: with offset 8 and 4 visible rows, 5 new
    // entries bring it to 1.
    setScrollOffset(offsetRow);
}

void AbilityList::setScrollOffset(int offset) {
    offsetRow = ui::clampRows(offset, 0, static_cast<long long>(items.size()) - visibleRows());
}

int AbilityList::rowAt(float x, float y) const {
    if (!rect.contains(x, y)) return -1;
    // Row within the view, counted from the top edge; a point 80 px below rect.y gives floor(80 /
    // 36) = 2.
    const int row = static_cast<int>(std::floor((y - rect.y) / kRowHeight));
    // Rejects the partial row below the last whole one, which draw never paints.
    if (row >= visibleRows()) return -1;
    // Widened so row plus offset is compared with the entry count without int overflow.
    const long long entry = static_cast<long long>(row) + offsetRow;
    return entry < static_cast<long long>(items.size()) ? static_cast<int>(entry) : -1;
}

void AbilityList::onPointerDown(float x, float y, int) {
    const int row = rowAt(x, y);
    if (row != -1 && onSelect) onSelect(row);
}

bool AbilityList::onWheel(float dy) {
    setScrollOffset(offsetRow + ui::wheelSteps(dy));
    return true;
}

void AbilityList::draw(ui::Painter& painter, const ui::Theme& theme) const {
    // Hover applies only while the root reports this list as hovered; otherwise -1 matches no row.
    const int hovered = root != nullptr && root->hover() == this ? rowAt(root->pointerX, root->pointerY) : -1;
    const long long end = std::min<long long>(static_cast<long long>(items.size()),
                                              static_cast<long long>(offsetRow) + visibleRows());
    // i is an entry index, so it compares directly with hovered, which rowAt also returns as an
    // entry index.
    for (long long i = offsetRow; i < end; ++i) {
        const AbilityListEntry& entry = items[static_cast<std::size_t>(i)];
        const ui::Rect row{rect.x, rect.y + static_cast<float>(i - offsetRow) * kRowHeight, rect.w, kRowHeight};
        // Entries already on the bar get no hover fill, though a click on them still reaches
        // onSelect.
        if (i == hovered && !entry.onBar) painter.fillRect(row, theme.buttonHoverColor);
        const ui::Rect box{row.x + 4, row.y + 4, 28, 28};
        painter.fillRect(box, theme.fieldColor);
        // Icon 0 leaves only the field-coloured box and its border.
        if (entry.icon != 0) painter.drawImage(entry.icon, box, entry.u0, entry.v0, entry.u1, entry.v1, 0xffffffffu);
        painter.strokeRect(box, theme.panelBorderColor, 1);
        const float nameRight = row.x + row.w - (entry.onBar ? kOnBarWidth : 0);
        painter.drawTextInRect(theme, {row.x + 40, row.y, nameRight - (row.x + 40), kRowHeight}, entry.displayName,
                               theme.textColor, 0);
        if (entry.onBar)
            painter.drawTextInRect(theme, {row.x + row.w - kOnBarWidth, row.y, kOnBarWidth, kRowHeight}, "on bar",
                                   kOnBarColour, 0);
    }
}

}  // namespace talmire::app
