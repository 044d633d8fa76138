/*
 * Approximates a circular arc with a run of thin quads appended to a draw list. Each quad is
 * centred on the circle at the middle of its segment and rotated to lie along the tangent there.
 */
#include "ui/DrawArc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talmire::ui {
namespace {

constexpr double kSegmentsPerTurn = 48;
// A sweep of a whole number of segments, computed in float, may land a hair above it; that
// must not add a segment.
constexpr double kSegmentSlack = 1e-4;

}  // namespace

void drawArc(render::DrawList& list, float cx, float cy, float radius, float startAngle, float sweep,
             float thickness, std::uint32_t rgba, SolidTexel solid) {
    if (!std::isfinite(sweep)) return;
    constexpr double turn = 2 * std::numbers::pi;
    // A half turn (sweep = pi) gives 24 - 0.0001, which rounds up to 24 segments; a float sweep
    // that works out to 24.00003 still gives 24. A zero or negative sweep gives a count of 1 or
    // less, and the max keeps it at 1.
    const int n = std::max(1, static_cast<int>(std::ceil(sweep * kSegmentsPerTurn / turn - kSegmentSlack)));
    const double step = static_cast<double>(sweep) / n;
    // A tangent segment of length 2r·tan(step/2) reaches exactly to the radii that bound its
    // segment, so neighbouring quads meet there; for r = 100 and a full circle (step ≈ 0.131) w is
    // about 13.1.
    const float w = static_cast<float>(2.0 * radius * std::tan(step / 2));
    for (int i = 0; i < n; ++i) {
        // The middle angle of segment i, where its quad touches the circle.
        const double a = startAngle + (i + 0.5) * step;
        const float px = static_cast<float>(cx + radius * std::cos(a));
        const float py = static_cast<float>(cy + radius * std::sin(a));
        render::Quad q;
        q.x = px - w / 2;
        q.y = py - thickness / 2;
        q.w = w;
        q.h = thickness;
        q.colour = rgba;
        // Degrees, turned a quarter turn from the radius so that the quad's width runs along the
        // tangent.
        q.rotation = static_cast<float>((a + std::numbers::pi / 2) * 180 / std::numbers::pi);
        q.pivotX = px;
        q.pivotY = py;
        // With an atlas texel, all four corners sample the same white texel, so the quad draws in
        // its colour alone but shares the atlas texture.
        if (solid.texture != 0) {
            q.texture = solid.texture;
            q.u0 = q.u1 = solid.u;
            q.v0 = q.v1 = solid.v;
        }
        list.add(q);
    }
}

}  // namespace talmire::ui
