/*
 * Implements the row arithmetic of the row lists: hit-testing a point against rows of equal
 * height, the hover lookup through the widget's root, and clamping the first shown row.
 */
#include "ui/RowLayout.h"

#include "ui/ScrollState.h"
#include "ui/UiRoot.h"
#include "ui/Widget.h"

namespace talmire::ui {

int listRowAt(const Rect& rect, float rowHeight, int scroll, int count, float x, float y) {
    if (!(rect.x <= x && x < rect.x + rect.w && rect.y <= y && y < rect.y + rect.h)) return -1;
    // The negated test also rejects a zero, negative or NaN row height before it is used as a
    // divisor.
    if (!(rowHeight > 0)) return -1;
    const int r = static_cast<int>((y - rect.y) / rowHeight);
    // Rows below those counted by rowsThatFit return -1 even when the point is inside the rect.
    if (r >= rowsThatFit(rect.h, rowHeight)) return -1;
    // Added in long long so a large scroll cannot overflow before the range check.
    const long long i = static_cast<long long>(r) + scroll;
    return (i >= 0 && i < count) ? static_cast<int>(i) : -1;
}

int hoveredListRow(const Widget& list, float rowHeight, int scroll, int count) {
    if (list.root == nullptr || list.root->hover() != &list) return -1;
    return listRowAt(list.rect, rowHeight, scroll, count, list.root->pointerX, list.root->pointerY);
}

int clampListScroll(long long scroll, const Rect& rect, float rowHeight, int count) {
    // With 10 rows and 4 fitting the scroll lies in 0..6; the difference goes negative when every
    // row fits, which the header defines as a top of 0.
    return clampRows(scroll, 0, static_cast<long long>(count) - rowsThatFit(rect.h, rowHeight));
}

}  // namespace talmire::ui
