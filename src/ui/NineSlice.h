#pragma once

#include <array>

#include "render/Quad.h"
#include "ui/Geometry.h"

namespace talmire::ui {

// Nine white quads that frame dst with a texture whose corners are `border` pixels. Corners keep
// the whole corner of the art even when squeezed on screen; edges and centre stretch. Ordered row
// by row from the top, left to right.
std::array<render::Quad, 9> nineSlice(int texture, const Rect& dst, int textureW, int textureH, int border);

}  // namespace talmire::ui
