/*
 * Tests three layers drawn over the world: WorldViewTarget renders into its own texture and scales
 * it into a viewport, DarknessOverlay darkens the frame with light fans cut into it, and
 * TransitionEffect draws a covering curtain built from the addGlow and addGradientDisc geometry
 * helpers. The fixture swaps the TestWindow's renderer for one on SDL's "software" driver, and
 * each test draws, then reads the window back. The draw calls return whether anything was drawn,
 * and the tests check that as well as the pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/DarknessOverlay.h"
#include "render/Renderer.h"
#include "render/TransitionEffect.h"
#include "render/WorldViewTarget.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::near;
using testing::pixelAt;
using testing::TestWindow;

class ScreenLayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.window) << SDL_GetError();
        // The window's existing renderer is dropped before a software one is created on the same
        // window.
        window.renderer.reset();
        auto created = Renderer::create({window.window, false, "software"});
        ASSERT_TRUE(created) << created.error();
        window.renderer = std::move(*created);
    }

    Renderer& r() { return *window.renderer; }

    void fillRect(float x, float y, float w, float h, std::uint32_t colour) {
        DrawList list;
        Quad q;
        q.x = x;
        q.y = y;
        q.w = w;
        q.h = h;
        q.colour = colour;
        list.add(q);
        list.build(4096, 4096);
        r().submit(list);
    }

    TestWindow window;
};

// begin with a zero width fails and leaves the view without a texture (id 0).
TEST_F(ScreenLayers, ViewTargetScalesTheWorldIntoTheViewport) {
    WorldViewTarget view(r());
    EXPECT_FALSE(view.begin(0, 720));
    EXPECT_EQ(view.texture(), 0);

    ASSERT_TRUE(view.begin(40, 30));
    // The world is drawn into a 40 x 30 texture. Presented into 160 x 120 it is scaled by 4, so
    // the red square covers 40..80 by 0..40, and 60,20 lies inside it.
    fillRect(10, 0, 10, 10, 0xff0000ff);  // red, at view (10..20, 0..10)
    view.end();
    r().clear(0xff000000);
    const DrawStats stats = view.present({0, 0, 160, 120});
    EXPECT_GT(stats.quadsDrawn, 0);
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(near(pixelAt(*pixels, 60, 20), 255, 0, 0));   // scaled by 4
    EXPECT_TRUE(near(pixelAt(*pixels, 20, 20), 0, 0, 0));
    EXPECT_TRUE(near(pixelAt(*pixels, 60, 60), 0, 0, 0));

    // 1280 x 720 into 2560 x 1440: pieces of 128 x 128 texels, 10 columns and 6 rows.
    ASSERT_TRUE(view.begin(1280, 720));
    view.end();
    const DrawStats big = view.present({0, 0, 2560, 1440});
    // 1280 / 128 gives 10 columns, and 720 / 128 = 5.625 rounds up to 6 rows: 60 pieces, each
    // either drawn or culled.
    EXPECT_EQ(big.quadsDrawn + big.quadsCulled, 60);
    // A zero-width viewport draws nothing and reports empty stats.
    EXPECT_EQ(view.present({0, 0, 0, 10}), DrawStats{});
}

TEST_F(ScreenLayers, DarknessMultipliesTheWorldAndLightsBrightenIt) {
    DarknessOverlay darkness(r());
    const Camera camera{160, 120, 80, 60, 0, 0, 1.0};
    // The grey is 255 x (1 - percent / 100). At 11 that gives 226.95, shown as 227; at 50 it gives
    // 127.5, shown as 128; at 150 it clamps to 0. At 10 percent the overlay is not drawn at all
    // and the white stays.
    struct Case { double percent; bool drawn; int grey; } cases[] = {
        {10, false, 255}, {11, true, 227}, {50, true, 128}, {150, true, 0},
    };
    for (const Case& c : cases) {
        r().setTarget(0);
        r().clear(0xffffffff);
        EXPECT_EQ(darkness.draw(c.percent, {}, camera, 0), c.drawn) << c.percent;
        auto pixels = r().readPixels(0, 0, 160, 120);
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(near(pixelAt(*pixels, 5, 5), c.grey, c.grey, c.grey)) << c.percent;
    }

    r().clear(0xffffffff);
    // At full darkness one light of radius 50 at the centre brightens the frame most at its
    // centre, less 25 pixels out, and leaves the corner black.
    ASSERT_TRUE(darkness.draw(100, {{80, 60, 50}}, camera, 0));
    auto lit = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(lit);
    const auto centre = pixelAt(*lit, 80, 60);
    const auto halfway = pixelAt(*lit, 105, 60);
    EXPECT_GT(centre.r, 200);  // up to 1 - 0.1 d at the centre
    EXPECT_GT(centre.r, halfway.r);
    EXPECT_GT(halfway.r, 40);
    EXPECT_TRUE(near(pixelAt(*lit, 5, 5), 0, 0, 0));
}

TEST_F(ScreenLayers, LightFanSegmentsFollowTheLightCount) {
    DarknessOverlay darkness(r());
    const Camera camera{160, 120, 80, 60, 0, 0, 1.0};
    const auto lights = [](int n, double radius) { return std::vector<LightPoint>(n, LightPoint{10, 10, radius}); };
    // The segment count per fan follows the light count, and changes only once the count leaves
    // the band the comment names. Fifteen lights keep 32 segments first and 16 after nineteen. At
    // 16 segments each light has 17 vertices, so 15 lights give 255.
    darkness.draw(50, lights(15, 40), camera, 0);
    EXPECT_EQ(darkness.segments(), 32);  // 12 to 18 keep the count
    darkness.draw(50, lights(19, 40), camera, 0);
    EXPECT_EQ(darkness.segments(), 16);
    darkness.draw(50, lights(15, 40), camera, 0);
    EXPECT_EQ(darkness.segments(), 16);
    EXPECT_EQ(darkness.vertices().size(), 15u * 17u);
    // One light gives 33 vertices, one centre and 32 on the rim. The first rim vertex sits at the
    // light's x plus its radius, 10 + 19, with alpha 0.
    darkness.draw(50, lights(1, 19), camera, 0);  // small: 32 segments, no flicker, rim alpha 0
    ASSERT_EQ(darkness.vertices().size(), 33u);
    EXPECT_EQ(darkness.vertices()[1].color.a, 0);
    EXPECT_FLOAT_EQ(darkness.vertices()[1].position.x, 19 + 10);
}

TEST_F(ScreenLayers, TransitionCurtainCoversAndAnswersFalseWhenInvisible) {
    TransitionParams params;
    params.width = 1000;
    params.height = 600;
    params.centreX = 500;
    params.centreY = 300;
    // The cover radius is the half-diagonal, sqrt(500² + 300²), plus 2 x 18 + 2.
    EXPECT_NEAR(params.coverRadius(), std::sqrt(500.0 * 500 + 300 * 300) + 2 * 18 + 2, 1e-9);

    TransitionEffect effect(r());
    // With only the size and centre set, the curtain is invisible and draw returns false.
    EXPECT_FALSE(effect.draw(params));

    params = {};
    params.width = 160;
    params.height = 120;
    params.centreX = 80;
    params.centreY = 60;
    params.progress = 1;
    params.coreAlpha = 1;
    params.innerAlpha = 1;
    params.outerAlpha = 1;
    r().clear(0xffffffff);
    ASSERT_TRUE(effect.draw(params));
    EXPECT_FALSE(effect.indices().empty());
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels);
    // The dark violet core, in every quadrant around the centre.
    for (auto [x, y] : {std::pair{80, 60}, {70, 50}, {90, 50}, {70, 70}, {90, 70}})
        EXPECT_TRUE(near(pixelAt(*pixels, x, y), 16, 10, 30, 12)) << x << "," << y;
    EXPECT_LT(pixelAt(*pixels, 2, 2).r, 128);                     // the corners are covered

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // A glow of 9 vertices and 24 indices, that is 8 triangles.
    addGlow(vertices, indices, 0, 0, 5, 1, {1, 1, 1});
    EXPECT_EQ(vertices.size(), 9u);
    EXPECT_EQ(indices.size(), 24u);
    vertices.clear();
    indices.clear();
    addGradientDisc(vertices, indices, 0, 0, {{0, 1}, {320, 1}, {100, 0}}, {1, 1, 1});
    // 320 is refined into two steps; the falling stop becomes 320 and adds a ring without
    // triangles; small discs keep 48 segments; around the centre one triangle per segment.
    const int n = 48;
    // With n = 48 this means 192 vertices, and 144 + 288 = 432 indices.
    EXPECT_EQ(vertices.size(), static_cast<std::size_t>(4 * n));
    EXPECT_EQ(indices.size(), static_cast<std::size_t>(3 * n + 6 * n));
}

}  // namespace
}  // namespace talmire::render
