#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/DrawList.h"
#include "ui/Geometry.h"

namespace talmire::ui {

class Font;
struct Theme;

// The drawing context widgets draw through. Every primitive appends quads to one draw list and
// multiplies its colour's alpha by `opacity`; at opacity 0 or less nothing is appended.
class Painter {
public:
    explicit Painter(render::DrawList& list) : list(&list) {}

    // Set by the widget tree before each widget draws.
    float opacity = 1.0f;

    // Untextured fills draw through the white texel of this font's atlas while it is attached,
    // so that they join the batches of the text and art drawn from the same atlas. Null (the
    // default) keeps them untextured.
    void fillThrough(const Font* font) { atlasFont = font; }

    void fillRect(const Rect& rect, std::uint32_t rgba);
    // The border lies inside the rect.
    void strokeRect(const Rect& rect, std::uint32_t rgba, float width);
    void drawImage(int texture, const Rect& dst, float u0, float v0, float u1, float v1, std::uint32_t tint);

    // Every text operation lays out at most the first kMaxLineBytes (ui/TextFit.h) of its text.

    // Lays glyph quads out into the scratch vector only; false when nothing would show
    // (opacity 0 or a font without an atlas texture).
    bool layoutText(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba);
    // (x, y) is the top-left of the line.
    void drawText(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba);
    // The outline is one glyph grown by a pixel under each glyph (Font::layoutOutline), in the
    // outline colour; the text in its colour on top.
    void drawTextOutlined(const Font& font, float x, float y, std::string_view text, std::uint32_t rgba,
                          std::uint32_t outlineRgba);
    // Centred vertically; align 1 centres horizontally, anything else aligns left. Not clipped.
    void drawTextInRect(const Theme& theme, const Rect& rect, std::string_view text, std::uint32_t rgba, int align);

    // Rows of whole pixels (the close dot).
    void fillCircle(float cx, float cy, float diameter, std::uint32_t rgba);
    // Rows with fractional widths (world overlay markers).
    void fillDisc(float cx, float cy, float radius, std::uint32_t rgba);

private:
    std::uint32_t applyOpacity(std::uint32_t rgba) const;

    render::DrawList* list;
    std::vector<render::Quad> scratch;
    std::vector<render::Quad> outlineScratch;
    const Font* atlasFont = nullptr;
};

}  // namespace talmire::ui
