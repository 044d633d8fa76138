/*
 * Turns a pixel sub-rectangle of the region into texture coordinates by dividing by the whole
 * texture's size; example: x 64 in a 256 page, sx 16, width 32 gives u 0.3125 to 0.4375.
 */
#include "render/TextureRegion.h"

namespace talmire::render {

Quad TextureRegion::quad(double sx, double sy, double qw, double qh, double dx, double dy) const {
    Quad q;
    q.texture = texture;
    q.x = static_cast<float>(dx);
    q.y = static_cast<float>(dy);
    q.w = static_cast<float>(qw);
    q.h = static_cast<float>(qh);
    const double tw = textureW, th = textureH;
    q.u0 = static_cast<float>((x + sx) / tw);
    q.v0 = static_cast<float>((y + sy) / th);
    q.u1 = static_cast<float>((x + sx + qw) / tw);
    q.v1 = static_cast<float>((y + sy + qh) / th);
    return q;
}

}  // namespace talmire::render
