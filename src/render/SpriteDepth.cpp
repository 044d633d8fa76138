/*
 * Works out the y values that sprite depth sorting compares: a sort line from an explicit offset,
 * collider shapes or a fallback height, and the lowest edge of the footprint rectangles within a
 * box.
 */
#include "render/SpriteDepth.h"

#include <algorithm>

namespace talmire::render {

double sortLineY(double y, std::optional<double> explicitOffset, const std::vector<game::ColliderShape>* shapes,
                 std::optional<double> fallbackHeight) {
    if (explicitOffset) return y + *explicitOffset;
    if (shapes == nullptr || shapes->empty()) {
        if (fallbackHeight && *fallbackHeight > 0) return y + *fallbackHeight;
        return y;
    }
    // Example at y 100: a rect at y 10 with height 20 ends at 130 and an ellipse at y 25 with ry 8
    // at 133, so the line is 133; other shape kinds add nothing below their y.
    double lowest = -1e300;
    for (const game::ColliderShape& shape : *shapes) {
        double extent = 0;
        if (shape.kind == game::ShapeKind::Rect) extent = shape.height;
        else if (shape.kind == game::ShapeKind::Ellipse) extent = shape.ry;
        lowest = std::max(lowest, y + shape.y + extent);
    }
    return lowest;
}

std::optional<double> footprintBottom(const game::Bounds& box, const std::vector<game::Bounds>& rects) {
    std::optional<double> bottom;
    for (const game::Bounds& r : rects) {
        // Only rectangles horizontally within the box that overlap it vertically count; rectangles
        // that merely touch an edge do not.
        const bool inside = box.x <= r.x && r.x + r.w <= box.x + box.w;
        const bool overlaps = r.y < box.y + box.h && box.y < r.y + r.h;
        if (inside && overlaps && (!bottom || r.y + r.h > *bottom)) bottom = r.y + r.h;
    }
    return bottom;
}

}  // namespace talmire::render
