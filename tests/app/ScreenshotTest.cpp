/*
 * Tests the screenshot path: writeScreenshotPng turns a renderer's frame into a PNG file, and
 * ScreenshotHook decides when to take that shot and end the run. The first two tests call
 * writeScreenshotPng directly on a test window and check the decoded file or the error text. The
 * AppTest cases drive the hook through a fake clock, frame by frame, to check its four-second
 * readiness wait, its single shot and its logging.
 */
#include "app/ScreenshotHook.h"

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "assets/Image.h"
#include "core/Files.h"
#include "support/TestWindow.h"

namespace talmire::app {
namespace {

TEST(Screenshot, WritesTheFrameAsPngCreatingItsFolder) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    auto folder = testsupport::TempDir::create();
    ASSERT_TRUE(folder) << folder.error();
    window.renderer->clear(0xff3020c0);  // red c0, green 20, blue 30
    // Neither "shots" nor "deep" exists yet, so the write succeeds only if the writer creates the
    // missing folders.
    const auto path = folder->path() / "shots" / "deep" / "frame.png";
    auto written = writeScreenshotPng(*window.renderer, path);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, path);

    auto bytes = core::readFileBytes(path);
    ASSERT_TRUE(bytes);
    auto decoded = assets::decodeImage(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    // The decoded fields are copied into an Image so the shared pixelAt and near helpers can read
    // it.
    const assets::Image image{decoded->width, decoded->height, decoded->pixels};
    EXPECT_EQ(image.width, talmire::testing::TestWindow::kWidth);
    EXPECT_EQ(image.height, talmire::testing::TestWindow::kHeight);
    // One point near the origin and one far from it show that the whole frame carries the cleared
    // colour.
    EXPECT_TRUE(talmire::testing::near(talmire::testing::pixelAt(image, 5, 5), 0xc0, 0x20, 0x30));
    EXPECT_TRUE(talmire::testing::near(talmire::testing::pixelAt(image, 159, 119), 0xc0, 0x20, 0x30));
}

TEST(Screenshot, FilesThatCannotBeWrittenAreErrors) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    auto folder = testsupport::TempDir::create();
    ASSERT_TRUE(folder) << folder.error();
    // A plain file at this path makes any path below it impossible to create.
    const auto blocker = folder->path() / "file";
    std::FILE* made = std::fopen(blocker.c_str(), "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    window.renderer->clear(0xff000000);
    // There are three ways to fail: a parent that is a file, a target that is an existing folder,
    // and /dev/full, which opens but fails every write.
    for (const std::filesystem::path& path : {blocker / "below-a-file.png", folder->path(),
                                              std::filesystem::path("/dev/full")}) {
        auto written = writeScreenshotPng(*window.renderer, path);
        ASSERT_FALSE(written) << path;
        // Every cause gives the same message, which names only the path.
        EXPECT_EQ(written.error(), "could not write " + path.string());
    }
}

// The world scene's part: it calls the hook after each render, saying whether it is ready.
TEST_F(AppTest, ScreenshotHookWaitsForFourSecondsOfUnbrokenReadiness) {
    auto app = makeApp(false);
    ASSERT_TRUE(app);
    const auto path = folder->path() / "shot.png";
    // The hook starts with readySince -1, meaning no ready frame has been seen yet, and with done
    // false.
    ScreenshotHook hook{&clock, path, -1, false};
    bool ready = false;
    RecordingScene* scene = pushScene(*app, "world");
    // The hook runs inside the world scene's render, after the clear, so the shot contains this
    // frame's green.
    scene->onRenderDo = [&](App& app, render::Renderer& renderer) {
        renderer.clear(0xff00ff00);
        hook(app, renderer, ready);
    };

    // The clock moves first and readiness is set second, so the hook sees both on this frame; the
    // result is whether the app's loop goes on.
    const auto frameAfter = [&](std::int64_t ms, bool isReady) {
        clock.advance(ms);
        ready = isReady;
        return app->frame();
    };
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(frameAfter(0, false));
    EXPECT_EQ(hook.readySince, -1);
    // readySince takes the time of the first ready frame, not the time of the first frame overall.
    EXPECT_TRUE(frameAfter(100, true));
    const std::int64_t firstReady = clock.now();
    EXPECT_EQ(hook.readySince, firstReady);
    EXPECT_TRUE(frameAfter(3000, true));
    EXPECT_TRUE(frameAfter(100, false));  // one frame not ready starts the wait again
    EXPECT_EQ(hook.readySince, -1);
    EXPECT_TRUE(frameAfter(100, true));
    const std::int64_t readyAgain = clock.now();
    // Only 100 + 3999 = 4099 ms have passed since readyAgain went back to ready, but 3999 of
    // unbroken readiness is one millisecond short.
    EXPECT_TRUE(frameAfter(3999, true));
    EXPECT_FALSE(hook.done);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(frameAfter(1, true)) << "the frame that took the screenshot ends the loop";
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(clock.now() - readyAgain, 4000);
    EXPECT_TRUE(hook.done);
    EXPECT_TRUE(app->quitRequested);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(logged.find("screenshot: " + path.string()), std::string::npos) << logged;

    // Done: later calls do nothing.
    std::filesystem::remove(path);
    // Even with ready true, a hook that is done writes nothing.
    hook(*app, *app->renderer, true);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AppTest, AFailedScreenshotIsLoggedAndStillEndsTheRun) {
    auto app = makeApp(false);
    ASSERT_TRUE(app);
    // The hook is called straight from the test, with no scene involved.
    ScreenshotHook hook{&clock, "/dev/full", -1, false};
    ::testing::internal::CaptureStderr();
    // The first ready call only starts the wait, at the current clock time; the call after 4000 ms
    // tries the shot.
    hook(*app, *app->renderer, true);
    clock.advance(4000);
    hook(*app, *app->renderer, true);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app->quitRequested);
    // The write error is logged at error level, yet the run still quits, so a bad path cannot keep
    // the app running.
    EXPECT_NE(logged.find("[error] screenshot: could not write /dev/full"), std::string::npos) << logged;
}

}  // namespace
}  // namespace talmire::app
