#pragma once

#include <cstdint>

#include "render/DrawList.h"

namespace talmire::ui {

// An opaque white texel of an atlas: untextured geometry drawn through it batches with the
// atlas. Texture 0 leaves the geometry untextured.
struct SolidTexel {
    int texture = 0;
    float u = 0, v = 0;
};

// Appends an arc as rotated untextured quads, one per 1/48 of a turn (a full circle is 48
// segments), each as wide as its chord. Angles are in radians, 0 pointing right and growing
// clockwise on screen; the colour is used as given. A sweep that is not finite draws nothing.
void drawArc(render::DrawList& list, float cx, float cy, float radius, float startAngle, float sweep,
             float thickness, std::uint32_t rgba, SolidTexel solid = {});

}  // namespace talmire::ui
