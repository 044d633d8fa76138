/*
 * Keeps one offscreen texture at the requested view size and points the renderer at it between
 * begin and end; end restores the target saved by the last begin, so the calls must pair. The
 * texture is remade only when the size changes. present scales it into an output rectangle as a
 * grid of tiles, each about 256 output pixels across, and rebuilds that grid only when the
 * rectangle or the texture changes.
 */
#include "render/WorldViewTarget.h"

#include <algorithm>

#include "render/Renderer.h"

namespace talmire::render {

namespace {

bool sameRect(const OutputRect& a, const OutputRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

WorldViewTarget::WorldViewTarget(Renderer& renderer) : m_renderer(renderer) {}

WorldViewTarget::~WorldViewTarget() {
    if (m_texture != 0) m_renderer.destroyTexture(m_texture);
}

bool WorldViewTarget::begin(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (m_texture == 0 || width != m_width || height != m_height) {
        if (m_texture != 0) m_renderer.destroyTexture(m_texture);
        m_texture = m_renderer.createTexture(width, height, 1);
        // On a failed creation the size drops to 0, so the next begin tries again.
        m_width = m_texture != 0 ? width : 0;
        m_height = m_texture != 0 ? height : 0;
        // Clearing the cached rectangle makes present rebuild its tiles for the new texture.
        m_stripsFor = {};
    }
    if (m_texture == 0) return false;
    m_previousTarget = m_renderer.target();
    if (!m_renderer.setTarget(m_texture)) return false;
    m_renderer.clear(0xff000000);
    return true;
}

void WorldViewTarget::end() { m_renderer.setTarget(m_previousTarget); }

DrawStats WorldViewTarget::present(const OutputRect& r) {
    // The negated tests also turn away NaN sizes.
    if (m_texture == 0 || !(r.w > 0) || !(r.h > 0)) return {};
    if (!sameRect(r, m_stripsFor)) {
        m_stripsFor = r;
        m_strips.clear();
        const double tw = m_width;
        const double th = m_height;
        const double sx = r.w / tw;
        const double sy = r.h / th;
        // A tile's size in texels comes from 256 output pixels: a 640-wide view shown 1280 wide
        // gives sx = 2 and 128-texel columns. Scales above 256 give 1-texel tiles.
        const int cw = std::max(1, static_cast<int>(256.0 / sx));
        const int ch = std::max(1, static_cast<int>(256.0 / sy));
        for (int row = 0; row < m_height; row += ch) {
            const int h = std::min(ch, m_height - row);
            for (int c = 0; c < m_width; c += cw) {
                const int w = std::min(cw, m_width - c);
                Quad quad;
                quad.texture = m_texture;
                quad.u0 = static_cast<float>(c / tw);
                quad.v0 = static_cast<float>(row / th);
                quad.u1 = static_cast<float>((c + w) / tw);
                quad.v1 = static_cast<float>((row + h) / th);
                quad.x = static_cast<float>(r.x + c * sx);
                quad.y = static_cast<float>(r.y + row * sy);
                quad.w = static_cast<float>(w * sx);
                quad.h = static_cast<float>(h * sy);
                m_strips.addInLayer(0, {}, quad);
            }
        }
        m_strips.build(r.w + r.x + 1, r.h + r.y + 1);
    }
    // Native resolution is switched on only for this one submit.
    m_renderer.setNativeResolution(true);
    const DrawStats stats = m_renderer.submit(m_strips);
    m_renderer.setNativeResolution(false);
    return stats;
}

}  // namespace talmire::render
