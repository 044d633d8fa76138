/*
 * Tests how Painter turns fills, strokes, circles, discs, nine-slices and text into quads in a
 * DrawList. Each Painter appends to the list it was built on, so each test reads list.quads() back
 * in drawing order. Painter.opacity scales every quad's alpha. Text needs a Font whose atlas is
 * attached to the test window's renderer: the PainterText fixture loads and attaches one, and
 * points its Theme at that font.
 */
#include "ui/Painter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiTestDrawing.h"
#include "core/Files.h"
#include "ui/Font.h"
#include "ui/NineSlice.h"
#include "support/TestWindow.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

using testing::rectOf;

// Alpha scales and rounds to nearest: 0.5 × 0xff = 127.5 gives 0x80, and 0.5 × 0xe6 (230) gives
// 115 = 0x73. Opacity at or below zero drops the quad, and 3.0 leaves alpha 0x10 as it is, so it
// never raises alpha.
TEST(Painter, OpacityScalesAlphaAndZeroDrawsNothing) {
    struct Case {
        float opacity;
        std::uint32_t colour;
        std::size_t quads;
        std::uint32_t drawn;
    } cases[] = {
        {1.0f, 0xff123456, 1, 0xff123456}, {0.5f, 0xff123456, 1, 0x80123456}, {0.5f, 0xe6241c1e, 1, 0x73241c1e},
        {0.0f, 0xffffffff, 0, 0},          {-1.0f, 0xffffffff, 0, 0},          {3.0f, 0x10ffffff, 1, 0x10ffffff},
    };
    for (const auto& c : cases) {
        render::DrawList list;
        Painter painter(list);
        painter.opacity = c.opacity;
        painter.fillRect({1, 2, 3, 4}, c.colour);
        painter.drawImage(5, {0, 0, 1, 1}, 0, 0, 1, 1, c.colour);
        // Each case draws twice, once with fillRect and once with drawImage, so the list holds
        // twice the expected count.
        ASSERT_EQ(list.quads().size(), c.quads * 2) << c.opacity;
        if (c.quads == 0) continue;
        EXPECT_EQ(list.quads()[0].colour, c.drawn) << c.opacity;
        EXPECT_EQ(list.quads()[1].colour, c.drawn) << c.opacity;
        EXPECT_EQ(list.quads()[0].texture, 0);
        EXPECT_EQ(rectOf(list.quads()[0]), (Rect{1, 2, 3, 4}));
        EXPECT_EQ(list.quads()[1].texture, 5);
    }
}

TEST(Painter, StrokeLiesInsideTheRect) {
    render::DrawList list;
    Painter painter(list);
    painter.strokeRect({0, 0, 10, 10}, 0xffffffff, 1);
    ASSERT_EQ(list.quads().size(), 4u);
    // The top and bottom edges span the full width. The sides are shortened by the thickness on
    // both ends (10 − 2 = 8), so no corner pixel is drawn twice.
    EXPECT_EQ(rectOf(list.quads()[0]), (Rect{0, 0, 10, 1}));
    EXPECT_EQ(rectOf(list.quads()[1]), (Rect{0, 9, 10, 1}));
    EXPECT_EQ(rectOf(list.quads()[2]), (Rect{0, 1, 1, 8}));
    EXPECT_EQ(rectOf(list.quads()[3]), (Rect{9, 1, 1, 8}));
}

// The circle gives 14 one-pixel rows starting at 23 = 30 − 7. Each row has a whole x and an even
// width, so its centre x + w/2 sits on a whole pixel rather than at 20.3.
TEST(Painter, CirclesHaveWholePixelRowsAndDiscsFractionalOnes) {
    render::DrawList list;
    Painter painter(list);
    painter.fillCircle(20.3f, 30, 14, 0xffffffff);
    ASSERT_EQ(list.quads().size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        const auto& q = list.quads()[i];
        EXPECT_EQ(q.h, 1);
        EXPECT_EQ(q.y, 23 + static_cast<float>(i));
        EXPECT_EQ(std::fmod(q.w, 2.0f), 0.0f) << q.w;
        EXPECT_EQ(q.x, std::round(q.x));
    }

    list.clear();
    painter.fillDisc(50, 50, 7, 0xffffffff);
    ASSERT_EQ(list.quads().size(), 14u);
    int fractional = 0;
    for (const auto& q : list.quads()) {
        fractional += q.w != std::round(q.w);
        // A disc keeps its exact centre at 50, with fractional row widths, and starts at 43 = 50 −
        // 7.
        EXPECT_NEAR(q.x + q.w / 2, 50, 1e-4);
    }
    EXPECT_GT(fractional, 10);
    EXPECT_EQ(list.quads().front().y, 43);
}

