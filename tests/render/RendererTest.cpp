/*
 * Tests the Renderer wrapper over SDL: how a window size becomes a logical size, creation errors,
 * texture ids, drawing quads into the window or a target texture, blend modes, pixel read-back
 * through scaling and letterboxing, and the counters kept per draw. Most tests use the
 * RendererWindow fixture, whose drawQuad builds a one-quad DrawList against the window size and
 * submits it, and whose read() fetches the whole window. Colours are packed as 0xAABBGGRR
 * throughout, so 0xff2050e0 is red e0, green 50, blue 20. Drawing always goes add, build, submit;
 * read-backs come after the submit they check.
 */
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "support/ErrorOf.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::near;
using testing::pixelAt;
using testing::TestWindow;

// The table shows heights up to 1441 kept as they are, while taller windows shrink by tenths until
// the height is at most 1441, but never below half. 3840 x 2160 at 0.7 would be 1512 high, so it
// stops at 0.6 for 2304 x 1296. 7680 x 4320 and 1280 x 3000 stop at the half even though their
// heights stay above 1441. 2000 x 1442 at 0.9 gives 1297.8, which rounds to 1298. Zero and one
// pixel heights pass through unchanged.
TEST(ComputeLogicalSize, ScalesTallWindowsDownByTenths) {
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {
        {1920, 1080, 1920, 1080}, {2560, 1440, 2560, 1440}, {3440, 1441, 3440, 1441}, {2000, 1442, 1800, 1298},
        {2560, 1600, 2304, 1440}, {3840, 2160, 2304, 1296}, {7680, 4320, 3840, 2160}, {5120, 2880, 2560, 1440},
        {1280, 3000, 640, 1500},  {1600, 1600, 1440, 1440}, {1280, 0, 1280, 0},       {800, 1, 800, 1},
    };
    // Streaming the size names the failing case, because one test covers the whole table.
    for (const auto& c : cases)
        EXPECT_EQ(computeLogicalSize(c.w, c.h), (PixelSize{c.expectW, c.expectH})) << c.w << "x" << c.h;
}

TEST(Renderer, CreationErrors) {
    // A null window is refused with this exact message.
    EXPECT_EQ(testsupport::errorOf(Renderer::create({nullptr, false, {}})), "renderer needs a window");
    TestWindow shared;
    ASSERT_TRUE(shared.window);
    // The window's own renderer is dropped first, so the failure below comes from the driver name
    // rather than from the window already having a renderer.
    shared.renderer.reset();
    auto result = Renderer::create({shared.window, false, "no-such-driver"});
    ASSERT_FALSE(result);
    // SDL failures come back prefixed with the SDL call that failed.
    EXPECT_TRUE(result.error().starts_with("SDL_CreateRenderer: ")) << result.error();
}

// Fixture that owns one TestWindow with its renderer. Each test draws into it and reads it back.
class RendererWindow : public ::testing::Test {
protected:
    // Stops the test at once when the window or renderer could not be opened, printing SDL's own
    // error.
    void SetUp() override { ASSERT_TRUE(w.ok()) << SDL_GetError(); }

    Renderer& r() { return *w.renderer; }

    // One untextured or textured quad, built and submitted.
    void drawQuad(float x, float y, float size, std::uint32_t colour, int texture = 0, int blend = 0) {
        DrawList list;
        Quad q;
        q.texture = texture;
        q.x = x;
        q.y = y;
        q.w = size;
        q.h = size;
        q.colour = colour;
        q.blend = blend;
        list.add(q);
        // Built against the window size, so the quad's coordinates are window pixels.
        list.build(TestWindow::kWidth, TestWindow::kHeight);
        r().submit(list);
    }

    // Reads the whole window. On failure the error is recorded and an empty Image comes back, so
    // later size checks fail instead of the test stopping here.
    assets::Image read() {
        auto image = r().readPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : assets::Image{};
    }

    TestWindow w;
};

// The fixture window is not scaled, so the logical and output sizes both equal the TestWindow
// constants. A maximum texture size of 0 is allowed, and later tests read it as "no limit
// reported".
TEST_F(RendererWindow, ReportsItsSizesAndName) {
    EXPECT_EQ(r().logicalSize(), (PixelSize{TestWindow::kWidth, TestWindow::kHeight}));
    EXPECT_EQ(r().outputSize(), (PixelSize{TestWindow::kWidth, TestWindow::kHeight}));
    EXPECT_FALSE(r().name().empty());
    EXPECT_GE(r().maxTextureSize(), 0);
}

