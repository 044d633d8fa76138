#include "ui/NineSlice.h"

#include <algorithm>

namespace talmire::ui {

std::array<render::Quad, 9> nineSlice(int texture, const Rect& dst, int textureW, int textureH, int border) {
    const float c = std::min({static_cast<float>(border), dst.w / 2, dst.h / 2});
    const float bu = static_cast<float>(border) / static_cast<float>(textureW);
    const float bv = static_cast<float>(border) / static_cast<float>(textureH);
    const float xs[4] = {dst.x, dst.x + c, dst.x + dst.w - c, dst.x + dst.w};
    const float ys[4] = {dst.y, dst.y + c, dst.y + dst.h - c, dst.y + dst.h};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};

    std::array<render::Quad, 9> quads;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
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
