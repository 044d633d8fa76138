#include <SDL.h>

#include <gtest/gtest.h>

#include <string>

#include "WorldSceneFixture.h"
#include "app/App.h"
#include "app/hud/EscMenu.h"
#include "app/hud/MainMenu.h"
#include "app/hud/RadarHud.h"
#include "app/panels/InventoryPanel.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "ui/Button.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

render::PixelSize drawableSize(const App& app) {
    render::PixelSize size;
    SDL_GetRendererOutputSize(SDL_GetRenderer(app.window), &size.w, &size.h);
    return size;
}

bool fullscreen(const App& app) { return (SDL_GetWindowFlags(app.window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Everything the world scene lays out follows the size it is drawn at: the UI root, the HUD's
// corners, the panels' columns and the camera, with the own character on screen.
void expectLaidOutFor(WorldScene& scene, render::PixelSize size) {
    const auto W = static_cast<float>(size.w), H = static_cast<float>(size.h);
    const WorldScene::Widgets w = scene.widgets();
    const ui::Rect root = scene.uiRoot().rootWidget.rect;
    EXPECT_EQ(root.w, W);
    EXPECT_EQ(root.h, H);
    // The radar in the top-right corner, the menu button in the bottom-right one.
    EXPECT_LE(w.radarHud->rect.x + w.radarHud->rect.w, W);
    EXPECT_GT(w.radarHud->rect.x + w.radarHud->rect.w, W - 40);
    EXPECT_FLOAT_EQ(w.menuButton->rect.x + w.menuButton->rect.w, W - 8);
    EXPECT_FLOAT_EQ(w.menuButton->rect.y + w.menuButton->rect.h, H - 8);
    EXPECT_FLOAT_EQ(w.inventoryPanel->rect.x + w.inventoryPanel->rect.w, W - 8);
    const render::Camera& camera = scene.overlayCamera();
    EXPECT_EQ(camera.screenWidth, size.w);
    EXPECT_EQ(camera.screenHeight, size.h);
    const game::Character* own = scene.gameSession().world.myCharacter();
    ASSERT_NE(own, nullptr);
    const render::Camera::Point at = camera.worldToScreen(own->x, own->y);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, W);
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, H);
}

// The escape menu's "Fullscreen" and Alt+Enter, through real window events under Xvfb without a
// window manager: full screen lays the world out for the drawable size SDL reports, and leaving
// it gives the window its size back, with the HUD in its corners and clicks landing on it.
TEST_F(WorldSceneTest, FullScreenLaysOutForTheDrawableSizeAndLeavingItRestoresTheWindow) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.myCharacter() != nullptr; }));
    // Full screen only takes effect on a window that is shown.
    SDL_ShowWindow(app->window);
    pressKey(SDLK_i);
    frames(2);
    const WorldScene::Widgets w = scene->widgets();
    ASSERT_TRUE(w.inventoryPanel->visible);
    expectLaidOutFor(*scene, {1280, 720});

    // Escape closes the open window before it opens the menu.
    pressKey(SDLK_ESCAPE);
    ASSERT_FALSE(w.inventoryPanel->visible);
    pressKey(SDLK_ESCAPE);
    ASSERT_TRUE(w.escMenu->visible);
    const ui::Rect button = w.escMenu->fullscreenButton->rect;
    mouseClick(button.x + button.w / 2, button.y + button.h / 2);
    ASSERT_TRUE(stepUntil([&] { return fullscreen(*app); }));
    frames(2);
    const render::PixelSize screen = drawableSize(*app);
    EXPECT_EQ(app->renderer->logicalSize(), screen);
    pressKey(SDLK_ESCAPE);
    ASSERT_FALSE(w.escMenu->visible);
    pressKey(SDLK_i);
    frames(2);
    ASSERT_TRUE(w.inventoryPanel->visible);
    // Without a window manager the X window itself keeps its size while SDL reports the
    // screen's, so there is no picture of this to keep.
    expectLaidOutFor(*scene, screen);

    keyDown(SDLK_RETURN, KMOD_LALT);
    keyUp(SDLK_RETURN, KMOD_LALT);
    ASSERT_TRUE(stepUntil([&] { return !fullscreen(*app); }));
    frames(2);
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(app->window, &windowW, &windowH);
    EXPECT_EQ(windowW, 1280);
    EXPECT_EQ(windowH, 720);
    EXPECT_EQ(drawableSize(*app), (render::PixelSize{1280, 720}));
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1280, 720}));
    expectLaidOutFor(*scene, {1280, 720});
    keepPicture(drawnFrame(), "window-after-full-screen.png");

    // A click lands on the button drawn where it is now.
    ASSERT_FALSE(w.mainMenu->visible);
    const ui::Rect menu = w.menuButton->rect;
    mouseClick(menu.x + menu.w / 2, menu.y + menu.h / 2);
    EXPECT_TRUE(w.mainMenu->visible);

    // A resize is followed the same way.
    SDL_SetWindowSize(app->window, 1440, 810);
    ASSERT_TRUE(stepUntil([&] { return scene->uiRoot().rootWidget.rect.w == 1440; }));
    frames(2);
    expectLaidOutFor(*scene, {1440, 810});
}

}  // namespace
}  // namespace talmire::app