// Ids start at 1 and only increase; 0 means creation failed. After 1 is destroyed the next id is
// 3, not 1. Destroying 0 or an unknown id does nothing.
TEST_F(RendererWindow, TextureIdsAreNeverReusedAndSizesAreChecked) {
    EXPECT_EQ(r().createTexture(0, 10, 0), 0);
    EXPECT_EQ(r().createTexture(10, -1, 0), 0);
    const int first = r().createTexture(4, 4, 0);
    const int second = r().createTexture(4, 4, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    r().destroyTexture(first);
    EXPECT_EQ(r().findTexture(first), nullptr);
    EXPECT_NE(r().findTexture(second), nullptr);
    EXPECT_EQ(r().createTexture(4, 4, 0), 3);
    r().destroyTexture(0);
    r().destroyTexture(999);
    EXPECT_EQ(r().findTexture(0), nullptr);
    // The oversize checks run only when the renderer reports a maximum.
    if (const int max = r().maxTextureSize(); max > 0) {
        EXPECT_EQ(r().createTexture(max + 1, 16, 0), 0);
        EXPECT_EQ(r().createTexture(16, max + 1, 0), 0);
    }
    const std::uint32_t pixel = 0xffffffff;
    // Updating a destroyed id fails; the last argument is the row pitch in bytes, 4 for one RGBA
    // pixel.
    EXPECT_FALSE(r().updateTexture(first, 0, 0, 1, 1, &pixel, 4));
    EXPECT_TRUE(r().updateTexture(3, 0, 0, 1, 1, &pixel, 4));
}

TEST_F(RendererWindow, DrawsAFilledRectangle) {
    r().clear(0xff000000);
    drawQuad(20, 30, 40, 0xff2050e0);  // r 0xe0, g 0x50, b 0x20
    const assets::Image image = read();
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(TestWindow::kWidth * TestWindow::kHeight * 4));
    // The quad covers 20..60 by 30..70: pixels just inside two corners carry its colour, and
    // pixels just past the left, right and bottom edges stay black.
    EXPECT_TRUE(near(pixelAt(image, 21, 31), 0xe0, 0x50, 0x20));
    EXPECT_TRUE(near(pixelAt(image, 58, 68), 0xe0, 0x50, 0x20));
    EXPECT_TRUE(near(pixelAt(image, 19, 31), 0, 0, 0));
    EXPECT_TRUE(near(pixelAt(image, 61, 50), 0, 0, 0));
    EXPECT_TRUE(near(pixelAt(image, 30, 71), 0, 0, 0));
}

TEST_F(RendererWindow, DrawsATexturedQuadTintedByItsColour) {
    // 16 x 16 texture in quadrants: red, green / blue, white.
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // RGBA bytes, four per pixel, so a row is 64 bytes, the pitch passed to updateTexture.
            std::uint8_t* p = &pixels[(y * 16 + x) * 4];
            const bool right = x >= 8, bottom = y >= 8;
            // Red is set where right equals bottom, in the top-left and bottom-right quadrants;
            // with green and blue it gives red, green, blue and white.
            p[0] = right == bottom ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    }
    const int texture = r().createTexture(16, 16, 0);
    ASSERT_NE(texture, 0);
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 16, 16, pixels.data(), 64));
    r().clear(0xff000000);
    // A 40-pixel quad stretches the 16 texels, so the quadrant border falls at 30; the samples at
    // 15 and 45 sit inside each quadrant.
    drawQuad(10, 10, 40, 0xffffffff, texture);
    drawQuad(60, 10, 40, 0xff808080, texture);  // grey tint halves every channel
    const assets::Image image = read();
    EXPECT_TRUE(near(pixelAt(image, 15, 15), 255, 0, 0));
    EXPECT_TRUE(near(pixelAt(image, 45, 15), 0, 255, 0));
    EXPECT_TRUE(near(pixelAt(image, 15, 45), 0, 0, 255));
    EXPECT_TRUE(near(pixelAt(image, 45, 45), 255, 255, 255));
    // In the second quad, which spans 60..100, the point 95,45 lies in the white quadrant, and the
    // 0x80 tint brings it to about 128.
    EXPECT_TRUE(near(pixelAt(image, 95, 45), 128, 128, 128));

    // A destroyed id draws untextured: the vertex colour alone.
    r().destroyTexture(texture);
    // After a destroy the id is unknown, and the quad is drawn as if untextured.
    drawQuad(110, 10, 20, 0xff00ff00, texture);
    EXPECT_TRUE(near(pixelAt(read(), 115, 15), 0, 255, 0));
}

