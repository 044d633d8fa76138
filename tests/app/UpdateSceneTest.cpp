/*
 * Tests the start-up update scene against a fake updater: the fixture's factory gives each scene a
 * FakeUpdater bound to the fixture's one FakeUpdate record, so a test sets the status the scene
 * polls and then reads how many checks, downloads, hand-overs and cancels it asked for. Each step
 * runs a frame in which the scene reads that status and either stays, moves through its
 * Downloading, Installing and Finished phases, asks to quit, or leaves a login scene on top
 * carrying a notice. The hand-over runs on the scene's install thread, so tests that block inside
 * it use futures and stepUntil to keep frames going. The last tests cover the update-required
 * scene, whose update button leads back into this check.
 */
#include "app/frontend/UpdateScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "FrontEndFixture.h"
#include "app/frontend/LoginScene.h"
#include "app/ScreenshotHook.h"
#include "app/frontend/UpdateRequiredScene.h"
#include "core/ServerSelection.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

// What a fake updater reports and what was asked of it.
struct FakeUpdate {
    // Starts as a check with 0% and no reason; tests change the state, the progress or the third
    // field, which a Failed status carries as the reason the scene logs.
    UpdateStatus status{UpdateState::Checking, 0, {}};
    // Result of the hand-over when onApply is unset; false makes it fail.
    bool applies = true;
    // One counter per updater call, read afterwards to see what the scene asked for and how often.
    int checks = 0, downloads = 0, applied = 0, cancels = 0;
    // The hand-over itself, when set (it runs on the scene's install thread).
    std::function<bool()> onApply;
    // Runs inside cancel() after the count; the closing test uses it to release a hand-over
    // blocked on another thread.
    std::function<void()> onCancel;
};

// Holds only a pointer to the fixture's record, so every updater the factory makes reports into
// the same place; the record outlives each app made in a test.
class FakeUpdater final : public Updater {
public:
    explicit FakeUpdater(FakeUpdate& state) : state(&state) {}
    UpdateStatus status() override { return state->status; }
    void check() override { ++state->checks; }
    void download() override { ++state->downloads; }
    // The count comes before onApply runs, so applied is 1 even when the hand-over blocks or
    // fails.
    bool applyAndRestart() override {
        ++state->applied;
        return state->onApply ? state->onApply() : state->applies;
    }
    void cancel() override {
        ++state->cancels;
        if (state->onCancel) state->onCancel();
    }

private:
    FakeUpdate* state;
};

// Passed into a scene as its notice and expected on the login unchanged; it is also what the
// update-required scene's retry leads to.
const std::string kRetryNotice =
    "No update was installed. Try again later, or get the latest version from the website.";

class UpdateSceneTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The factory captures this, so resetting update to {} between cases resets what the next
        // scene's updater reports and counts.
        services.makeUpdater = [this] { return std::make_unique<FakeUpdater>(update); };
    }

    // Applies the pending scene ops at once, so the scene is live, and has already asked for a
    // check, before any frame is stepped.
    UpdateScene* open(App& app, std::string notice = {}) {
        auto scene = std::make_unique<UpdateScene>(services, std::move(notice));
        UpdateScene* raw = scene.get();
        app.push(std::move(scene));
        app.applySceneOps();
        return raw;
    }

    // Frames until `done` holds, for work on another thread.
    bool stepUntil(App& app, const std::function<bool()>& done) {
        // Callers assert the result, so a done that never holds fails the test instead of passing
        // silently.
        return testsupport::waitUntil(done, [&] { step(app); }, std::chrono::milliseconds(2));
    }

    // The login scene's status once the update scene has handed over; empty when it has not.
    std::optional<std::string> loginNotice(App& app) {
        // Only the topmost scene counts: while the update scene is still on top this yields no
        // value, not an empty string.
        auto* login = app.scenes.empty() ? nullptr : dynamic_cast<LoginScene*>(app.scenes.back().get());
        if (login == nullptr) return std::nullopt;
        return login->status().text;
    }

    FakeUpdate update;
};

