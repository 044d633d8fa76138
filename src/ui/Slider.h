#pragma once

#include <functional>

#include "ui/Widget.h"

namespace talmire::ui {

// A horizontal slider for a value in 0..1: the track on the left, the value as a percentage
// in the 48 pixels to its right. A drag reports every change as uncommitted and ends with
// one committed report; arrow keys move by 0.05 and commit at once.
class Slider : public Widget {
public:
    float value = 0;
    bool dragging = false;
    std::function<void(float value, bool committed)> onChange;

    // Clamps to 0..1 and stores without reporting.
    void setValue(float v);
    // Clamps to 0..1; reports through onChange only when the value changes.
    void applyValue(float v, bool committed);
    // The part of rect the value fills.
    Rect track() const;

    bool focusable() const override { return true; }
    bool hitTestable() const override { return true; }
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
    void onPointerDown(float x, float y, int clicks) override;
    void onPointerMove(float x, float y) override;
    void onPointerUp(float x, float y) override;
    void draw(Painter& painter, const Theme& theme) const override;

private:
    void applyPointer(float x);
};

}  // namespace talmire::ui
