#pragma once

#include "ui/Geometry.h"

namespace talmire::ui {

class Widget;

// Row arithmetic shared by the row lists: rows of equal height from the list's top,
// the first shown being `scroll`.

// Index of the row under (x, y), or -1 outside the rect, past the rows that fit or
// past the last row.
int listRowAt(const Rect& rect, float rowHeight, int scroll, int count, float x, float y);

// The row under the root's last pointer position while the list is the hovered widget, else -1.
int hoveredListRow(const Widget& list, float rowHeight, int scroll, int count);

// Scroll clamped to 0..max(0, count - rows that fit).
int clampListScroll(long long scroll, const Rect& rect, float rowHeight, int count);

}  // namespace talmire::ui
