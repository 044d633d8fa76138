#include "ui/Font.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>

#include "core/Files.h"
#include "render/DrawList.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "ui/TextFit.h"

namespace talmire::ui {
namespace {

const std::filesystem::path kFontPath = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui/fonts/Barlow-Regular.ttf";

const std::filesystem::path kFallbackPath =
    std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui/fonts/DejaVuSansCondensed.ttf";

std::string fontBytes() { return core::readFileBytes(kFontPath).value_or(""); }

std::unique_ptr<Font> uiFont(float pixels = 18) {
    auto font = Font::fromBytes(fontBytes(), pixels);
    EXPECT_TRUE(font) << font.error();
    return font ? std::move(*font) : nullptr;
}

TEST(Font, RejectsWhatIsNotAFont) {
    const testsupport::TempDir temp;
    const auto& folder = temp.path();
    const auto tiny = folder / "tiny.ttf";
    std::ofstream(tiny) << "0123456789";

    EXPECT_EQ(testsupport::errorOf(Font::open(folder / "missing.ttf", 18)), "cannot open font " + (folder / "missing.ttf").string());
    EXPECT_EQ(testsupport::errorOf(Font::open(tiny, 18)), "not a TrueType font: " + tiny.string());

    // Garbage, a collection header cut short, and real fonts whose table directory points past
    // the end of the bytes.
    const std::string real = fontBytes();
    ASSERT_GT(real.size(), 1000u);
    std::string badTableOffset = real;
    badTableOffset[12 + 8] = '\x7f';  // the first table now starts far beyond the file
    const std::string inputs[] = {std::string(200, 'x'), "ttcf\0\1\0\0\0\0\0\1", real.substr(0, 40),
                                  real.substr(0, 300), badTableOffset, std::string(12, '\0')};
    for (const auto& bytes : inputs) {
        auto font = Font::fromBytes(bytes, 18);
        ASSERT_FALSE(font) << bytes.size();
        EXPECT_EQ(font.error(), "not a TrueType font");
    }
}

TEST(Font, MetricsAndMeasuring) {
    auto font = uiFont();
    ASSERT_TRUE(font);
    EXPECT_GT(font->ascent(), 10);
    EXPECT_GE(font->lineHeight(), 18);
    EXPECT_EQ(font->measure(""), (Size{0, static_cast<float>(font->lineHeight())}));

    const float blank = font->measure(" ").w;
    EXPECT_GT(blank, 0);
    EXPECT_GT(font->measure("Hello world").w, font->measure("Hello").w + blank);
    // Broken UTF-8 measures as U+FFFD.
    EXPECT_EQ(font->measure("ab\xC3").w, font->measure("ab\xEF\xBF\xBD").w);
    EXPECT_EQ(font->measure("\xC3\x28").w, font->measure("\xEF\xBF\xBD(").w);
    // Measuring rasterises nothing.
    bool anyCoverage = false;
    for (std::size_t i = 3; i < font->atlasPixels().size(); i += 4) anyCoverage |= font->atlasPixels()[i] != 0;
    EXPECT_FALSE(anyCoverage);
}

TEST(Font, LayoutPlacesGlyphQuadsFromTheAtlas) {
    auto font = uiFont();
    ASSERT_TRUE(font);
    std::vector<render::Quad> quads;
    font->layout("", 0, 0, 0xffffffff, quads);
    EXPECT_TRUE(quads.empty());

    font->layout("H H", 10.4f, 20.6f, 0xff00ff00, quads);
    ASSERT_EQ(quads.size(), 2u);  // the blank draws nothing
    const Glyph& h = font->glyph('H');
    EXPECT_GT(h.w, 0);
    EXPECT_EQ(quads[0].x, 10 + h.xoff);
    EXPECT_EQ(quads[0].y, 21 + font->ascent() + h.yoff);
    EXPECT_EQ(quads[0].w, h.w);
    EXPECT_FLOAT_EQ(quads[0].u0, h.x / 512.0f);
    EXPECT_FLOAT_EQ(quads[0].v1, (h.y + h.h) / 512.0f);
    EXPECT_EQ(quads[0].colour, 0xff00ff00u);
    EXPECT_EQ(quads[0].texture, 0);  // not attached yet
    // The second H sits one "H " further on, give or take the rounding of the pen.
    EXPECT_NEAR(quads[1].x - quads[0].x, font->measure("H ").w, 1.0f);

    const Glyph& blank = font->glyph(' ');
    EXPECT_EQ(blank.w, 0);
    EXPECT_EQ(blank.h, 0);

    // The glyph's coverage is in the atlas at its place, in alpha over white.
    const auto& atlas = font->atlasPixels();
    int covered = 0;
    for (int y = h.y; y < h.y + h.h; ++y)
        for (int x = h.x; x < h.x + h.w; ++x) covered += atlas[(y * 512 + x) * 4 + 3] > 128;
    EXPECT_GT(covered, h.w);
    EXPECT_EQ(atlas[(h.y * 512 + h.x) * 4], 255);
}

// Pairs measure kerned as the face kerns them, each order of a pair on its own, the first time
// and every time after; at 1,000 pixels the rounding of the width is small beside the kerning.
TEST(Font, KernedPairsMeasureAsTheFaceKernsThem) {
    const std::string bytes = fontBytes();
    auto font = Font::fromBytes(bytes, 1000);
    ASSERT_TRUE(font) << font.error();
    stbtt_fontinfo face;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    ASSERT_TRUE(stbtt_InitFont(&face, data, stbtt_GetFontOffsetForIndex(data, 0)));
    int ascender = 0, descender = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&face, &ascender, &descender, &lineGap);
    const float scale = 1000.0f / static_cast<float>(ascender - descender);

