#pragma once

#include <cstdint>

namespace talmire::render {

// One drawable rectangle of a draw list. Texture 0 draws the colour alone.
struct Quad {
    int texture = 0;
    float x = 0, y = 0;  // destination top-left, in view units
    float w = 0, h = 0;
    float u0 = 0, v0 = 0;  // texture coordinates of the top-left corner
    float u1 = 1, v1 = 1;  // and of the bottom-right corner
    std::uint32_t colour = 0xffffffff;  // 0xAABBGGRR; multiplies the texture
    float rotation = 0;                 // degrees, clockwise on screen
    float pivotX = 0, pivotY = 0;       // absolute point the quad rotates about
    int blend = 0;                      // 0 normal, 1 additive, 2 modulate
};

}  // namespace talmire::render
