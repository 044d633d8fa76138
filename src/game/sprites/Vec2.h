#pragma once

namespace talmire::game {

// A point in world units: x to the right, y down the screen.
struct Vec2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const Vec2&, const Vec2&) = default;
};

}  // namespace talmire::game