    int kerned = 0;
    for (const char* pair : {"AV", "VA", "To", "oT", "LT", "TL", "Yo", "oY", "AT", "TA", "HH"}) {
        const float expected = static_cast<float>(stbtt_GetCodepointKernAdvance(&face, pair[0], pair[1])) * scale;
        kerned += expected != 0;
        const std::string first(1, pair[0]), second(1, pair[1]);
        for (int round = 0; round < 2; ++round) {
            const float kern = (*font)->measure(pair).w - (*font)->measure(first).w - (*font)->measure(second).w;
            EXPECT_NEAR(kern, expected, 2.0f) << pair << ", round " << round;
        }
    }
    EXPECT_GE(kerned, 4) << "the face kerns most of these pairs";
}

// Characters the own face lacks come from the fallback face, in drawing, measuring and wrapping
// alike; kerning never pairs glyphs of two faces.
TEST(Font, AFallbackFaceDrawsAndMeasuresWhatTheOwnFaceLacks) {
    auto font = uiFont();
    ASSERT_TRUE(font);
    const std::string cyrillic =
        "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445";
    EXPECT_FALSE(font->covers(0x221A));
    const float boxes = font->measure(cyrillic).w;

    const std::filesystem::path missing = std::filesystem::path(TALMIRE_SOURCE_DIR) / "no-such-font.ttf";
    EXPECT_EQ(testsupport::errorOf(font->addFallback(missing)), "cannot open font " + missing.string());
    EXPECT_EQ(testsupport::errorOf(font->addFallbackBytes(std::string(200, 'x'))), "not a TrueType font");
    EXPECT_FALSE(font->covers(0x221A)) << "a failed fallback adds nothing";
    auto added = font->addFallback(kFallbackPath);
    ASSERT_TRUE(added) << added.error();

    EXPECT_TRUE(font->covers(0x221A));
    EXPECT_TRUE(font->covers('H'));
    EXPECT_FALSE(font->covers(0x10FFFD));
    EXPECT_NE(font->measure(cyrillic).w, boxes) << "measured with real glyphs, not missing-glyph boxes";

    // Layout and measuring agree across faces: the pen after the root sign moves by its width.
    std::vector<render::Quad> quads;
    font->layout("\u221aH", 0, 0, 0xffffffff, quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_GT(quads[0].w, 0);
    const float root = font->measure("\u221a").w;
    EXPECT_NEAR(quads[1].x - static_cast<float>(font->glyph('H').xoff), root, 1.0f);
    EXPECT_NEAR(font->measure("\u221aH").w, root + font->measure("H").w, 1.0f);

    // Wrapping measures with the fallback too: every line fits.
    const auto measure = [&](std::string_view text) { return font->measure(text).w; };
    const std::vector<std::string> lines = wrapText(cyrillic + " " + cyrillic, 80, measure);
    EXPECT_GT(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_LE(measure(line), 80) << line;
}

TEST(Font, AFullAtlasStopsDrawingButKeepsAdvancing) {
    auto font = uiFont(120);
    ASSERT_TRUE(font);
    // At 120 pixels the atlas holds only some of the printable ASCII characters.
    int placed = 0;
    std::string refused;
    for (char c = '!'; c <= '~'; ++c) {
        if (font->glyph(static_cast<unsigned char>(c)).w > 0)
            ++placed;
        else
            refused += c;
    }
    EXPECT_GT(placed, 5);
    ASSERT_GT(refused.size(), 5u);
    // Refused for good: asking again, or laying it out, draws nothing; its advance still counts.
    const std::string twice(2, refused.back());
    std::vector<render::Quad> quads;
    font->layout(twice, 0, 0, 0xffffffff, quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_GT(font->measure(twice).w, 0);

    // A glyph wider than the whole atlas is refused without touching memory outside it.
    auto huge = uiFont(1500);
    ASSERT_TRUE(huge);
    EXPECT_GT(huge->measure("_").w, 520);  // low enough to fit a shelf, too wide for any
    EXPECT_EQ(huge->glyph('_').w, 0);
    EXPECT_GT(huge->glyph('.').w, 0);  // and smaller ones still fit
}

TEST(Font, AttachUploadsTheAtlasAndNewGlyphsDrawInTheSameFrame) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    render::Renderer& renderer = *window.renderer;
    auto font = uiFont(40);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->attach(renderer));
    const int texture = font->texture();
    EXPECT_NE(texture, 0);
    EXPECT_TRUE(font->attach(renderer));  // nothing more happens
    EXPECT_EQ(font->texture(), texture);

    std::vector<render::Quad> quads;
    font->layout("I", 30, 20, 0xffffffff, quads);  // rasterised after the atlas went up, drawn at once
    ASSERT_EQ(quads.size(), 1u);

    render::DrawList list;
    for (const auto& q : quads) list.add(q);
    list.build(talmire::testing::TestWindow::kWidth, talmire::testing::TestWindow::kHeight);
    renderer.clear(0xff000000);
    renderer.submit(list);
    auto image = renderer.readPixels(0, 0, talmire::testing::TestWindow::kWidth, talmire::testing::TestWindow::kHeight);
    ASSERT_TRUE(image);
    // Lit pixels lie inside the glyph's quad, and the middle of an "I" is lit.
    const auto& q = quads[0];
    int lit = 0, outside = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if (talmire::testing::pixelAt(*image, x, y).r < 128) continue;
            ++lit;
            if (x < q.x || x >= q.x + q.w || y < q.y || y >= q.y + q.h) ++outside;
        }
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(talmire::testing::near(talmire::testing::pixelAt(*image, static_cast<int>(q.x + q.w / 2), static_cast<int>(q.y + q.h / 2)),
                              255, 255, 255, 40));

    // The font gives its texture back when it goes.
    font.reset();
    EXPECT_EQ(renderer.findTexture(texture), nullptr);
}

}  // namespace
}  // namespace talmire::ui