// The background 0xff2864c8 is (200, 100, 40). Normal blending of white at alpha 0x80 goes
// halfway, giving 228, 178, 148. Additive 0xff003264 adds (100, 50, 0), so red clamps at 255.
// Modulate by (255, 128, 0) gives 200, 50, 0. A textured additive quad at half alpha adds about
// 128 to each channel: 255, 228, 168. Blend 7 with half-alpha black halves the background, as
// normal blending would.
TEST_F(RendererWindow, BlendModes) {
    const std::uint8_t white[] = {255, 255, 255, 255};
    const int texture = r().createTexture(1, 1, 0);
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, white, 4));

    struct Case {
        int texture, blend;
        std::uint32_t colour;
        int r, g, b;
    } cases[] = {
        // Over a (200, 100, 40) background.
        {0, 0, 0x80ffffff, 228, 178, 148},        // normal: half-way to white
        {0, 1, 0xff003264, 255, 150, 40},         // additive: 200+100 clamps, 100+50
        {0, 2, 0xff0080ff, 200, 50, 0},           // modulate: multiplies
        {texture, 1, 0x80ffffff, 255, 228, 168},  // additive weighs the source by its alpha
        {texture, 2, 0xff808080, 100, 50, 20},
        {0, 7, 0x80000000, 100, 50, 20},  // unknown blend values blend normally
    };
    // Each case gets its own 16-pixel square, 20 pixels apart, sampled at its centre (x + 8, 8).
    int x = 0;
    r().clear(0xff2864c8);
    for (const auto& c : cases) {
        drawQuad(static_cast<float>(x), 0, 16, c.colour, c.texture, c.blend);
        x += 20;
    }
    // Afterwards normal blending is back, for the renderer and for the texture.
    SDL_BlendMode mode;
    // The texture drawn with additive and modulate blending ends up back on SDL's normal alpha
    // blend.
    SDL_GetTextureBlendMode(r().findTexture(texture), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    // Half-white quads, untextured and textured, must give the same result as the normal case
    // above. This shows that the renderer's own blend state was restored, not only the texture's.
    drawQuad(0, 40, 16, 0x80ffffff);
    drawQuad(20, 40, 16, 0x80ffffff, texture);

    const assets::Image image = read();
    x = 0;
    for (const auto& c : cases) {
        const auto p = pixelAt(image, x + 8, 8);
        EXPECT_TRUE(near(p, c.r, c.g, c.b)) << "blend " << c.blend << " texture " << c.texture << ": " << p.r << ","
                                            << p.g << "," << p.b;
        x += 20;
    }
    EXPECT_TRUE(near(pixelAt(image, 8, 48), 228, 178, 148));
    EXPECT_TRUE(near(pixelAt(image, 28, 48), 228, 178, 148));
}

TEST_F(RendererWindow, RendersIntoATargetTexture) {
    const int target = r().createTexture(16, 16, 1);
    ASSERT_NE(target, 0);
    // An unknown id is refused, and drawing stays on the window, target 0.
    EXPECT_FALSE(r().setTarget(12345));
    EXPECT_EQ(r().target(), 0);

    ASSERT_TRUE(r().setTarget(target));
    EXPECT_EQ(r().target(), target);
    r().clear(0xffff0000);  // blue
    // The right half of the top 8 rows turns green; readPixels below reads the current target, not
    // the window.
    drawQuad(8, 0, 8, 0xff00ff00);
    auto inside = r().readPixels(0, 0, 16, 16);
    ASSERT_TRUE(inside);
    EXPECT_TRUE(near(pixelAt(*inside, 2, 2), 0, 0, 255));
    EXPECT_TRUE(near(pixelAt(*inside, 12, 2), 0, 255, 0));

    ASSERT_TRUE(r().setTarget(0));
    r().clear(0xff000000);
    // The 16-texel target is drawn twice its size at 100..132. Point 104,54 maps to texel (2,2),
    // which is blue, and 128,54 maps to texel (14,2), which is green.
    drawQuad(100, 50, 32, 0xffffffff, target);
    const assets::Image image = read();
    EXPECT_TRUE(near(pixelAt(image, 104, 54), 0, 0, 255));
    EXPECT_TRUE(near(pixelAt(image, 128, 54), 0, 255, 0));

    // Destroying the current target puts drawing back on the window.
    ASSERT_TRUE(r().setTarget(target));
    // Destroying the current target resets target() to 0, so the clear below lands on the window.
    r().destroyTexture(target);
    EXPECT_EQ(r().target(), 0);
    r().clear(0xff00ffff);
    EXPECT_TRUE(near(pixelAt(read(), 5, 5), 255, 255, 0));
}

