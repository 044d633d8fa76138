#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/JsonFields.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

enum class ShapeKind : std::int32_t { Rect = 0, Circle = 1, Polygon = 2, Ellipse = 3 };

// One collision shape of a spritesheet. Read from a sheet it is relative to its owner's position;
// placed with translateShape it is in world coordinates. Every member is read for every kind.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Rect;
    bool typeGiven = false;  // the collider had a non-null "type"
    bool allow_farming = false;
    double x = 0;  // a rect's top-left corner, a circle's or ellipse's centre, a polygon's origin
    double y = 0;
    double width = 0;
    double height = 0;
    double radius = 0;
    double rx = 0;
    double ry = 0;
    std::vector<Vec2> vertices;  // relative to (x, y)
};

struct Bounds {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Never fails: anything unreadable counts as 0 (or false, or no vertices).
ColliderShape readColliderShape(const core::json& object);
// The kind named by "type" (case folded), and whether a non-null "type" was there.
std::pair<ShapeKind, bool> colliderKind(const core::json& value);

Bounds shapeBounds(const ColliderShape& shape);
// A copy at (x + dx, y + dy) carrying only the size members of its kind.
ColliderShape translateShape(const ColliderShape& shape, double dx, double dy);
// The 12-gon the overlap tests use for an ellipse.
ColliderShape ellipseToPolygon(const ColliderShape& ellipse);

bool boundsOverlap(const ColliderShape& a, const ColliderShape& b);
// The separating-axis test on the edges of `a` only; touching counts as overlapping.
bool edgeAxesOverlap(const ColliderShape& a, const ColliderShape& b);
bool polygonsOverlap(const ColliderShape& a, const ColliderShape& b);
bool rectPolygonOverlap(const ColliderShape& rect, const ColliderShape& polygon);
bool circlePolygonOverlap(const ColliderShape& circle, const ColliderShape& polygon);
// Two placed shapes of any kinds.
bool shapesOverlap(const ColliderShape& a, const ColliderShape& b);
// One of a's rect corners lies strictly inside b's rect (rect members only).
bool rectCornerInside(const ColliderShape& a, const ColliderShape& b);

}  // namespace talmire::game
