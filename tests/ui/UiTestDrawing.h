#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/DrawList.h"
#include "render/Quad.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

// A window with the shipped UI font attached, so that text draws glyph quads, and helpers
// to compare drawn quads with the quads the painter makes for a text.
namespace talmire::ui::testing {

// The shipped UI font at this size; null (and a failed expectation) when it cannot be opened.
inline std::unique_ptr<Font> openUiFont(float pixels = 18) {
    auto font = Font::open(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf", pixels);
    EXPECT_TRUE(font.has_value()) << font.error();
    return font ? std::move(*font) : nullptr;
}

inline Rect rectOf(const render::Quad& q) { return Rect{q.x, q.y, q.w, q.h}; }

// The quads the root's tree draws, in drawing order.
inline std::vector<render::Quad> drawnQuads(UiRoot& root) {
    render::DrawList list;
    root.drawInto(list);
    return list.quads();
}

struct FontFixture : ::testing::Test {
    talmire::testing::TestWindow window;
    std::unique_ptr<Font> font;
    Theme theme;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        auto opened = Font::open(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf", 18);
        ASSERT_TRUE(opened.has_value()) << opened.error();
        font = std::move(*opened);
        ASSERT_TRUE(font->attach(*window.renderer));
        theme.font = font.get();
    }

    float lineHeight() const { return static_cast<float>(font->lineHeight()); }
    float width(std::string_view text) const { return font->measure(text).w; }

    // The quads Painter::drawText gives for the text at (x, y).
    std::vector<render::Quad> textQuads(float x, float y, std::string_view text, std::uint32_t colour) const {
        render::DrawList list;
        Painter painter(list);
        painter.drawText(*font, x, y, text, colour);
        return list.quads();
    }

    // The quads Painter::drawTextOutlined gives.
    std::vector<render::Quad> outlinedQuads(float x, float y, std::string_view text, std::uint32_t colour,
                                            std::uint32_t outline) const {
        render::DrawList list;
        Painter painter(list);
        painter.drawTextOutlined(*font, x, y, text, colour, outline);
        return list.quads();
    }
};

// True when `expected` appears in `quads` starting at `from`, by rect, colour and texture.
inline bool sameQuadsAt(const std::vector<render::Quad>& quads, std::size_t from,
                        const std::vector<render::Quad>& expected) {
    if (expected.empty() || quads.size() < from + expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const render::Quad& a = quads[from + i];
        const render::Quad& b = expected[i];
        if (rectOf(a) != rectOf(b) || a.colour != b.colour || a.texture != b.texture) return false;
    }
    return true;
}

// The index at which `expected` appears in `quads`, or -1.
inline int findQuads(const std::vector<render::Quad>& quads, const std::vector<render::Quad>& expected) {
    for (std::size_t from = 0; from < quads.size(); ++from)
        if (sameQuadsAt(quads, from, expected)) return static_cast<int>(from);
    return -1;
}

}  // namespace talmire::ui::testing
