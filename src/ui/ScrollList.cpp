/*
 * Shows a vector of strings as fixed-height rows starting at row `scroll`, reports clicks through
 * onSelect and steps the scroll with the wheel. Scroll clamping, hit testing and hover lookup go
 * through shared list helpers that take the rect, row height, scroll and item count, so clicks,
 * wheel and drawing all use the same row geometry.
 */
#include "ui/ScrollList.h"

#include <utility>

#include "ui/Painter.h"
#include "ui/RowLayout.h"
#include "ui/ScrollState.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr float kPadding = 6;

}  // namespace

ScrollList::ScrollList(float h) : rowHeight(h) {}

void ScrollList::setItems(std::vector<std::string> newItems) {
    items = std::move(newItems);
    scroll = clampListScroll(scroll, rect, rowHeight, static_cast<int>(items.size()));
}

int ScrollList::rowAt(float x, float y) const {
    return listRowAt(rect, rowHeight, scroll, static_cast<int>(items.size()), x, y);
}

void ScrollList::onPointerDown(float x, float y, int) {
    const int i = rowAt(x, y);
    if (i >= 0 && onSelect) onSelect(i);
}

bool ScrollList::onWheel(float dy) {
    // The sum is widened to long long so that a huge wheel step added to scroll cannot overflow
    // int before it is clamped; the wheel is consumed even when the scroll does not move.
    scroll = clampListScroll(static_cast<long long>(scroll) + wheelSteps(dy), rect, rowHeight,
                             static_cast<int>(items.size()));
    return true;
}

void ScrollList::draw(Painter& painter, const Theme& theme) const {
    const int count = static_cast<int>(items.size());
    const int hovered = hoveredListRow(*this, rowHeight, scroll, count);
    // last is one past the final row to draw, capped at the item count; e.g. scroll 3, six rows
    // fitting and four items give last 4, so only row 3 is drawn, at the top.
    const long long last = std::min<long long>(static_cast<long long>(scroll) + rowsThatFit(rect.h, rowHeight), count);
    for (long long i = std::max(scroll, 0); i < last; ++i) {
        const float y = rect.y + static_cast<float>(i - scroll) * rowHeight;
        if (i == hovered) painter.fillRect(Rect{rect.x, y, rect.w, rowHeight}, theme.buttonHoverColor);
        painter.drawTextInRect(theme, Rect{rect.x + kPadding, y, rect.w - 2 * kPadding, rowHeight},
                               items[static_cast<std::size_t>(i)], theme.textColor, 0);
    }
}

}  // namespace talmire::ui
