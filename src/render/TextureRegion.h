#pragma once

#include "render/Quad.h"

namespace talmire::render {

// Where an image sits inside a texture, in pixels. Texture 0 marks a failed image.
struct TextureRegion {
    int texture = 0;
    int x = 0, y = 0;  // top-left inside the texture
    int w = 0, h = 0;
    int textureW = 0, textureH = 0;  // size of the whole texture

    // The part (sx, sy, w, h) of the region, relative to its top-left, drawn at (dx, dy) with
    // size (w, h): white, unrotated, normal blending. Sprite sheets pick frames with it.
    Quad quad(double sx, double sy, double w, double h, double dx, double dy) const;
};

}  // namespace talmire::render
