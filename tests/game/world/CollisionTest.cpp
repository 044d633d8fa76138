#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/sprites/ColliderShape.h"
#include "game/world/MoveStep.h"

namespace talmire::game {
namespace {

// Leaves kind at its default; the bounds test reads such a shape as a plain rectangle.
ColliderShape rect(double x, double y, double w, double h) {
    ColliderShape s;
    s.x = x, s.y = y, s.width = w, s.height = h;
    return s;
}
ColliderShape circle(double x, double y, double r) {
    ColliderShape s;
    s.kind = ShapeKind::Circle, s.x = x, s.y = y, s.radius = r;
    return s;
}
ColliderShape polygon(double x, double y, std::vector<Vec2> vertices) {
    ColliderShape s;
    s.kind = ShapeKind::Polygon, s.x = x, s.y = y, s.vertices = std::move(vertices);
    return s;
}
// Built as a four-vertex polygon rather than a rect, so the polygon overlap paths run.
ColliderShape square(double x, double y, double side) { return polygon(x, y, {{0, 0}, {side, 0}, {side, side}, {0, side}}); }
ColliderShape ellipse(double x, double y, double rx, double ry) {
    ColliderShape s;
    s.kind = ShapeKind::Ellipse, s.x = x, s.y = y, s.rx = rx, s.ry = ry;
    return s;
}

// Reading is lenient: "CIRCLE" matches regardless of case, "1.5" parses, a boolean width becomes
// 0, and each bad vertex becomes {0, 0} instead of being dropped, so the count stays at 3.
TEST(ColliderShape, ReadsEveryMemberLeniently) {
    const auto shape = readColliderShape(core::json::parse(
        R"({"type": "CIRCLE", "x": "1.5", "y": 2, "radius": 4, "width": true, "allow_farming": "1",
            "vertices": [{"x": 1, "y": 2}, {"x": "bad"}, 3]})"));
    EXPECT_EQ(shape.kind, ShapeKind::Circle);
    EXPECT_TRUE(shape.typeGiven);
    EXPECT_TRUE(shape.allow_farming);
    EXPECT_EQ(shape.x, 1.5);
    EXPECT_EQ(shape.y, 2);
    EXPECT_EQ(shape.radius, 4);
    EXPECT_EQ(shape.width, 0);
    EXPECT_EQ(shape.vertices, (std::vector<Vec2>{{1, 2}, {0, 0}, {0, 0}}));

    // typeGiven is true whenever type is present and not null, even for 3 or the unknown "box",
    // both of which fall back to Rect.
    struct Case { const char* json; ShapeKind kind; bool given; } kinds[] = {
        {R"({"type": "polygon"})", ShapeKind::Polygon, true}, {R"({"type": "Ellipse"})", ShapeKind::Ellipse, true},
        {R"({"type": 3})", ShapeKind::Rect, true},           {R"({"type": null})", ShapeKind::Rect, false},
        {R"({})", ShapeKind::Rect, false},                    {R"({"type": "box"})", ShapeKind::Rect, true},
    };
    for (const auto& c : kinds) {
        EXPECT_EQ(colliderKind(core::json::parse(c.json)), std::make_pair(c.kind, c.given)) << c.json;
    }
}

TEST(ColliderShape, BoundsAndTranslation) {
    // A circle's box runs from centre minus radius to centre plus radius: centre 5, radius 2 gives
    // x from 3 to 7, so {3, 3, 4, 4}. Polygon vertices are offset by the shape's position: x from
    // 9 to 13 and y from 6 to 12 give {9, 6, 4, 6}.
    EXPECT_EQ(shapeBounds(circle(5, 5, 2)), (Bounds{3, 3, 4, 4}));
    EXPECT_EQ(shapeBounds(polygon(10, 10, {{-1, 2}, {3, -4}})), (Bounds{9, 6, 4, 6}));
    EXPECT_EQ(shapeBounds(polygon(10, 10, {})), (Bounds{10, 10, 0, 0}));
    EXPECT_EQ(shapeBounds(ellipse(0, 0, 10, 5)), (Bounds{-10, -5, 20, 10}));
    EXPECT_EQ(shapeBounds(rect(1, 2, 3, 4)), (Bounds{1, 2, 3, 4}));

    // Translation keeps the kind, the shifted position and the kind's own size only; width,
    // vertices, typeGiven and allow_farming are all reset.
    ColliderShape messy = circle(1, 1, 3);
    messy.width = 9, messy.typeGiven = true, messy.allow_farming = true, messy.vertices = {{1, 1}};
    const auto placed = translateShape(messy, 10, 20);
    EXPECT_EQ(placed.kind, ShapeKind::Circle);
    EXPECT_EQ(placed.x, 11);
    EXPECT_EQ(placed.y, 21);
    EXPECT_EQ(placed.radius, 3);
    EXPECT_EQ(placed.width, 0);
    EXPECT_TRUE(placed.vertices.empty());
    EXPECT_FALSE(placed.typeGiven);
    EXPECT_FALSE(placed.allow_farming);
}

// The vertices step 30 degrees from angle 0, so vertex 1 is (10·cos 30°, 5·sin 30°) = (8.660254,
// 2.5), and vertex 11, at -30°, mirrors it.
TEST(ColliderShape, EllipseBecomesATwelveGon) {
    const auto p = ellipseToPolygon(ellipse(0, 0, 10, 5));
    ASSERT_EQ(p.vertices.size(), 12u);
    EXPECT_EQ(p.kind, ShapeKind::Polygon);
    EXPECT_NEAR(p.vertices[0].x, 10, 1e-9);
    EXPECT_NEAR(p.vertices[0].y, 0, 1e-9);
    EXPECT_NEAR(p.vertices[1].x, 8.660254, 1e-6);
    EXPECT_NEAR(p.vertices[1].y, 2.5, 1e-9);
    EXPECT_NEAR(p.vertices[11].x, 8.660254, 1e-6);
    EXPECT_NEAR(p.vertices[11].y, -2.5, 1e-9);
}

// Rects or circles that only touch do not overlap, but polygons sharing an edge do. A two-vertex
// polygon is tested against circles and rects by its bounding box, yet never overlaps another
// polygon.
TEST(ColliderShape, OverlapOfShapePairs) {
    const auto line = polygon(0, 0, {{0, 0}, {10, 10}});
    struct Case { const char* what; ColliderShape a; ColliderShape b; bool overlap; } cases[] = {
        {"rects sharing an edge", rect(0, 0, 10, 10), rect(10, 0, 10, 10), false},
        {"rects crossing", rect(0, 0, 10, 10), rect(9, 9, 10, 10), true},
        {"circles touching", circle(0, 0, 5), circle(10, 0, 5), false},
        {"circles crossing", circle(0, 0, 5), circle(9.9, 0, 5), true},
        {"rect and circle near the corner", rect(0, 0, 10, 10), circle(13, 13, 4), false},
        {"circle and rect crossing", circle(13, 5, 4), rect(0, 0, 10, 10), true},
        {"polygons sharing an edge", square(0, 0, 10), square(10, 0, 10), true},
        {"polygons apart", square(0, 0, 10), square(10.5, 0, 10), false},
        {"rect and polygon crossing", rect(5, 5, 10, 10), square(0, 0, 10), true},
        {"polygon and rect apart", square(0, 0, 10), rect(11, 0, 10, 10), false},
        {"circle and polygon crossing", circle(12, 5, 3), square(0, 0, 10), true},
        {"circle off a polygon's corner", circle(13, 13, 3.5), square(0, 0, 10), false},
        {"circle and polygon sharing a vertex point", circle(10, 10, 0.001), square(0, 0, 10), true},
        {"two-vertex polygon and circle by bounds", circle(5, 5, 1), line, true},
        {"two-vertex polygon and rect by bounds", rect(20, 20, 1, 1), line, false},
        {"two-vertex polygon and polygon", square(0, 0, 10), line, false},
        {"ellipse and circle", ellipse(0, 0, 10, 5), circle(14, 0, 4.5), true},
        {"ellipse and rect apart", ellipse(0, 0, 10, 5), rect(0, 6, 5, 5), false},
        {"ellipses crossing", ellipse(0, 0, 10, 5), ellipse(15, 0, 10, 5), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shapesOverlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(shapesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

// True only when a corner of the first rect lies strictly inside the second; full containment
// without a corner inside, or a corner on an edge, gives false.
TEST(ColliderShape, RectCornerInside) {
    EXPECT_TRUE(rectCornerInside(rect(5, 5, 10, 10), rect(0, 0, 10, 10)));
    EXPECT_FALSE(rectCornerInside(rect(0, 0, 30, 30), rect(10, 10, 5, 5)));  // contains b, no corner in it
    EXPECT_FALSE(rectCornerInside(rect(10, 0, 5, 5), rect(0, 0, 10, 10)));   // on the edge only
}

// Y grows downward, so (0, 1) is 90 degrees and "down". A zero vector gives 0 and "right".
TEST(Direction, AnglesAndNames) {
    struct Case { double x2, y2, angle; const char* name; } cases[] = {
        {1, 0, 0, "right"}, {0, 1, 90, "down"}, {0, -1, 270, "up"}, {-1, 0, 180, "left"}, {0, 0, 0, "right"},
        {1, 1, 45, "downright"}, {-1, -1, 225, "upleft"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(angleDegrees(0, 0, c.x2, c.y2), c.angle);
        EXPECT_EQ(facingName(angleDegrees(0, 0, c.x2, c.y2)), c.name);
    }
    // Sector edges belong to the next sector clockwise: 22.5 is already downright, and 337.5 is
    // back to right. A negative angle, a huge one and NaN must still map to a sector.
    EXPECT_EQ(facingName(22.5), "downright");
    EXPECT_EQ(facingName(22.4), "right");
    EXPECT_EQ(facingName(337.5), "right");
    EXPECT_EQ(facingName(359), "right");
    EXPECT_EQ(facingName(-45), "upright");
    EXPECT_EQ(facingName(1e300), facingName(std::fmod(1e300, 360.0)));
    EXPECT_EQ(facingName(std::numeric_limits<double>::quiet_NaN()), "right");
    // A vector just above the x axis must give an angle below 360, not 360 itself.
    EXPECT_LT(angleDegrees(0, 0, 1, -1e-300), 360.0);
}

MoveStepInput walker(Vec2 from, Vec2 to, double step) {
    MoveStepInput input;
    input.from = from;
    input.to = to;
    input.maxStep = step;
    input.collider = rect(-2, -2, 4, 4);
    input.isPlayer = true;
    return input;
}

// A start already within one step of the target, here 1 or exactly 7 away, arrives without moving.
// A start 10 away moves the full 7 and arrives, because 3 is left.
TEST(MoveStep, FreeWalkAndArrival) {
    auto far = moveStep(walker({0, 0}, {100, 0}, 7));
    EXPECT_EQ(far.position, (Vec2{7, 0}));
    EXPECT_EQ(far.animation, "walk_right");
    EXPECT_FALSE(far.arrived);
    EXPECT_FALSE(far.blocked);

    auto near = moveStep(walker({0, 0}, {0, 1}, 7));
    EXPECT_EQ(near.position, (Vec2{0, 0}));
    EXPECT_EQ(near.animation, "idle_down");
    EXPECT_TRUE(near.arrived);

    auto last = moveStep(walker({0, 0}, {0, -10}, 7));  // lands within one step of the target
    EXPECT_EQ(last.position, (Vec2{0, -7}));
    EXPECT_EQ(last.animation, "idle_up");
    EXPECT_TRUE(last.arrived);

    auto exact = moveStep(walker({0, 0}, {7, 0}, 7));  // exactly one step away
    EXPECT_EQ(exact.position, (Vec2{0, 0}));
    EXPECT_TRUE(exact.arrived);
}

// Zero, negative, NaN or infinite steps, a zero distance, and non-finite or extreme coordinates
// all end the walk as arrived, with an idle animation.
TEST(MoveStep, UnusableNumbersEndTheWalkInPlace) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { Vec2 from, to; double step; } cases[] = {
        {{0, 0}, {100, 0}, 0}, {{0, 0}, {100, 0}, -5}, {{0, 0}, {100, 0}, nan}, {{0, 0}, {100, 0}, inf},
        {{0, 0}, {0, 0}, 7},   {{nan, 0}, {100, 0}, 7}, {{0, 0}, {inf, 0}, 7},  {{0, 0}, {1e308, -1e308}, 7},
    };
    for (const auto& c : cases) {
        const auto r = moveStep(walker(c.from, c.to, c.step));
        EXPECT_TRUE(r.arrived) << c.step;
        EXPECT_FALSE(r.blocked);
        EXPECT_EQ(r.animation.rfind("idle_", 0), 0u);
        // Skipped for a NaN start, which never compares equal to itself.
        if (std::isfinite(c.from.x)) {
            EXPECT_EQ(r.position, c.from);
        }
    }
}

// A living character in the path cuts the step of 7 to 1.4. A dead character changes nothing, and
// an npc passes through other npcs. Objects block players only: an untyped one must have a corner
// inside, a typed one blocks on any overlap, and a farmable one never blocks. A blocked walker
// stays at its start with idle_right.
TEST(MoveStep, CharactersSlowAndObjectsBlock) {
    struct Case {
        const char* what;
        std::vector<Obstacle> characters;
        std::vector<Obstacle> objects;
        bool npc;
        bool player;
        bool withCollider;
        Vec2 position;
        bool blocked;
    } cases[] = {
        {"living character", {{rect(8, -2, 4, 4), true, false}}, {}, false, true, true, {1.4, 0}, false},
        {"dead character", {{rect(8, -2, 4, 4), false, false}}, {}, false, true, true, {7, 0}, false},
        {"npc through npc", {{rect(8, -2, 4, 4), true, true}}, {}, true, false, true, {7, 0}, false},
        {"npc against a player", {{rect(8, -2, 4, 4), true, false}}, {}, true, false, true, {1.4, 0}, false},
        {"untyped object, corner inside", {}, {{rect(8, -3, 10, 10), false, false}}, false, true, true, {0, 0}, true},
        {"farmable object", {}, {{rect(8, -3, 10, 10), false, true}}, false, true, true, {7, 0}, false},
        {"non-player and an object", {}, {{rect(8, -3, 10, 10), false, false}}, false, false, true, {7, 0}, false},
        {"no collider", {{rect(8, -2, 4, 4), true, false}}, {{rect(8, -3, 10, 10), false, false}}, false, true,
         false, {7, 0}, false},
        {"typed object overlapping without a corner inside", {}, {{rect(6, -1, 10, 1), true, false}}, false, true,
         true, {0, 0}, true},
        {"untyped object without a corner inside", {}, {{rect(6, -1, 10, 1), false, false}}, false, true, true,
         {7, 0}, false},
    };
    for (const auto& c : cases) {
        auto input = walker({0, 0}, {100, 0}, 7);
        input.characters = c.characters;
        input.objects = c.objects;
        input.isNpc = c.npc;
        input.isPlayer = c.player;
        if (!c.withCollider) input.collider.reset();
        const auto r = moveStep(input);
        EXPECT_NEAR(r.position.x, c.position.x, 1e-9) << c.what;
        EXPECT_NEAR(r.position.y, c.position.y, 1e-9) << c.what;
        EXPECT_EQ(r.blocked, c.blocked) << c.what;
        EXPECT_EQ(r.animation, c.blocked ? "idle_right" : "walk_right") << c.what;
    }
}

}  // namespace
}  // namespace talmire::game
