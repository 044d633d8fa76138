/*
 * Turns widget drawing calls into quads appended to one draw list, scaling each colour's alpha by
 * the painter's opacity. Fills can borrow the solid texel of an attached font atlas so they share
 * its texture. Text goes through a reused scratch vector: layoutText fills it, and drawText and
 * drawTextOutlined then copy it into the list, the outline quads first so the text lies on top.
 */
#include "ui/Painter.h"

#include <algorithm>
#include <cmath>

#include "ui/Font.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::ui {

std::uint32_t Painter::applyOpacity(std::uint32_t rgba) const {
    // The negated test also leaves colours unchanged for NaN and for opacities above 1, so alpha
    // is never raised; alpha 0xff at 0.5 becomes lround(127.5) = 128.
    if (!(opacity < 1.0f)) return rgba;
    const auto alpha = static_cast<std::uint32_t>(std::lround(static_cast<double>(rgba >> 24) * opacity));
    return (rgba & 0x00ffffffu) | (alpha << 24);
}

void Painter::fillRect(const Rect& rect, std::uint32_t rgba) {
    if (opacity <= 0) return;
    render::Quad quad;
    quad.x = rect.x;
    quad.y = rect.y;
    quad.w = rect.w;
    quad.h = rect.h;
    quad.colour = applyOpacity(rgba);
    // Equal u0 and u1, and equal v0 and v1, make the whole quad sample the single solid texel,
    // tinted by the colour; without a texel the quad stays untextured.
    if (atlasFont && atlasFont->texture() != 0) {
        if (const auto texel = atlasFont->solidTexel()) {
            quad.texture = atlasFont->texture();
            quad.u0 = quad.u1 = texel->first;
            quad.v0 = quad.v1 = texel->second;
        }
    }
    list->add(quad);
}

void Painter::strokeRect(const Rect& r, std::uint32_t rgba, float t) {
    // Top and bottom span the full width and the sides fill only the height between them, so
    // corners are not drawn twice and translucent borders blend evenly; a 20-pixel-high rect with
    // width 2 gets sides 16 high.
    fillRect({r.x, r.y, r.w, t}, rgba);
    fillRect({r.x, r.y + r.h - t, r.w, t}, rgba);
    fillRect({r.x, r.y + t, t, r.h - 2 * t}, rgba);
    fillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, rgba);
}

void Painter::drawImage(int texture, const Rect& dst, float u0, float v0, float u1, float v1, std::uint32_t tint) {
    if (opacity <= 0) return;
    render::Quad quad;
    quad.texture = texture;
    quad.x = dst.x;
    quad.y = dst.y;
    quad.w = dst.w;
    quad.h = dst.h;
    quad.u0 = u0;
    quad.v0 = v0;
    quad.u1 = u1;
    quad.v1 = v1;
    quad.colour = applyOpacity(tint);
    list->add(quad);
}

bool Painter::layoutText(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba) {
    if (opacity <= 0 || font.texture() == 0) return false;
    // The scratch vector is reused between calls to keep its allocation, so it must be cleared
    // each time.
    scratch.clear();
    font.layout(boundedPrefix(text, kMaxLineBytes), x, y, applyOpacity(rgba), scratch);
    return true;
}

void Painter::drawText(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba) {
    if (!layoutText(font, x, y, text, rgba)) return;
    for (const render::Quad& quad : scratch) list->add(quad);
}

void Painter::drawTextOutlined(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba,
                               std::uint32_t outlineRgba) {
    if (!layoutText(font, x, y, text, rgba)) return;
    // One grown glyph per character under the text, rather than eight shifted copies of it:
    // a ninth of the quads and of the pixels blended.
    outlineScratch.clear();
    // Outline quads are appended before the text quads, so the text is blended over its outline.
    font.layoutOutline(boundedPrefix(text, kMaxLineBytes), x, y, applyOpacity(outlineRgba), outlineScratch);
    for (const render::Quad& quad : outlineScratch) list->add(quad);
    for (const render::Quad& quad : scratch) list->add(quad);
}

void Painter::drawTextInRect(const Theme& theme, const Rect& rect, std::string_view text, std::uint32_t rgba,
                             int align) {
    if (!theme.font || text.empty()) return;
    const Font& font = *theme.font;
    float x = rect.x;
    // Centres one line vertically; the line may overflow a rect shorter than the font's line
    // height.
    const float y = rect.y + (rect.h - static_cast<float>(font.lineHeight())) * 0.5f;
    const std::string_view shown = boundedPrefix(text, kMaxLineBytes);
    if (align == 1) x += (rect.w - font.measure(shown).w) * 0.5f;
    drawText(font, x, y, shown, rgba);
}

void Painter::fillCircle(float cx, float cy, float diameter, std::uint32_t rgba) {
    const float r = diameter / 2;
    // One row per whole pixel of the diameter, with half-widths rounded: for diameter 22 the top
    // row's half-width is round(sqrt(121 - 110.25)) = 3, a 6-pixel span.
    const int rows = static_cast<int>(diameter);
    for (int i = 0; i < rows; ++i) {
        const float dy = static_cast<float>(i) + 0.5f - r;
        const float half = std::round(std::sqrt(std::max(0.0f, r * r - dy * dy)));
        if (half <= 0) continue;
        fillRect({std::round(cx - half), cy - r + static_cast<float>(i), 2 * half, 1}, rgba);
    }
}

void Painter::fillDisc(float cx, float cy, float radius, std::uint32_t rgba) {
    // Rows run from -ceil(radius) to ceil(radius) - 1 around cy, each as wide as the circle at its
    // middle, without rounding.
    const int n = static_cast<int>(std::ceil(radius));
    for (int i = -n; i < n; ++i) {
        const float mid = static_cast<float>(i) + 0.5f;
        const float half = std::sqrt(std::max(0.0f, radius * radius - mid * mid));
        if (half <= 0) continue;
        fillRect({cx - half, cy + static_cast<float>(i), 2 * half, 1}, rgba);
    }
}

}  // namespace talmire::ui
