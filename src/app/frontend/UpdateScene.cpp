/*
 * Runs the start-up update check as a phase machine that is polled once per frame. onEnter creates
 * the updater and starts the check. update reads the updater's status and moves from Checking to
 * Downloading to Installing. Every ending goes through goToLogin or finishInstall, which set
 * Finished so that later frames do nothing. The install runs on a std::async thread whose future
 * the destructor waits for.
 */
#include "app/frontend/UpdateScene.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "app/App.h"
#include "app/frontend/LoginScene.h"
#include "app/NotInstalledUpdater.h"
#include "core/Log.h"
#include "core/ServerSelection.h"
#include "render/Renderer.h"
#include "ui/Painter.h"

namespace talmire::app {

std::string updateCheckFailedText() {
    return "Couldn't check for updates. Playing version " + core::clientVersion() + ".";
}

void UpdateProgressBar::draw(ui::Painter& painter, const ui::Theme&) const {
    painter.fillRect(rect, 0xffaccad6);
    // The fill width is proportional to progress: 40 on a 364-wide bar fills 145.6 px.
    painter.fillRect({rect.x, rect.y, static_cast<float>(progress) * rect.w / 100, rect.h}, 0xff627034);
    painter.strokeRect(rect, 0xff4b768f, 1);
}

UpdateScene::UpdateScene(Services& s, std::string n)
    : services(s), notice(std::move(n)), uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    card = uiRoot->rootWidget.add<LoginCard>();
    statusLabel = card->add<ui::Label>("Checking for updates...", 1);
    bar = card->add<UpdateProgressBar>();
    // The bar stays hidden until the check reports an available download.
    bar->visible = false;
}

UpdateScene::~UpdateScene() {
    // The install lambda holds a raw pointer to the updater. The future is therefore waited on
    // before updater.reset(), so the thread has stopped using the updater before it is destroyed.
    if (updater && currentPhase != Finished) updater->cancel();
    if (install.valid()) install.wait();
    presentation.reset();
    uiRoot.reset();
    updater.reset();
}

void UpdateScene::onEnter(App& app) {
    presentation = applyLoginLook(app, *uiRoot);
    // With no factory, or a factory that returns null, a NotInstalledUpdater takes its place, so
    // onEnter always leaves an updater behind.
    updater = services.makeUpdater ? services.makeUpdater() : nullptr;
    if (!updater) updater = std::make_unique<NotInstalledUpdater>();
    // startMs is the reference point for the 5000 ms check timeout.
    startMs = app.clock->now();
    updater->check();
}

void UpdateScene::setStatusText(std::string text) { statusLabel->setText(std::move(text)); }

void UpdateScene::goToLogin(App& app, std::string text) {
    currentPhase = Finished;
    // The login scene gets an empty user name and this text as its first status.
    app.replace(std::make_unique<LoginScene>(services, std::string(), std::move(text)));
}

// A notice given by the caller takes priority over the standard "couldn't check" text.
void UpdateScene::fallBack(App& app) { goToLogin(app, notice.empty() ? updateCheckFailedText() : notice); }

void UpdateScene::startInstall(App& app) {
    currentPhase = Installing;
    setStatusText("Installing update...");
    bar->progress = 100;
    try {
        install = std::async(std::launch::async, [target = updater.get()] { return target->applyAndRestart(); });
    } catch (const std::system_error&) {
        // No thread to be had: hand over on the frame rather than not at all.
        finishInstall(app, updater->applyAndRestart());
    }
}

void UpdateScene::finishInstall(App& app, bool handedOver) {
    currentPhase = Finished;
    if (handedOver) {
        // A successful hand-over quits the app instead of going on to login.
        app.quitRequested = true;
    } else {
        core::log(core::kWarn, "update: could not hand the update to the installer");
        fallBack(app);
    }
}

void UpdateScene::update(App& app, double stepMs) {
    LoginPresentation::advance(app, seconds, stepMs);
    if (currentPhase == Finished || !updater) return;
    if (currentPhase == Installing) {
        // wait_for with zero seconds only polls, so the frame never blocks while the install runs.
        if (!install.valid() || install.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        bool handedOver = false;
        try {
            // get rethrows anything applyAndRestart threw; a caught std::exception is logged and
            // counts as not handed over, so the scene falls back to login.
            handedOver = install.get();
        } catch (const std::exception& error) {
            core::log(core::kWarn, std::string("update: ") + error.what());
        }
        finishInstall(app, handedOver);
        return;
    }
    const UpdateStatus status = updater->status();
    const std::int64_t now = app.clock->now();

    // Failed is acted on in both Checking and Downloading; Installing and Finished returned
    // earlier.
    if (status.state == UpdateState::Failed) {
        core::log(core::kWarn, "update: " + status.message);
        fallBack(app);
        return;
    }
    if (currentPhase == Checking) {
        switch (status.state) {
            case UpdateState::NotInstalled:
            case UpdateState::UpToDate:
                goToLogin(app, notice);
                return;
            case UpdateState::Available:
                currentPhase = Downloading;
                lastProgressMs = now;
                setStatusText("Downloading update... 0%");
                bar->progress = 0;
                bar->visible = true;
                updater->download();
                return;
            // Any other state means the answer is still pending; the scene waits until 5000 ms
            // have passed since startMs, then cancels and falls back.
            default:
                if (now - startMs >= kCheckTimeoutMs) {
                    core::log(core::kWarn, "update: no answer from the update feed in time");
                    updater->cancel();
                    fallBack(app);
                }
                return;
        }
    }
    // This is reached only in Downloading, because every Checking case returned above.
    if (status.state == UpdateState::ReadyToApply) {
        startInstall(app);
        return;
    }
    // Only a rise in progress resets the stall timer. For example, if the download sits at 30% for
    // 300000 ms, it counts as stalled; the clamp keeps the shown value within 0..100.
    if (status.state == UpdateState::Downloading && status.progress > bar->progress) {
        lastProgressMs = now;
        bar->progress = std::clamp(status.progress, 0, 100);
        setStatusText("Downloading update... " + std::to_string(bar->progress) + "%");
        return;
    }
    // Every other frame, whatever the state, falls through to the stall check.
    if (now - lastProgressMs >= kStallTimeoutMs) {
        core::log(core::kWarn, "update: download stalled at " + std::to_string(bar->progress) + "%");
        updater->cancel();
        fallBack(app);
    }
}

void UpdateScene::render(App&, render::Renderer& renderer) {
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    card->anchor = 0;
    card->offset = cardRect(uiRoot->rootWidget.rect, 460, 230);
    statusLabel->anchor = 1;
    statusLabel->offset = {0, 118, 380, 24};
    bar->anchor = 1;
    bar->offset = {0, 158, 364, 16};
    uiRoot->layout();
    drawCardScreen(presentation.get(), renderer, card->rect, seconds, "TALMIRE",
                   currentPhase == Checking ? "Checking for updates" : "Updating");
    uiRoot->render(renderer);
}

}  // namespace talmire::app