TEST(NineSlice, CornersKeepTheWholeArtCornerWhenSqueezed) {
    // The target is only 10 wide, so it cannot hold two 8-pixel corners. Each corner gets 5 on
    // screen while still sampling the full 8/24 of the art, and the middle row is 40 − 10 = 30
    // tall.
    const auto quads = nineSlice({4, 0, 0, 24, 48, 24, 48}, {100, 200, 10, 40}, 8);
    const float bu = 8.0f / 24, bv = 8.0f / 48;
    // Top-left corner: 5 by 5 on screen, the whole 8-pixel corner of the art.
    EXPECT_EQ(rectOf(quads[0]), (Rect{100, 200, 5, 5}));
    EXPECT_FLOAT_EQ(quads[0].u1, bu);
    EXPECT_FLOAT_EQ(quads[0].v1, bv);
    // The centre column is 0 wide; the middle row stretches.
    EXPECT_EQ(quads[1].w, 0);
    EXPECT_EQ(quads[4].w, 0);
    EXPECT_EQ(quads[4].h, 30);
    EXPECT_EQ(rectOf(quads[8]), (Rect{105, 235, 5, 5}));
    EXPECT_FLOAT_EQ(quads[8].u0, 1 - bu);
    EXPECT_FLOAT_EQ(quads[8].v0, 1 - bv);
    EXPECT_EQ(quads[8].u1, 1);
    for (const auto& q : quads) {
        EXPECT_EQ(q.texture, 4);
        EXPECT_EQ(q.colour, 0xffffffffu);
    }
    // Art inside a larger atlas: the texture coordinates stay within its region.
    const auto inAtlas = nineSlice({4, 100, 50, 24, 48, 512, 512}, {0, 0, 60, 60}, 8);
    EXPECT_FLOAT_EQ(inAtlas[0].u0, 100.0f / 512);
    EXPECT_FLOAT_EQ(inAtlas[0].u1, 108.0f / 512);
    EXPECT_FLOAT_EQ(inAtlas[4].v0, 58.0f / 512);
    EXPECT_FLOAT_EQ(inAtlas[8].u1, 124.0f / 512);
    EXPECT_FLOAT_EQ(inAtlas[8].v1, 98.0f / 512);
    // Row by row, left to right.
    EXPECT_EQ(quads[3].x, 100);
    EXPECT_EQ(quads[3].y, 205);
}

