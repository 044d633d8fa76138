/*
 * Reads collider shapes from JSON and tests pairs of placed shapes for overlap. readColliderShape
 * fills every member whatever the kind, and translateShape moves a shape into world coordinates.
 * shapesOverlap first turns each ellipse into a 12-gon, then dispatches on the pair of kinds:
 * closed-form tests for rects and circles, and the separating-axis test whenever a polygon is
 * involved. A polygon with fewer than three vertices falls back to bounding boxes against a rect
 * or circle, but never overlaps another polygon.
 */
#include "game/sprites/ColliderShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace talmire::game {
namespace {

using core::json;

// An edge shorter than this gives no axis. The same value is the squared-distance threshold in
// circlePolygonOverlap at which a circle centre counts as sitting on a vertex.
constexpr double kMinEdge = 1e-4;

// A missing or null member is 0, and so is a value readDoubleField gives no number for.
double numberOr0(const json& object, const char* key) {
    const json* field = core::findField(object, key);
    if (field == nullptr || field->is_null()) return 0;
    auto value = core::readDoubleField(object, key, 0);
    return value ? *value : 0;
}

// Starts inverted so that the first projected vertex sets both ends. A shape with no vertices
// keeps this empty interval.
struct Interval {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
};

// Each vertex is projected in world coordinates, origin plus offset. With a unit axis the results
// are distances along that axis.
Interval project(const ColliderShape& p, double ax, double ay) {
    Interval range;
    for (const Vec2& v : p.vertices) {
        const double k = (p.x + v.x) * ax + (p.y + v.y) * ay;
        range.min = std::min(range.min, k);
        range.max = std::max(range.max, k);
    }
    return range;
}

// The unit normal of the polygon's edge from vertex i to the next; none for an edge too short to
// give a direction.
std::optional<Vec2> edgeNormal(const ColliderShape& p, std::size_t i) {
    const Vec2& from = p.vertices[i];
    // The modulo sends the last vertex back to the first, which closes the polygon.
    const Vec2& to = p.vertices[(i + 1) % p.vertices.size()];
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < kMinEdge) return std::nullopt;
    // Rotates the edge direction by 90 degrees: an edge from (0,0) to (3,0) gives the normal
    // (0,1).
    return Vec2{-dy / len, dx / len};
}

ColliderShape rectAsPolygon(const ColliderShape& r) {
    ColliderShape p;
    p.kind = ShapeKind::Polygon;
    p.x = r.x;
    p.y = r.y;
    // The corners go in order around the rect, so its edges yield the rect's two axes for the same
    // test any polygon uses.
    p.vertices = {{0, 0}, {r.width, 0}, {r.width, r.height}, {0, r.height}};
    return p;
}

bool rectsOverlap(const ColliderShape& a, const ColliderShape& b) {
    // Strict comparisons, so rects that only share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool rectCircleOverlap(const ColliderShape& r, const ColliderShape& c) {
    // Clamps the circle centre into the rect to get the rect's nearest point. std::max keeps
    // clamp's lower bound no greater than its upper bound when a width or height is negative.
    // Example: rect (0,0,10,10) and circle at (13,5) with radius 4: the nearest point is (10,5),
    // dx 3, and 9 < 16, so they overlap.
    const double nx = std::clamp(c.x, r.x, std::max(r.x, r.x + r.width));
    const double ny = std::clamp(c.y, r.y, std::max(r.y, r.y + r.height));
    const double dx = c.x - nx;
    const double dy = c.y - ny;
    return dx * dx + dy * dy < c.radius * c.radius;
}

bool circlesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double reach = a.radius + b.radius;
    // Compares squared distances to avoid a square root. The comparison is strict, so touching
    // circles do not overlap.
    return dx * dx + dy * dy < reach * reach;
}

}  // namespace