// Red at (10,10) and green at (12,11), read from a 3 x 2 area starting at (10,10): red lands at
// image (0,0) and green at (2,1). Each row is exactly 3 x 4 bytes, 24 in all, and alpha comes back
// as 255.
TEST_F(RendererWindow, ReadPixelsGivesTightlyPackedRows) {
    r().clear(0xff000000);
    drawQuad(10, 10, 1, 0xff0000ff);
    drawQuad(12, 11, 1, 0xff00ff00);
    auto image = r().readPixels(10, 10, 3, 2);  // 12-byte rows, narrower than any surface pitch
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    ASSERT_EQ(image->pixels.size(), 24u);
    EXPECT_TRUE(near(pixelAt(*image, 0, 0), 255, 0, 0));
    EXPECT_TRUE(near(pixelAt(*image, 2, 1), 0, 255, 0));
    EXPECT_TRUE(near(pixelAt(*image, 1, 0), 0, 0, 0));
    EXPECT_EQ(pixelAt(*image, 0, 0).a, 255);

    // A zero or negative width or height makes readPixels fail.
    EXPECT_FALSE(r().readPixels(0, 0, 0, 5));
    EXPECT_FALSE(r().readPixels(0, 0, 5, -1));
}

// The whole logical area read back covers the whole drawn frame, whatever the window's scale
// and letterboxing: blue top-left, green bottom-right, red between, nothing of the bars.
TEST(RendererReadPixels, ReadsTheLogicalAreaThroughScaleAndLetterbox) {
    // In the last case, 800 x 1600 gives a logical size of 720 x 1440. Fitting that into a
    // 400-wide window scales it by 400/720, so 1440 becomes 800 and the image is 400 x 800.
    struct Case {
        int windowW, windowH;  // the real window
        int sizedW, sizedH;    // the window size the logical size is computed from
        int imageW, imageH;    // output pixels covering the logical area
    } cases[] = {
        {400, 1600, 400, 1600, 400, 1600},  // logical 360 x 1440, scaled up by 10/9
        {160, 120, 160, 60, 160, 60},       // logical 160 x 60, bars above and below
        {200, 120, 100, 120, 100, 120},     // logical 100 x 120, bars left and right
        {400, 1600, 800, 1600, 400, 800},   // logical 720 x 1440, scaled down and letterboxed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " sized as " +
                     std::to_string(c.sizedW) + "x" + std::to_string(c.sizedH));
        TestWindow window(c.windowW, c.windowH);
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        Renderer& r = *window.renderer;
        // setLogicalSize takes a window size and derives the logical size from it the same way
        // computeLogicalSize does; the first case's 400 x 1600 becomes 360 x 1440.
        r.setLogicalSize(c.sizedW, c.sizedH);
        const PixelSize logical = r.logicalSize();
        const float w = static_cast<float>(logical.w), h = static_cast<float>(logical.h);
        r.clear(0xff000000);
        DrawList list;
        const auto fill = [&](float x, float y, float qw, float qh, std::uint32_t colour) {
            Quad q;
            q.x = x;
            q.y = y;
            q.w = qw;
            q.h = qh;
            q.colour = colour;
            list.add(q);
        };
        // A red fill over the whole logical area, with a blue eighth at the top left and a green
        // eighth at the bottom right.
        fill(0, 0, w, h, 0xff0000ff);
        fill(0, 0, w / 8, h / 8, 0xffff0000);
        fill(w - w / 8, h - h / 8, w / 8, h / 8, 0xff00ff00);
        // Built against the logical size, so quad coordinates are logical units whatever the
        // output scale.
        list.build(w, h);
        r.submit(list);

        auto image = r.readPixels(0, 0, logical.w, logical.h);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, c.imageW);
        EXPECT_EQ(image->height, c.imageH);
        // A wrong size would send the pixel checks below outside the image, so they are skipped.
        if (image->width != c.imageW || image->height != c.imageH) continue;
        // Samples sit three pixels in from the edges, clear of any sampling blur where the scaled
        // areas meet.
        const int right = image->width - 3, bottom = image->height - 3;
        EXPECT_TRUE(near(pixelAt(*image, 2, 2), 0, 0, 255));
        EXPECT_TRUE(near(pixelAt(*image, right, bottom), 0, 255, 0));
        EXPECT_TRUE(near(pixelAt(*image, image->width / 2, image->height / 2), 255, 0, 0));
        EXPECT_TRUE(near(pixelAt(*image, right, 2), 255, 0, 0));
        EXPECT_TRUE(near(pixelAt(*image, 2, bottom), 255, 0, 0));

        // A part of the area maps the same way: the green square alone.
        auto corner = r.readPixels(logical.w - logical.w / 8, logical.h - logical.h / 8, logical.w / 8, logical.h / 8);
        ASSERT_TRUE(corner) << corner.error();
        EXPECT_TRUE(near(pixelAt(*corner, 1, 1), 0, 255, 0));
        EXPECT_TRUE(near(pixelAt(*corner, corner->width - 2, corner->height - 2), 0, 255, 0));
    }
}