// Each case uses a fresh app and a reset record; after one frame with NotInstalled or UpToDate the
// scene's own notice, empty or the retry text, reaches the login, and nothing is cancelled.
TEST_F(UpdateSceneTest, UpToDateOrNotInstalledOpensTheLoginWithTheScenesNotice) {
    struct Case {
        int state;
        std::string notice;
    };
    for (const Case& c : {Case{UpdateState::NotInstalled, ""}, Case{UpdateState::UpToDate, ""},
                          Case{UpdateState::NotInstalled, kRetryNotice}, Case{UpdateState::UpToDate, kRetryNotice}}) {
        SCOPED_TRACE(c.state);
        auto app = makeApp();
        ASSERT_TRUE(app);
        update = {};
        UpdateScene* scene = open(*app, c.notice);
        EXPECT_EQ(update.checks, 1);
        EXPECT_EQ(scene->status().text, "Checking for updates...");
        update.status.state = c.state;
        step(*app);
        EXPECT_EQ(loginNotice(*app), c.notice);
        EXPECT_EQ(update.cancels, 0);
    }
}

// With no factory at all, one frame opens the login with an empty notice, as NotInstalled does.
TEST_F(UpdateSceneTest, AnEmptyUpdaterFactoryMeansNotInstalled) {
    services.makeUpdater = nullptr;
    auto app = makeApp();
    ASSERT_TRUE(app);
    open(*app);
    step(*app);
    EXPECT_EQ(loginNotice(*app), "");
}

// Available starts a download at 0%; the bar and the text then follow the reported percentage, and
// ReadyToApply moves to Installing.
TEST_F(UpdateSceneTest, AnAvailableUpdateIsDownloadedAndHandedToTheInstaller) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    UpdateScene* scene = open(*app);
    update.status.state = UpdateState::Available;
    step(*app);
    EXPECT_EQ(scene->phase(), UpdateScene::Downloading);
    EXPECT_EQ(update.downloads, 1);
    EXPECT_TRUE(scene->progressBar().visible);
    EXPECT_EQ(scene->status().text, "Downloading update... 0%");

    update.status = {UpdateState::Downloading, 42, {}};
    step(*app);
    EXPECT_EQ(scene->progressBar().progress, 42);
    EXPECT_EQ(scene->status().text, "Downloading update... 42%");
    // Kept for people to look at: the compact card with its status and bar.
    app->renderer->setTarget(0);
    for (auto& shown : app->scenes) shown->render(*app, *app->renderer);
    const auto shot = std::filesystem::path(TALMIRE_TEST_ARTEFACTS) / "update-screen.png";
    auto written = writeScreenshotPng(*app->renderer, shot);
    // written is an expected-style result; its error is printed when the image could not be saved.
    EXPECT_TRUE(written) << written.error();

    // The hand-over unpacks for a while: frames go on meanwhile, showing that it installs.
    std::promise<void> unpacked;
    // Shared so the lambda stays copyable, as std::function requires; a plain std::future is
    // move-only.
    std::shared_future<void> unpackedFuture = unpacked.get_future().share();
    update.onApply = [unpackedFuture] {
        // Blocks the install thread until the promise is set, bounded by patience(); returns true
        // only if it was set in time.
        return unpackedFuture.wait_for(testsupport::patience()) == std::future_status::ready;
    };
    update.status = {UpdateState::ReadyToApply, 100, {}};
    // Three frames while the hand-over blocks: the scene keeps showing Installing at 100% and does
    // not ask to quit.
    for (int frame = 0; frame < 3; ++frame) step(*app);
    EXPECT_EQ(scene->phase(), UpdateScene::Installing);
    EXPECT_EQ(scene->status().text, "Installing update...");
    EXPECT_EQ(scene->progressBar().progress, 100);
    EXPECT_FALSE(app->quitRequested);
    app->renderer->setTarget(0);
    for (auto& shown : app->scenes) shown->render(*app, *app->renderer);
    written = writeScreenshotPng(*app->renderer, std::filesystem::path(TALMIRE_TEST_ARTEFACTS) / "update-installing.png");
    EXPECT_TRUE(written) << written.error();

    // Releasing the promise lets onApply return true; the scene then asks to quit and reaches
    // Finished on a later frame.
    unpacked.set_value();
    ASSERT_TRUE(stepUntil(*app, [&] { return app->quitRequested; }));
    EXPECT_EQ(update.applied, 1);
    EXPECT_EQ(scene->phase(), UpdateScene::Finished);
    EXPECT_EQ(update.cancels, 0);
}