std::pair<ShapeKind, bool> colliderKind(const json& value) {
    const json* type = core::findField(value, "type");
    // With no type, or a null one, the shape is a rect and typeGiven stays false.
    if (type == nullptr || type->is_null()) return {ShapeKind::Rect, false};
    // A type that is not a string still counts as given but reads as a rect.
    if (!type->is_string()) return {ShapeKind::Rect, true};
    std::string name = type->get<std::string>();
    for (char& c : name) {
        // ASCII-only folding, so "Circle" and "CIRCLE" both match "circle".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (name == "circle") return {ShapeKind::Circle, true};
    if (name == "polygon") return {ShapeKind::Polygon, true};
    if (name == "ellipse") return {ShapeKind::Ellipse, true};
    return {ShapeKind::Rect, true};
}

ColliderShape readColliderShape(const json& object) {
    ColliderShape shape;
    std::tie(shape.kind, shape.typeGiven) = colliderKind(object);
    shape.x = numberOr0(object, "x");
    shape.y = numberOr0(object, "y");
    shape.width = numberOr0(object, "width");
    shape.height = numberOr0(object, "height");
    shape.radius = numberOr0(object, "radius");
    shape.rx = numberOr0(object, "rx");
    shape.ry = numberOr0(object, "ry");
    // An allow_farming that is present but unreadable as a bool leaves false.
    const json* farming = core::findField(object, "allow_farming");
    if (farming != nullptr && !farming->is_null()) {
        auto allow = core::readBoolField(object, "allow_farming", false);
        shape.allow_farming = allow.value_or(false);
    }
    const json* vertices = core::findField(object, "vertices");
    // A vertices member that is not an array gives no vertices.
    if (vertices != nullptr && vertices->is_array()) {
        shape.vertices.reserve(vertices->size());
        for (const json& vertex : *vertices) shape.vertices.push_back({numberOr0(vertex, "x"), numberOr0(vertex, "y")});
    }
    return shape;
}

Bounds shapeBounds(const ColliderShape& s) {
    switch (s.kind) {
    case ShapeKind::Circle:
        return {s.x - s.radius, s.y - s.radius, 2 * s.radius, 2 * s.radius};
    case ShapeKind::Polygon: {
        // A polygon with no vertices has a zero-size box at its origin.
        if (s.vertices.empty()) return {s.x, s.y, 0, 0};
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        for (const Vec2& v : s.vertices) {
            minX = std::min(minX, s.x + v.x);
            minY = std::min(minY, s.y + v.y);
            maxX = std::max(maxX, s.x + v.x);
            maxY = std::max(maxY, s.y + v.y);
        }
        // Example: origin (10,10) with vertices (0,0), (4,0) and (0,3) gives {10, 10, 4, 3}.
        return {minX, minY, maxX - minX, maxY - minY};
    }
    case ShapeKind::Ellipse:
        return {s.x - s.rx, s.y - s.ry, 2 * s.rx, 2 * s.ry};
    default:
        return {s.x, s.y, s.width, s.height};
    }
}

ColliderShape translateShape(const ColliderShape& s, double dx, double dy) {
    // Starts from a fresh shape, so typeGiven and allow_farming fall back to false and the members
    // of other kinds stay 0.
    ColliderShape placed;
    placed.kind = s.kind;
    placed.x = s.x + dx;
    placed.y = s.y + dy;
    switch (s.kind) {
    case ShapeKind::Circle:
        placed.radius = s.radius;
        break;
    case ShapeKind::Polygon:
        placed.vertices = s.vertices;
        break;
    case ShapeKind::Ellipse:
        placed.rx = s.rx;
        placed.ry = s.ry;
        break;
    default:
        placed.width = s.width;
        placed.height = s.height;
        break;
    }
    return placed;
}

ColliderShape ellipseToPolygon(const ColliderShape& e) {
    constexpr double kStep = 0.5235987755982988;  // 30 degrees
    ColliderShape p;
    p.kind = ShapeKind::Polygon;
    p.x = e.x;
    p.y = e.y;
    p.vertices.reserve(12);
    // Points at 30-degree steps on the ellipse, relative to its centre. For rx 4 and ry 2, vertex
    // 0 is (4,0) and vertex 3 is about (0,2). The 12-gon touches the ellipse only at these points
    // and lies inside it elsewhere.
    for (int i = 0; i < 12; ++i) p.vertices.push_back({e.rx * std::cos(i * kStep), e.ry * std::sin(i * kStep)});
    return p;
}

bool boundsOverlap(const ColliderShape& a, const ColliderShape& b) {
    const Bounds A = shapeBounds(a);
    const Bounds B = shapeBounds(b);
    // Strict comparisons, so boxes that only share an edge do not overlap.
    return B.x + B.w > A.x && B.x < A.x + A.w && A.y < B.y + B.h && B.y < A.y + A.h;
}

bool edgeAxesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const std::size_t n = a.vertices.size();
    // One candidate axis per edge of a. The function returns false at the first axis where the two
    // projections are disjoint. If every edge is too short, no axis is tested and the result is
    // true.
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<Vec2> axis = edgeNormal(a, i);
        if (!axis) continue;
        const Interval rangeB = project(b, axis->x, axis->y);
        const Interval rangeA = project(a, axis->x, axis->y);
        if (!(rangeA.min <= rangeB.max && rangeA.max >= rangeB.min)) return false;
    }
    return true;
}

