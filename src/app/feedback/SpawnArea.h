#pragma once

#include "render/Camera.h"

namespace talmire::app {

// How far outside the view the world particle spawners still spawn, in world units.
inline constexpr double kSpawnMargin = 100;

// True for a point inside the visible world rectangle widened by the margin (bounds inclusive).
inline bool inSpawnArea(const render::WorldRect& view, double x, double y) {
    return x >= view.x - kSpawnMargin && x <= view.x + view.w + kSpawnMargin && y >= view.y - kSpawnMargin &&
           y <= view.y + view.h + kSpawnMargin;
}

}  // namespace talmire::app
