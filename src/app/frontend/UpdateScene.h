#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "app/frontend/LoginPresentation.h"
#include "app/frontend/LoginWidgets.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"
#include "ui/Widget.h"
#include "windows/Updater.h"

namespace talmire::app {

// "Couldn't check for updates. Playing version <client version>."
std::string updateCheckFailedText();

// The download's progress, 0..100.
class UpdateProgressBar : public ui::Widget {
public:
    int progress = 0;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

// The first scene of every run: asks the updater for a newer client, downloads it and hands it
// to the installer, and otherwise (up to date, not installed, a failure, no answer within 5 s or
// a download stalled for 5 minutes) replaces itself with the login scene. The hand-over
// unpacks the package, so it runs on a thread of its own while the scene keeps drawing
// "Installing update..."; a scene closed meanwhile abandons it and waits for it to stop.
class UpdateScene final : public Scene {
public:
    static constexpr std::int64_t kCheckTimeoutMs = 5000;
    static constexpr std::int64_t kStallTimeoutMs = 300000;
    enum Phase : int { Checking = 0, Downloading = 1, Finished = 2, Installing = 3 };

    // The notice goes to the login scene however the check ends; empty on a normal start.
    UpdateScene(Services& services, std::string notice);
    ~UpdateScene() override;

    void onEnter(App& app) override;
    bool handleEvent(App&, const SDL_Event&) override { return false; }
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    int phase() const { return currentPhase; }
    const ui::Label& status() const { return *statusLabel; }
    const UpdateProgressBar& progressBar() const { return *bar; }

private:
    void setStatusText(std::string text);
    void goToLogin(App& app, std::string notice);
    void fallBack(App& app);
    void startInstall(App& app);
    void finishInstall(App& app, bool handedOver);

    Services& services;
    std::string notice;
    std::unique_ptr<Updater> updater;
    std::future<bool> install;  // applyAndRestart running off the frame
    int currentPhase = Checking;
    std::int64_t startMs = 0;
    std::int64_t lastProgressMs = 0;
    std::unique_ptr<ui::UiRoot> uiRoot;
    LoginCard* card = nullptr;
    ui::Label* statusLabel = nullptr;
    UpdateProgressBar* bar = nullptr;
    std::unique_ptr<LoginPresentation> presentation;
    double seconds = 0;
};

}  // namespace talmire::app
