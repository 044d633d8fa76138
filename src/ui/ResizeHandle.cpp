/*
 * Turns a press, moves and a release into drag reports: the press records the pointer's y, each
 * move while dragging reports the distance from that y, and the release ends the drag and calls
 * onRelease.
 */
#include "ui/ResizeHandle.h"

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr float kGripWidth = 28;

}  // namespace

void ResizeHandle::onPointerDown(float, float y, int) {
    pressY = y;
    dragging = true;
}

void ResizeHandle::onPointerMove(float, float y) {
    // Reports the whole distance from the press rather than the step since the last move, which is
    // what RowResizer::dragBy takes.
    if (dragging && onDrag) onDrag(y - pressY);
}

void ResizeHandle::onPointerUp(float, float) {
    // A release without a press calls nothing.
    if (!dragging) return;
    dragging = false;
    if (onRelease) onRelease();
}

void ResizeHandle::draw(Painter& painter, const Theme& theme) const {
    const float x = rect.x + (rect.w - kGripWidth) / 2;
    // 5 is the height of three 1-pixel lines with 1-pixel gaps, at offsets 0, 2 and 4.
    const float y0 = rect.y + (rect.h - 5) / 2;
    for (int i = 0; i < 3; ++i) painter.fillRect(Rect{x, y0 + 2.0f * i, kGripWidth, 1}, theme.panelBorderColor);
}

}  // namespace talmire::ui
