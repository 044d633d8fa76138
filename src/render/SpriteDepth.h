#pragma once

#include <optional>
#include <vector>

#include "game/sprites/ColliderShape.h"

namespace talmire::render {

// Entities are sorted by band first, then by the line they stand on.
inline double depthKey(double band, double sortY) { return band * 100000.0 + sortY; }

// The world line a sprite at `y` stands on: an explicit offset wins; without shapes the
// fallback height (when positive) counts from y; else the lowest edge of the shapes, where
// circles and polygons count at their y.
double sortLineY(double y, std::optional<double> explicitOffset, const std::vector<game::ColliderShape>* shapes,
                 std::optional<double> fallbackHeight);

// The lowest bottom among the rects that lie horizontally inside the box and overlap it
// vertically; none when no rect qualifies.
std::optional<double> footprintBottom(const game::Bounds& box, const std::vector<game::Bounds>& rects);

}  // namespace talmire::render
