#pragma once

#include <functional>

#include "ui/Widget.h"

namespace talmire::ui {

// The grip at a panel's bottom edge. It reports the vertical distance from the press on
// every move; what that means in rows is the owning panel's RowResizer's business.
class ResizeHandle : public Widget {
public:
    bool dragging = false;
    float pressY = 0;
    std::function<void(float dy)> onDrag;
    // Also called when the drag is cancelled (window focus lost, a modal prompt opened).
    std::function<void()> onRelease;

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    void onPointerMove(float x, float y) override;
    void onPointerUp(float x, float y) override;
    // Three 28-pixel lines, centred.
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
