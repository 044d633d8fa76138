#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "app/App.h"
#include "app/Scene.h"
#include "SoundLog.h"
#include "support/TempDir.h"

// Present only in the sanitized build.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace talmire::app {

// A scene that writes what happens to it into a shared log, and runs optional actions.
class RecordingScene final : public Scene {
public:
    RecordingScene(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(&log) {}
    ~RecordingScene() override { log->push_back(name + " destroyed"); }

    void onEnter(App& app) override {
        log->push_back(name + " enter");
        if (onEnterDo) onEnterDo(app);
    }
    void onExit(App&) override { log->push_back(name + " exit"); }
    bool handleEvent(App& app, const SDL_Event& event) override {
        events.push_back(event);
        log->push_back(name + " event");
        if (onEventDo) onEventDo(app, event);
        return true;
    }
    void update(App& app, double stepMs) override {
        ++updates;
        lastStepMs = stepMs;
        log->push_back(name + " update");
        if (onUpdateDo) onUpdateDo(app);
    }
    void render(App& app, render::Renderer& renderer) override {
        ++renders;
        log->push_back(name + " render");
        if (onRenderDo) onRenderDo(app, renderer);
    }

    std::string name;
    std::vector<std::string>* log;
    std::vector<SDL_Event> events;
    int updates = 0;
    int renders = 0;
    double lastStepMs = 0;
    std::function<void(App&)> onEnterDo;
    std::function<void(App&, const SDL_Event&)> onEventDo;
    std::function<void(App&)> onUpdateDo;
    std::function<void(App&, render::Renderer&)> onRenderDo;
};

// An App in a real (hidden) window under Xvfb, on a fake clock, silent, with an asset store
// over empty temporary folders.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = testsupport::TempDir::create();
        ASSERT_TRUE(made) << made.error();
        folder = std::make_unique<testsupport::TempDir>(std::move(*made));
    }

    AppConfig config(bool hidden = true) {
        AppConfig settings;
        settings.title = "Talmire test";
        settings.hidden = hidden;
        settings.vsync = false;
        // The sanitized build draws in software: Mesa's GL driver keeps blocks past exit.
        if (__lsan_disable) settings.rendererDriver = "software";
        settings.assetsDir = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui";
        settings.clock = &clock;
        settings.audioSettingsPath = folder->path() / "audio-settings.json";
        settings.audioBackendFactory = [this] {
            auto log = std::make_unique<testing::SoundLog>();
            sounds = log.get();
            return log;
        };
        assets::AssetStoreConfig store;
        store.cacheDir = folder->path() / "cache";
        store.shippedDir = folder->path() / "shipped";
        store.clock = &clock;
        store.workers = 1;
        settings.assetStore = store;
        return settings;
    }

    // SDL's video start-up, and its first present of a window, keep blocks of libraries that
    // SDL_Quit unloads again, where no suppression can name them. As in the window tests,
    // those are kept out of the leak report; later frames and the tear-down are checked.
    struct LeakCheckPause {
        LeakCheckPause() {
            if (__lsan_disable) __lsan_disable();
        }
        ~LeakCheckPause() {
            if (__lsan_enable) __lsan_enable();
        }
    };

    static std::expected<std::unique_ptr<App>, std::string> createApp(AppConfig settings) {
        LeakCheckPause pause;
        return App::create(std::move(settings));
    }

    // A created App that has run its first frame, so the window's own start-up events are
    // past before a test looks at anything.
    std::unique_ptr<App> makeApp(bool hidden = true) {
        LeakCheckPause pause;
        auto created = App::create(config(hidden));
        EXPECT_TRUE(created) << created.error();
        if (!created) return nullptr;
        std::unique_ptr<App> app = std::move(*created);
        app->frame();
        return app;
    }

    RecordingScene* pushScene(App& app, const std::string& name) {
        auto scene = std::make_unique<RecordingScene>(name, log);
        RecordingScene* raw = scene.get();
        app.push(std::move(scene));
        return raw;
    }

    testsupport::FakeClock clock;
    // The audio backend of the App made last; it lives as long as that App.
    testing::SoundLog* sounds = nullptr;
    std::vector<std::string> log;
    std::unique_ptr<testsupport::TempDir> folder;
};

}  // namespace talmire::app
