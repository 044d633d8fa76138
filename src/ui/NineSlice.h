#pragma once

#include <array>

#include "render/Quad.h"
#include "render/TextureRegion.h"
#include "ui/Geometry.h"

namespace talmire::ui {

// Nine white quads that frame dst with the art in a region whose corners are `border` pixels.
// Corners keep the whole corner of the art even when squeezed on screen; edges and centre
// stretch. Ordered row by row from the top, left to right.
std::array<render::Quad, 9> nineSlice(const render::TextureRegion& art, const Rect& dst, int border);

}  // namespace talmire::ui