class PainterText : public ::testing::Test {
protected:
    void SetUp() override {
        auto bytes = core::readFileBytes(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf");
        ASSERT_TRUE(bytes);
        auto loaded = Font::fromBytes(std::move(*bytes), 18);
        ASSERT_TRUE(loaded);
        font = std::move(*loaded);
        ASSERT_TRUE(window.ok());
        ASSERT_TRUE(font->attach(*window.renderer));
        theme.font = font.get();
    }

    // The list must be declared before the painter, since members build in declaration order and
    // the painter is bound to the list.
    talmire::testing::TestWindow window;
    std::unique_ptr<Font> font;
    Theme theme;
    render::DrawList list;
    Painter painter{list};
};

TEST_F(PainterText, TextNeedsAnAttachedFontAndOpacity) {
    auto detached = Font::fromBytes(core::readFileBytes(std::string(TALMIRE_SOURCE_DIR) +
                                                        "/assets_ui/fonts/Barlow-Regular.ttf")
                                        .value(),
                                    18);
    ASSERT_TRUE(detached);
    // A font that was never attached has no texture, so layoutText reports failure and drawText
    // adds nothing.
    EXPECT_FALSE(painter.layoutText(**detached, 0, 0, "abc", 0xffffffff));
    painter.drawText(**detached, 0, 0, "abc", 0xffffffff);
    EXPECT_TRUE(list.quads().empty());

    painter.drawTextInRect(Theme{}, {0, 0, 100, 30}, "abc", 0xffffffff, 0);  // a theme without a font
    painter.drawTextInRect(theme, {0, 0, 100, 30}, "", 0xffffffff, 0);
    EXPECT_TRUE(list.quads().empty());

    painter.opacity = 0;
    painter.drawText(*font, 0, 0, "abc", 0xffffffff);
    EXPECT_TRUE(list.quads().empty());
    painter.opacity = 0.5f;
    painter.drawText(*font, 0, 0, "abc", 0xffffffff);
    // One quad per glyph of "abc". Half opacity turns alpha 0xff into 0x80, and the quads use the
    // attached font's texture.
    ASSERT_EQ(list.quads().size(), 3u);
    EXPECT_EQ(list.quads()[0].colour, 0x80ffffffu);
    EXPECT_EQ(list.quads()[0].texture, font->texture());
}

TEST_F(PainterText, OutlineDrawsOneGrownGlyphUnderEachGlyph) {
    painter.drawTextOutlined(*font, 10, 10, "ab", 0xffffffff, 0xff000000);
    ASSERT_EQ(list.quads().size(), 4u);
    // Both outline quads come before both glyph quads, so the outlines draw underneath.
    for (int k = 0; k < 2; ++k) {
        const auto& outline = list.quads()[k];
        const auto& glyph = list.quads()[k + 2];
        EXPECT_EQ(glyph.colour, 0xffffffffu);
        EXPECT_EQ(outline.colour, 0xff000000u);
        EXPECT_EQ(outline.texture, glyph.texture);
        EXPECT_EQ(rectOf(outline), (Rect{glyph.x - 1, glyph.y - 1, glyph.w + 2, glyph.h + 2}));
    }
    // Every pixel next to a covered one is covered at least as much in the grown glyph.
    const Glyph& g = font->glyph('a');
    const Glyph& o = font->outlineGlyph('a');
    EXPECT_EQ(o.w, g.w + 2);
    // The atlas is RGBA with a row stride of kAtlasSize pixels, and coverage is in byte 3.
    const auto alpha = [&](int x, int y) { return font->atlasPixels()[(y * Font::kAtlasSize + x) * 4 + 3]; };
    int checked = 0;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const int a = alpha(g.x + x, g.y + y);
            if (a == 0) continue;
            // Glyph pixel (x, y) lands at (x + 1, y + 1) in the grown glyph, so dx and dy from 0
            // to 2 walk its eight neighbours and skip the pixel itself.
            for (int dy = 0; dy <= 2; ++dy)
                for (int dx = 0; dx <= 2; ++dx)
                    if (dx != 1 || dy != 1) {
                        EXPECT_GE(alpha(o.x + x + dx, o.y + y + dy), a) << x << "," << y;
                    }
            ++checked;
        }
    EXPECT_GT(checked, 5);
}

TEST_F(PainterText, TextInRectCentresVerticallyAndOptionallyHorizontally) {
    const Rect rect{10, 20, 200, 40};
    const float width = font->measure("Menu").w;
    float xs[3];
    int align[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        list.clear();
        // Alignments 0 and 2 start at the rect's left edge, and 1 centres by width. Every
        // alignment centres vertically: y = 20 + (40 − lineHeight)/2.
        painter.drawTextInRect(theme, rect, "Menu", 0xffffffff, align[i]);
        std::vector<render::Quad> expected;
        const float x = align[i] == 1 ? 10 + (200 - width) * 0.5f : 10;
        font->layout("Menu", x, 20 + (40 - font->lineHeight()) * 0.5f, 0xffffffff, expected);
        ASSERT_EQ(list.quads().size(), expected.size());
        EXPECT_EQ(list.quads()[0].x, expected[0].x);
        EXPECT_EQ(list.quads()[0].y, expected[0].y);
        xs[i] = list.quads()[0].x;
    }
    EXPECT_EQ(xs[0], xs[2]);  // align 2 is left
    // Centring moves the text by (200 − width)/2, which is more than 50 only while "Menu" measures
    // under 100 pixels.
    EXPECT_GT(xs[1], xs[0] + 50);
}

}  // namespace
}  // namespace talmire::ui
