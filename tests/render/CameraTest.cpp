/*
 * Tests the renderer's view-scaling and camera helpers. computeViewScale picks a view size and
 * scale for a window and zoom level, and viewportRect places the scaled view in the output.
 * stepZoomLevel moves between levels, and Camera maps between world and screen coordinates.
 * overlayCamera combines the viewport and the UI size into one camera for UI drawing.
 */
#include <gtest/gtest.h>

#include "render/Camera.h"

using namespace talmire::render;

// Level 0 fits a 1920 x 1080 view, and each higher level adds one to the whole part of that scale.
// So 3840 wide gives 2, 3 and 4, while 1280 wide gives 2/3, then 1 and 2. The view is the window
// divided by the scale: 1080 / (2000 / 1920) = 1036.8, kept as 1037. A size of zero or below gives
// scale 1, an empty view and integral false.
TEST(ViewScale, TableOfWindowsAndLevels) {
    struct Case {
        int w, h, level;
        double scale;
        int viewW, viewH;
        bool integral;
    } cases[] = {
        {1920, 1080, 0, 1.0, 1920, 1080, true},
        {3840, 2160, 0, 2.0, 1920, 1080, true},
        {3840, 2160, 1, 3.0, 1280, 720, true},
        {3840, 2160, 2, 4.0, 960, 540, true},
        {2560, 1440, 0, 4.0 / 3.0, 1920, 1080, false},
        {2560, 1440, 1, 2.0, 1280, 720, true},
        {1280, 720, 0, 2.0 / 3.0, 1920, 1080, false},
        {1280, 720, 1, 1.0, 1280, 720, true},
        {1280, 720, 2, 2.0, 640, 360, true},
        {2000, 1080, 0, 2000.0 / 1920.0, 1920, 1037, false},
        {1920, 1080, 7, 4.0 / 1.0 - 1.0, 640, 360, true},  // levels clamp to 2
        {0, 1080, 0, 1.0, 0, 0, false},
        {1920, -5, 1, 1.0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const ViewScale vs = computeViewScale(c.w, c.h, c.level);
        EXPECT_NEAR(vs.scale, c.scale, 1e-9) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(vs.viewWidth, c.viewW) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(vs.viewHeight, c.viewH) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(vs.integral, c.integral) << c.w << "x" << c.h << " level " << c.level;
    }
}

TEST(ViewScale, ViewportCentresAndFloorsWholeScales) {
    // A whole scale covers 2560 x 1440 of the 2561-wide output and starts at x 0. With the
    // fractional scale the width fills 2000 and y centres the scaled height of 1037 × 2000 / 1920
    // ≈ 1080.2, so y is about -0.1.
    const OutputRect whole = viewportRect({2.0, 1280, 720, true}, 2561, 1440);
    EXPECT_FLOAT_EQ(whole.x, 0.0f);
    EXPECT_FLOAT_EQ(whole.y, 0.0f);
    EXPECT_FLOAT_EQ(whole.w, 2560.0f);
    EXPECT_FLOAT_EQ(whole.h, 1440.0f);

    const ViewScale wide = computeViewScale(2000, 1080, 0);
    const OutputRect fractional = viewportRect(wide, 2000, 1080);
    EXPECT_NEAR(fractional.w, 2000.0f, 1e-3);
    EXPECT_NEAR(fractional.y, (1080.0f - 1037.0f * 2000.0f / 1920.0f) * 0.5f, 1e-3);
}

// Results stay within 0 to 2. Start levels outside that range are clamped even with step 0, and
// the largest and smallest int steps land on the bounds.
TEST(ViewScale, ZoomStepsClamp) {
    struct Case { int level, step, expected; } cases[] = {
        {0, 1, 1}, {1, 1, 2}, {2, 1, 2}, {0, -1, 0}, {2, -1, 1}, {5, 0, 2}, {-3, 0, 0},
        {0, 2147483647, 2}, {2, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(stepZoomLevel(c.level, c.step), c.expected) << c.level << " " << c.step;
}

// The followed sprite's middle, 100 + 64/2 and 200 + 32/2, lands on the integer halves of 1281 and
// 721. At zoom 2, points move away from that middle scaled by 2, and screenToWorld reverses the
// mapping. The visible area is the screen divided by the zoom, giving 640 x 360.
TEST(Camera, MapsTheFollowedSpriteMiddleToTheCentre) {
    const Camera camera{1281, 721, 100, 200, 64, 32, 1.0};
    const auto centre = camera.worldToScreen(132, 216);
    EXPECT_DOUBLE_EQ(centre.x, 640);  // integer halves of the odd sizes
    EXPECT_DOUBLE_EQ(centre.y, 360);

    const Camera zoomed{1280, 720, 10, 20, 64, 64, 2.0};
    const auto p = zoomed.worldToScreen(100, 50);
    EXPECT_DOUBLE_EQ(p.x, (100 - 10 - 32) * 2.0 + 640);
    EXPECT_DOUBLE_EQ(p.y, (50 - 20 - 32) * 2.0 + 360);
    const auto back = zoomed.screenToWorld(p.x, p.y);
    EXPECT_DOUBLE_EQ(back.x, 100);
    EXPECT_DOUBLE_EQ(back.y, 50);

    const WorldRect visible = zoomed.visibleWorldRect();
    EXPECT_DOUBLE_EQ(visible.x, zoomed.screenToWorld(0, 0).x);
    EXPECT_DOUBLE_EQ(visible.y, zoomed.screenToWorld(0, 0).y);
    EXPECT_DOUBLE_EQ(visible.w, 640);
    EXPECT_DOUBLE_EQ(visible.h, 360);
}

// overlay.worldToScreen must match three steps in order: the world camera's view position scaled
// by 2, then offset by the viewport centred in 2600 x 1500, then scaled by 1300 / 2600 onto the
// UI.
TEST(Camera, OverlayCameraLandsWhereTheScaledViewShowsAPoint) {
    // A 1280 x 720 view at scale 2 letterboxed into a 2600 x 1500 output, UI at 1300 x 750.
    const ViewScale vs = computeViewScale(2600, 1500, 1);
    ASSERT_TRUE(vs.integral);
    const Camera world{vs.viewWidth, vs.viewHeight, 500, 300, 48, 64, 1.0};
    const Camera overlay = overlayCamera(world, vs, 2600, 1500, 1300, 750);
    const OutputRect port = viewportRect(vs, 2600, 1500);
    const double k = 1300.0 / 2600.0;
    for (auto [wx, wy] : {std::pair{500.0, 300.0}, {123.0, 456.0}, {900.0, -20.0}}) {
        const auto inView = world.worldToScreen(wx, wy);
        const double expectedX = (port.x + inView.x * vs.scale) * k;
        const double expectedY = (port.y + inView.y * vs.scale) * k;
        const auto onUi = overlay.worldToScreen(wx, wy);
        EXPECT_NEAR(onUi.x, expectedX, 1e-6);
        EXPECT_NEAR(onUi.y, expectedY, 1e-6);
    }
    // Without an output the overlay camera is the world camera on the UI's size.
    const Camera bare = overlayCamera(world, vs, 0, 0, 1300, 750);
    EXPECT_EQ(bare.screenWidth, 1300);
    EXPECT_DOUBLE_EQ(bare.zoom, 1.0);
    EXPECT_DOUBLE_EQ(bare.x, 500);
}