// The quads alternate between a red 1 x 1 texture under white and an untextured blue colour. Every
// quad differs in texture from the one before it, so each forms its own batch. A batch drawn from
// the wrong range would show the wrong colour in some square.
TEST_F(RendererWindow, SubmitDrawsEachBatchFromItsOwnRanges) {
    const std::uint8_t red[] = {255, 0, 0, 255};
    const int texture = r().createTexture(1, 1, 0);
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, red, 4));
    DrawList list;
    for (int i = 0; i < 6; ++i) {
        Quad q;
        q.x = static_cast<float>(i * 20);
        q.y = 0;
        q.w = 10;
        q.h = 10;
        q.texture = i % 2 == 0 ? texture : 0;
        q.colour = i % 2 == 0 ? 0xffffffff : 0xffff0000;
        list.add(q);
    }
    list.build(TestWindow::kWidth, TestWindow::kHeight);
    r().clear(0xff000000);
    const DrawStats stats = r().submit(list);
    EXPECT_EQ(stats.batches, 6);
    EXPECT_EQ(stats.quadsDrawn, 6);
    const assets::Image image = read();
    for (int i = 0; i < 6; ++i) {
        const bool redOne = i % 2 == 0;
        // Even squares are red from the texture, and odd squares are the vertex colour 0xffff0000,
        // which is blue.
        EXPECT_TRUE(near(pixelAt(image, i * 20 + 5, 5), redOne ? 255 : 0, 0, redOne ? 0 : 255)) << i;
    }
}