// Closing the app mid-install cancels the updater; onCancel sets the promise, and the blocked
// onApply sees it and returns false.
TEST_F(UpdateSceneTest, ClosingWhileInstallingAbandonsTheHandOverAndWaitsForIt) {
    std::promise<void> cancelled;
    std::shared_future<void> cancelledFuture = cancelled.get_future().share();
    // Atomic because the install thread writes it and the test thread reads it.
    std::atomic<bool> sawCancel{false};
    update.onCancel = [&] { cancelled.set_value(); };
    update.onApply = [&, cancelledFuture] {
        // An updater abandons a hand-over it has not finished once it is cancelled.
        sawCancel = cancelledFuture.wait_for(testsupport::patience()) == std::future_status::ready;
        return false;
    };
    {
        auto app = makeApp();
        ASSERT_TRUE(app);
        UpdateScene* scene = open(*app);
        update.status.state = UpdateState::Available;
        step(*app);
        update.status.state = UpdateState::ReadyToApply;
        step(*app);
        ASSERT_EQ(scene->phase(), UpdateScene::Installing);
    }
    // Read after the app is gone: true here means closing waited for the install thread to finish
    // before returning.
    EXPECT_TRUE(sawCancel.load());
    EXPECT_EQ(update.applied, 1);
    EXPECT_EQ(update.cancels, 1);
}

// With applies false the scene logs the failure and opens the login with the check-failed text
// instead of quitting.
TEST_F(UpdateSceneTest, AFailedHandOverFallsBackToTheLogin) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    open(*app);
    update.applies = false;
    update.status.state = UpdateState::Available;
    step(*app);
    update.status.state = UpdateState::ReadyToApply;
    ::testing::internal::CaptureStderr();
    const bool handedBack = stepUntil(*app, [&] { return loginNotice(*app).has_value(); });
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(handedBack);
    EXPECT_NE(logged.find("update: could not hand the update to the installer"), std::string::npos) << logged;
    EXPECT_FALSE(app->quitRequested);
    EXPECT_EQ(loginNotice(*app), updateCheckFailedText());
}

TEST_F(UpdateSceneTest, FailuresInEitherPhaseFallBackWithTheReasonInTheLog) {
    EXPECT_EQ(updateCheckFailedText(), "Couldn't check for updates. Playing version " + core::clientVersion() + ".");
    // Four runs: failure while checking or while downloading, with or without a notice; the login
    // shows the notice if there is one, else the check-failed text.
    for (bool downloading : {false, true}) {
        for (const std::string& notice : {std::string(), kRetryNotice}) {
            SCOPED_TRACE(std::to_string(downloading) + notice);
            auto app = makeApp();
            ASSERT_TRUE(app);
            update = {};
            open(*app, notice);
            if (downloading) {
                update.status.state = UpdateState::Available;
                step(*app);
            }
            update.status = {UpdateState::Failed, 0, "feed said no"};
            ::testing::internal::CaptureStderr();
            step(*app);
            const std::string logged = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(logged.find("[warn] update: feed said no"), std::string::npos) << logged;
            EXPECT_EQ(loginNotice(*app), notice.empty() ? updateCheckFailedText() : notice);
        }
    }
}

