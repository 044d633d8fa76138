#pragma once

#include <functional>

#include "ui/ScrollState.h"
#include "ui/Widget.h"

namespace talmire::ui {

// A vertical scroll bar mirroring a panel's ScrollState. Pressing the track pages,
// dragging the thumb scrolls, the wheel steps; onScroll reports each new offset.
// It is invisible to the pointer and lets the wheel pass while nothing overflows.
class ScrollBar : public Widget {
public:
    ScrollState state;
    bool dragging = false;
    // Where on the thumb the drag grabbed it, from the thumb's top.
    float grabOffset = 0;
    std::function<void(int offset)> onScroll;

    ScrollBar() = default;

    // Clamps s.offset, writes it back to the caller's record and mirrors s; a drag ends
    // when nothing overflows. onScroll is not called.
    void setState(ScrollState& s);
    // Clamps n and calls onScroll when the offset changes.
    void setOffset(int n);
    static Rect thumbRect(const Rect& track, const ScrollState& s);

    bool hitTestable() const override { return state.total > state.visible; }
    void onPointerDown(float x, float y, int clicks) override;
    void onPointerMove(float x, float y) override;
    void onPointerUp(float x, float y) override;
    bool onWheel(float dy) override;
    void draw(Painter& painter, const Theme& theme) const override;

private:
    int maxOffset() const;
};

}  // namespace talmire::ui
