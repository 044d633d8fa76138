/*
 * Checks that convertEventToRenderCoordinates maps a wheel event's mouse position into the
 * renderer's logical units, leaving its other fields and other event types untouched.
 */
#include "app/EventConversion.h"

#include <gtest/gtest.h>

#include "support/TestWindow.h"

namespace talmire::app {
namespace {

TEST(EventConversion, WheelPositionIsBroughtIntoLogicalUnits) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    SDL_Renderer* renderer = SDL_GetRenderer(window.window);
    ASSERT_NE(renderer, nullptr);
    // Twice the window's size: one window pixel is two logical units.
    SDL_RenderSetLogicalSize(renderer, 2 * talmire::testing::TestWindow::kWidth, 2 * talmire::testing::TestWindow::kHeight);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.mouseX = 40;
    wheel.wheel.mouseY = 30;
    // With the logical size doubled, 40 and 30 window pixels become 80 and 60. The scroll amount
    // stays 1.
    convertEventToRenderCoordinates(renderer, wheel);
    EXPECT_EQ(wheel.wheel.mouseX, 80);
    EXPECT_EQ(wheel.wheel.mouseY, 60);
    EXPECT_EQ(wheel.wheel.y, 1);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    // A key event carries no position, so it passes through unchanged.
    convertEventToRenderCoordinates(renderer, key);
    EXPECT_EQ(key.key.keysym.sym, SDLK_a);
}

}  // namespace
}  // namespace talmire::app
