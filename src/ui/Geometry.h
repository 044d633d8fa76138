#pragma once

namespace talmire::ui {

// A rectangle in view units; a point is inside when x <= px < x + w and y <= py < y + h.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    bool contains(float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    float w = 0, h = 0;
    bool operator==(const Size&) const = default;
};

}  // namespace talmire::ui