bool polygonsOverlap(const ColliderShape& a, const ColliderShape& b) {
    // A polygon of fewer than three vertices has no area and never overlaps another polygon.
    if (a.vertices.size() < 3 || b.vertices.size() < 3) return false;
    // Both shapes' edges are needed: a gap along one of b's edge normals would be missed by
    // testing a's edges alone.
    return edgeAxesOverlap(a, b) && edgeAxesOverlap(b, a);
}

bool rectPolygonOverlap(const ColliderShape& r, const ColliderShape& p) {
    if (p.vertices.size() < 3) return boundsOverlap(r, p);
    const ColliderShape rect = rectAsPolygon(r);
    return edgeAxesOverlap(rect, p) && edgeAxesOverlap(p, rect);
}

bool circlePolygonOverlap(const ColliderShape& c, const ColliderShape& p) {
    if (p.vertices.size() < 3) return boundsOverlap(c, p);
    const double r = c.radius;
    const std::size_t n = p.vertices.size();
    double best = std::numeric_limits<double>::infinity();
    double ox = 0;
    double oy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<Vec2> axis = edgeNormal(p, i);
        if (!axis) continue;
        const Interval range = project(p, axis->x, axis->y);
        const double k = c.x * axis->x + c.y * axis->y;
        // On a unit axis the circle projects to [k - r, k + r]. If that range is disjoint from the
        // polygon's range, the shapes are apart.
        if (!(r + k >= range.min && k - r <= range.max)) return false;
        // Vertex i starts edge i, so the loop visits every vertex once while it searches for the
        // one nearest the circle centre.
        const Vec2& v = p.vertices[i];
        const double vx = p.x + v.x - c.x;
        const double vy = p.y + v.y - c.y;
        const double distance = vx * vx + vy * vy;
        if (distance < best) {
            best = distance;
            ox = vx;
            oy = vy;
        }
    }
    // A centre within 0.01 of a vertex would give an unstable axis; that case already counts as an
    // overlap.
    if (best <= kMinEdge) return true;
    const double length = std::sqrt(best);
    const double ax = ox / length;
    const double ay = oy / length;
    // The axis from the centre towards the nearest vertex catches a circle lying beyond a corner,
    // where every edge normal still shows overlap.
    const Interval range = project(p, ax, ay);
    const double k = c.x * ax + c.y * ay;
    return r + k >= range.min && k - r <= range.max;
}

bool shapesOverlap(const ColliderShape& first, const ColliderShape& second) {
    if (first.kind == ShapeKind::Ellipse || second.kind == ShapeKind::Ellipse) {
        const ColliderShape a = first.kind == ShapeKind::Ellipse ? ellipseToPolygon(first) : first;
        const ColliderShape b = second.kind == ShapeKind::Ellipse ? ellipseToPolygon(second) : second;
        // The converted shapes are polygons, so this recursion goes only one level deep.
        return shapesOverlap(a, b);
    }
    const ShapeKind a = first.kind;
    const ShapeKind b = second.kind;
    using enum ShapeKind;
    if (a == Rect && b == Rect) return rectsOverlap(first, second);
    if (a == Rect && b == Circle) return rectCircleOverlap(first, second);
    if (a == Circle && b == Rect) return rectCircleOverlap(second, first);
    if (a == Circle && b == Circle) return circlesOverlap(first, second);
    if (a == Rect && b == Polygon) return rectPolygonOverlap(first, second);
    if (a == Polygon && b == Rect) return rectPolygonOverlap(second, first);
    if (a == Circle && b == Polygon) return circlePolygonOverlap(first, second);
    if (a == Polygon && b == Circle) return circlePolygonOverlap(second, first);
    if (a == Polygon && b == Polygon) return polygonsOverlap(first, second);
    return boundsOverlap(first, second);
}

bool rectCornerInside(const ColliderShape& a, const ColliderShape& b) {
    const Vec2 corners[] = {{a.x, a.y}, {a.x + a.width, a.y}, {a.x + a.width, a.y + a.height}, {a.x, a.y + a.height}};
    for (const Vec2& c : corners) {
        // Only a's corners are tested, and strictly inside: a corner on b's edge does not count. A
        // crossing where no corner of a lies inside b gives false. Example: a at (5,5) and b at
        // (0,0), both 10 by 10: corner (5,5) is inside b.
        if (b.x < c.x && c.x < b.x + b.width && b.y < c.y && c.y < b.y + b.height) return true;
    }
    return false;
}

}  // namespace talmire::game