// The counters a frame benchmark reads: a batch per geometry call, a state change when the
// texture or blend differs from the previous batch on the target, a flush wherever SDL must run
// its queue first.
TEST_F(RendererWindow, CountsBatchesStateChangesFlushesAndTargetSwitches) {
    const std::uint8_t red[] = {255, 0, 0, 255};
    const int texture = r().createTexture(1, 1, 0);
    const int target = r().createTexture(8, 8, 1);
    ASSERT_NE(target, 0);
    // Four vertices at the origin give empty triangles: nothing is visible, and only the counters
    // are checked.
    const std::vector<SDL_Vertex> vertices(4, SDL_Vertex{{0, 0}, {255, 255, 255, 255}, {0, 0}});
    const std::vector<int> indices{0, 1, 2, 2, 1, 3};
    // Zeroing here keeps the texture creation above out of the counts.
    r().resetCounters();
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, red, 4));  // not drawn yet: no flush
    r().drawGeometry(texture, 0, vertices, indices);
    r().drawGeometry(texture, 0, vertices, indices);  // same state
    r().drawGeometry(texture, 1, vertices, indices);  // another blend
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, red, 4));  // drawn since the last flush
    ASSERT_TRUE(r().setTarget(target));
    ASSERT_TRUE(r().setTarget(target));  // already current
    r().drawGeometry(texture, 1, vertices, indices);  // same state, but on another target
    ASSERT_TRUE(r().setTarget(0));
    ASSERT_TRUE(r().readPixels(0, 0, 1, 1));  // a read-back flushes (a present would, too)
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, red, 4));  // not drawn since the read-back
    // The four drawGeometry calls make four batches. There are three state changes: the first
    // draw, the blend change, and the first draw on the target, which has no earlier batch there.
    // The two target switches are to the target and back; setting the target that is already
    // current does not count.
    EXPECT_EQ(r().counters(), (RenderCounters{.batches = 4, .stateChanges = 3, .flushes = 4, .targetSwitches = 2}));
    r().resetCounters();
    // resetCounters zeroes every field, matching a default-built RenderCounters.
    EXPECT_EQ(r().counters(), RenderCounters{});
}

TEST_F(RendererWindow, NativeResolutionAndLogicalSizeSwitchBack) {
    // The logical size is set to the window size, so after native resolution is turned off again
    // the same size is expected back.
    r().setLogicalSize(TestWindow::kWidth, TestWindow::kHeight);
    r().setNativeResolution(true);
    r().setNativeResolution(false);
    EXPECT_EQ(r().logicalSize(), (PixelSize{TestWindow::kWidth, TestWindow::kHeight}));
    r().clear(0xff000000);
    drawQuad(0, 0, 10, 0xffffffff);
    // The 10-pixel quad at the origin still lands 1:1: its last pixel, 9,9, is white.
    EXPECT_TRUE(near(pixelAt(read(), 9, 9), 255, 255, 255));
}

// Geometry SDL cannot take (a position not finite or beyond what it turns into integers, texture
// coordinates that are not numbers) is refused whole and counted; the target keeps its pixels.
TEST_F(RendererWindow, RefusesGeometryItCannotDraw) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::uint8_t white[] = {255, 255, 255, 255};
    const int texture = r().createTexture(1, 1, 0);
    ASSERT_TRUE(r().updateTexture(texture, 0, 0, 1, 1, white, 4));
    const std::vector<int> indices{0, 1, 2, 2, 1, 3};
    const auto square = [](float x, float y, float u) {
        const SDL_Color red{255, 0, 0, 255};
        // A 20 x 20 square at (x, y). Only the left vertices take u, so a NaN u makes just those
        // texture coordinates invalid.
        return std::vector<SDL_Vertex>{{{x, y}, red, {u, 0}}, {{x + 20, y}, red, {1, 0}},
                                       {{x, y + 20}, red, {u, 1}}, {{x + 20, y + 20}, red, {1, 1}}};
    };
    // Each case is drawn twice, once textured with normal blending and once untextured with
    // additive blending. The seven cases therefore give 14 refusals.
    struct Case { float x, y, u; } cases[] = {
        {kNaN, 10, 0}, {10, -kNaN, 0}, {kInf, 10, 0}, {10, -kInf, 0}, {Renderer::kMaxVertexCoordinate * 2, 10, 0},
        {10, 3e38f, 0}, {10, 10, kNaN},
    };
    r().clear(0xff000000);
    r().resetCounters();
    for (const auto& c : cases) {
        r().drawGeometry(texture, 0, square(c.x, c.y, c.u), indices);
        r().drawGeometry(0, 1, square(c.x, c.y, c.u), indices);
    }
    EXPECT_EQ(r().counters().refused, 14);
    EXPECT_EQ(r().counters().batches, 0);
    // Refused geometry leaves the target untouched: the cleared black remains.
    EXPECT_TRUE(near(pixelAt(read(), 20, 20), 0, 0, 0));
    // A valid square at 10..30 draws the white texture times its red vertex colour, and counts as
    // one batch.
    r().drawGeometry(texture, 0, square(10, 10, 0), indices);
    EXPECT_EQ(r().counters().batches, 1);
    EXPECT_TRUE(near(pixelAt(read(), 20, 20), 255, 0, 0));
}

}  // namespace
}  // namespace talmire::render
