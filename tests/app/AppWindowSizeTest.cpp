#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "AppFixture.h"
#include "PrivateDisplay.h"
#include "ScreenGrab.h"
#include "render/Renderer.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

// A screen larger than the window, without a window manager, as under a bare Xvfb.
constexpr int kDisplayW = 1600, kDisplayH = 900;
constexpr SDL_Color kBackground{20, 40, 160, 255};
constexpr SDL_Color kTopLeft{0, 220, 0, 255};
constexpr SDL_Color kBottomRight{230, 20, 20, 255};
constexpr int kMark = 16;

void fillRect(render::Renderer& renderer, float x, float y, float w, float h, SDL_Color colour) {
    const SDL_Vertex vertices[4] = {{{x, y}, colour, {0, 0}},
                                    {{x + w, y}, colour, {0, 0}},
                                    {{x + w, y + h}, colour, {0, 0}},
                                    {{x, y + h}, colour, {0, 0}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawGeometry(0, 0, vertices, 4, indices, 6);
}

// The App's window on a display of the test's own, with a scene that covers the logical size it
// is given and marks its top-left and bottom-right corners: what the screen shows tells whether
// the drawing fits the window.
class AppWindowSizeTest : public AppTest {
protected:
    void SetUp() override {
        // In the checked build the leak check at exit now and then fails to stop this process
        // ("LeakSanitizer does not work under ptrace"); the world scene's full-screen test covers
        // the same path there.
        if (__lsan_disable) GTEST_SKIP() << "not in the checked build";
        AppTest::SetUp();
        auto started = PrivateDisplay::start(kDisplayW, kDisplayH);
        ASSERT_TRUE(started) << started.error();
        display.emplace(std::move(*started));
        // SDL reads the display when its video starts, which the App does.
        setenv("DISPLAY", display->name.c_str(), 1);
        app = makeApp(false);
        ASSERT_TRUE(app);
        RecordingScene* scene = pushScene(*app, "corners");
        scene->onRenderDo = [](App&, render::Renderer& renderer) {
            const render::PixelSize size = renderer.logicalSize();
            const auto w = static_cast<float>(size.w), h = static_cast<float>(size.h);
            fillRect(renderer, 0, 0, w, h, kBackground);
            fillRect(renderer, 0, 0, kMark, kMark, kTopLeft);
            fillRect(renderer, w - kMark, h - kMark, kMark, kMark, kBottomRight);
        };
        app->frame();
    }

    void TearDown() override {
        app.reset();
        display.reset();
    }

    void pressAltEnter() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(app->window);
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_RETURN;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&event);
        app->frame();
    }

    render::PixelSize windowSize() const {
        render::PixelSize size;
        SDL_GetWindowSize(app->window, &size.w, &size.h);
        return size;
    }
    render::PixelSize drawableSize() const {
        render::PixelSize size;
        SDL_GetRendererOutputSize(SDL_GetRenderer(app->window), &size.w, &size.h);
        return size;
    }
    bool fullscreen() const { return (SDL_GetWindowFlags(app->window) & SDL_WINDOW_FULLSCREEN) != 0; }

    // Runs frames until the screen shows both corner marks of a window of `size` where the
    // window is, and the background between them, for as long as the X server takes to show
    // what was presented.
    ::testing::AssertionResult showsCornersOf(render::PixelSize size) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(app->window, &x, &y);
        const auto is = [](const ScreenPixel& p, SDL_Color c) {
            return std::abs(p.r - c.r) < 8 && std::abs(p.g - c.g) < 8 && std::abs(p.b - c.b) < 8;
        };
        std::string seen, failure;
        bool shown = false;
        testsupport::waitUntil([&] { return shown || !failure.empty(); }, [&] {
            app->frame();
            auto screen = grabScreen(display->name, kDisplayW, kDisplayH);
            if (!screen) {
                failure = screen.error();
                return;
            }
            const auto at = [&](int px, int py) -> const ScreenPixel& {
                return (*screen)[static_cast<std::size_t>(py) * kDisplayW + static_cast<std::size_t>(px)];
            };
            const ScreenPixel& topLeft = at(x + 4, y + 4);
            const ScreenPixel& bottomRight = at(x + size.w - 4, y + size.h - 4);
            const ScreenPixel& inside = at(x + size.w - kMark - 4, y + size.h - kMark - 4);
            shown = is(topLeft, kTopLeft) && is(bottomRight, kBottomRight) && is(inside, kBackground);
            seen = "top-left " + std::to_string(topLeft.r) + "," + std::to_string(topLeft.g) + "," +
                   std::to_string(topLeft.b) + "; bottom-right " + std::to_string(bottomRight.r) + "," +
                   std::to_string(bottomRight.g) + "," + std::to_string(bottomRight.b);
        });
        if (!failure.empty()) return ::testing::AssertionFailure() << failure;
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window at " << x << "," << y << " of " << size.w << "x"
                                             << size.h << " shows " << seen;
    }

    std::optional<PrivateDisplay> display;
    std::unique_ptr<App> app;
};

// Alt+Enter into full screen lays out for the drawable size SDL reports; out again, the window
// has its earlier size back and the drawing fills it, corner to corner. The same holds after a
// resize, and through the "Fullscreen" control's call, which leaves for the resized size.
TEST_F(AppWindowSizeTest, LeavingFullScreenRestoresTheWindowAndTheLayoutFollowsTheDrawableSize) {
    ASSERT_EQ(windowSize(), (render::PixelSize{1280, 720}));
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1280, 720}));
    ASSERT_TRUE(showsCornersOf({1280, 720}));

    pressAltEnter();
    app->frame();
    ASSERT_TRUE(fullscreen());
    EXPECT_EQ(app->renderer->logicalSize(), drawableSize());

    pressAltEnter();
    app->frame();
    ASSERT_FALSE(fullscreen());
    EXPECT_EQ(windowSize(), (render::PixelSize{1280, 720}));
    EXPECT_EQ(drawableSize(), (render::PixelSize{1280, 720}));
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1280, 720}));
    EXPECT_TRUE(showsCornersOf({1280, 720}));

    SDL_SetWindowSize(app->window, 1440, 810);
    app->frame();
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1440, 810}));
    EXPECT_TRUE(showsCornersOf({1440, 810}));

    app->toggleFullscreen();
    app->frame();
    ASSERT_TRUE(fullscreen());
    EXPECT_EQ(app->renderer->logicalSize(), drawableSize());
    app->toggleFullscreen();
    app->frame();
    ASSERT_FALSE(fullscreen());
    EXPECT_EQ(windowSize(), (render::PixelSize{1440, 810}));
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1440, 810}));
    EXPECT_TRUE(showsCornersOf({1440, 810}));
}

}  // namespace
}  // namespace talmire::app
