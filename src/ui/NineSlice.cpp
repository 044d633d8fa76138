/*
 * Cuts a destination rect and a texture region into a 3 by 3 grid of quads by pairing four screen
 * positions with four texture coordinates on each axis. The screen cuts use the border clamped to
 * the rect, and the texture cuts use the full border.
 */
#include "ui/NineSlice.h"

#include <algorithm>

namespace talmire::ui {

std::array<render::Quad, 9> nineSlice(const render::TextureRegion& art, const Rect& dst, int border) {
    // The corner size is capped at half the rect so that opposite corners never overlap: a border
    // of 8 on a rect 10 wide gives corners of 5 and an empty middle column.
    const float c = std::min({static_cast<float>(border), dst.w / 2, dst.h / 2});
    const float xs[4] = {dst.x, dst.x + c, dst.x + dst.w - c, dst.x + dst.w};
    const float ys[4] = {dst.y, dst.y + c, dst.y + dst.h - c, dst.y + dst.h};
    const float tw = static_cast<float>(art.textureW), th = static_cast<float>(art.textureH);
    const float left = static_cast<float>(art.x), top = static_cast<float>(art.y);
    const float right = static_cast<float>(art.x + art.w), bottom = static_cast<float>(art.y + art.h);
    const float b = static_cast<float>(border);
    // Texture cuts use the unclamped border, so a squeezed corner still samples the whole corner
    // of the art; dividing by the texture's size turns pixels into 0..1 coordinates.
    const float us[4] = {left / tw, (left + b) / tw, (right - b) / tw, right / tw};
    const float vs[4] = {top / th, (top + b) / th, (bottom - b) / th, bottom / th};
    const int texture = art.texture;

    std::array<render::Quad, 9> quads;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            // Row-major indexing gives the top row first, left to right.
            render::Quad& q = quads[r * 3 + k];
            q.texture = texture;
            q.x = xs[k];
            q.y = ys[r];
            q.w = xs[k + 1] - xs[k];
            q.h = ys[r + 1] - ys[r];
            q.u0 = us[k];
            q.v0 = vs[r];
            q.u1 = us[k + 1];
            q.v1 = vs[r + 1];
        }
    }
    return quads;
}

}  // namespace talmire::ui
