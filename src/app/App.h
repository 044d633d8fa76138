#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/FixedStep.h"
#include "app/Scene.h"
#include "assets/AssetStore.h"
#include "audio/MusicDirector.h"
#include "audio/SoundSystem.h"
#include "core/Clock.h"
#include "render/Renderer.h"
#include "ui/UiAssets.h"

namespace talmire::app {

// The application object: window, renderer, UI assets, asset store, sound and music, the
// fixed-step clock and the stack of scenes, all driven from the main thread by the frame
// loop. Members are public; scenes read them directly.
class App {
public:
    static std::expected<std::unique_ptr<App>, std::string> create(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Queue a stack change; it is applied at the next of the frame's fixed points: before each
    // event is taken, after each fixed step and after present.
    void push(std::unique_ptr<Scene> scene);
    void replace(std::unique_ptr<Scene> scene);
    void applySceneOps();

    // Runs frames until one returns false.
    void run();
    // One frame: events, fixed steps, audio, render and present. False once a quit was asked for.
    bool frame();
    // Leaving full screen gives the window back the size it had when full screen was entered.
    void toggleFullscreen();

    std::unique_ptr<core::Clock> ownedClock;
    const core::Clock* clock = nullptr;
    bool sdlInitialised = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<ui::UiAssets> uiAssets;
    std::filesystem::path assetsDir;
    std::unique_ptr<assets::AssetStore> assets;
    std::unique_ptr<audio::SoundSystem> sound;
    std::unique_ptr<audio::MusicDirector> music;
    std::unique_ptr<FixedStep> fixedStep;
    std::vector<std::unique_ptr<Scene>> scenes;  // bottom first
    std::vector<SceneOp> pendingOps;
    std::uint64_t tickCount = 0;
    // The fixed step the frame is running, 0 for its first. A frame after a long one runs up to
    // maxSteps; a scene that pumps its connection does so in the first only, so the frame handles
    // one pump budget of a burst however many steps it runs.
    int stepInFrame = 0;
    bool quitRequested = false;
    bool focusLost = false;
    bool windowHidden = false;

private:
    App() = default;
    void handleWindowEvent(SDL_Event& event);
    void setBackground(bool on);
    void restoreWindowedSize();

    render::PixelSize windowedSize;  // the window's size when full screen was last entered
    bool firstFramePresented = false;
};

// The folder of the executable, or the current folder when SDL cannot tell.
std::filesystem::path programDirectory();

}  // namespace talmire::app