// Status never changes. Assuming the five-second limit the name gives: 4900 + 40 = 4940 ms is
// still waiting; the next 100 ms crosses it, cancels once and logs.
TEST_F(UpdateSceneTest, AFeedThatNeverAnswersTimesOutAfterFiveSeconds) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    open(*app);
    clock.advance(UpdateScene::kCheckTimeoutMs - 100);
    step(*app, 40);
    EXPECT_FALSE(loginNotice(*app)) << "still waiting at 4.94 s";
    ::testing::internal::CaptureStderr();
    step(*app, 100);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("update: no answer from the update feed in time"), std::string::npos) << logged;
    EXPECT_EQ(update.cancels, 1);
    EXPECT_EQ(loginNotice(*app), updateCheckFailedText());
}

// Progress stays at 10% while time runs to 1000 ms short of the stall limit; a lower report of 5%
// neither moves the bar nor restarts the timer, so 1000 ms more triggers the fallback.
TEST_F(UpdateSceneTest, ADownloadStalledForFiveMinutesFallsBackAndLowerProgressIsIgnored) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    UpdateScene* scene = open(*app);
    update.status.state = UpdateState::Available;
    step(*app);
    update.status = {UpdateState::Downloading, 10, {}};
    step(*app);
    ASSERT_EQ(scene->progressBar().progress, 10);

    clock.advance(UpdateScene::kStallTimeoutMs - 1000);
    update.status.progress = 5;  // lower: ignored, the stall timer keeps running
    step(*app);
    EXPECT_EQ(scene->progressBar().progress, 10);
    EXPECT_EQ(scene->status().text, "Downloading update... 10%");
    EXPECT_FALSE(loginNotice(*app));

    ::testing::internal::CaptureStderr();
    step(*app, 1000);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("update: download stalled at 10%"), std::string::npos) << logged;
    EXPECT_EQ(update.cancels, 1);
    EXPECT_EQ(loginNotice(*app), updateCheckFailedText());
}

// Closing the app while still checking cancels the updater exactly once.
TEST_F(UpdateSceneTest, ClosingDuringACheckCancelsTheUpdater) {
    {
        auto app = makeApp();
        ASSERT_TRUE(app);
        open(*app);
        step(*app);
    }
    EXPECT_EQ(update.cancels, 1);
}

// Empty message and version give the default text and a label without a required version; given
// ones are shown, the update button has focus, and clicking it opens a new update scene whose
// UpToDate result passes the retry notice on.
TEST_F(UpdateSceneTest, UpdateRequiredShowsTheVersionsAndRunsTheCheckAgain) {
    {
        UpdateRequiredScene plain(services, "", "");
        EXPECT_EQ(plain.message(), "A newer version of the game is required.");
        EXPECT_EQ(plain.versionLabel().text, "Your version: " + core::clientVersion() + ".");
    }
    auto app = makeApp();
    ASSERT_TRUE(app);
    auto made = std::make_unique<UpdateRequiredScene>(services, "Too old.", "0.9.0");
    UpdateRequiredScene* scene = made.get();
    app->push(std::move(made));
    step(*app);
    EXPECT_EQ(scene->versionLabel().text, "Your version: " + core::clientVersion() + ". Required: 0.9.0.");
    ASSERT_EQ(scene->messageBlock().paragraphs.size(), 1u);
    EXPECT_EQ(scene->messageBlock().paragraphs[0].text, "Too old.");
    EXPECT_EQ(scene->ui().focus(), &scene->updateButton());

    click(*app, scene->updateButton());
    ASSERT_NE(dynamic_cast<UpdateScene*>(app->scenes.back().get()), nullptr);
    EXPECT_EQ(update.checks, 1);
    update.status.state = UpdateState::UpToDate;
    step(*app);
    EXPECT_EQ(loginNotice(*app), kRetryNotice);
}

// The quit button only requests quitting.
TEST_F(UpdateSceneTest, UpdateRequiredQuits) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    auto made = std::make_unique<UpdateRequiredScene>(services, "", "");
    UpdateRequiredScene* scene = made.get();
    app->push(std::move(made));
    step(*app);
    click(*app, scene->quitButton());
    EXPECT_TRUE(app->quitRequested);
}

}  // namespace
}  // namespace talmire::app
