#include "app/App.h"

#include <SDL.h>

#include <random>

#include "app/EventConversion.h"
#include "audio/AudioSettings.h"
#include "audio/OpeningBackend.h"
#include "core/Log.h"

namespace talmire::app {

namespace {

constexpr int kMinWidth = 1280;
constexpr int kMinHeight = 720;
constexpr std::uint32_t kClearColour = 0xff000000;

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    return (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0 && key.repeat == 0;
}

}  // namespace

std::filesystem::path programDirectory() {
    std::filesystem::path folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error);
    }
    return folder;
}

std::expected<std::unique_ptr<App>, std::string> App::create(AppConfig config) {
    std::unique_ptr<App> app(new App());
    if (config.clock) {
        app->clock = config.clock;
    } else {
        app->ownedClock = std::make_unique<core::RealClock>();
        app->clock = app->ownedClock.get();
    }

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return std::unexpected(sdlError("SDL_Init"));
    app->sdlInitialised = true;

    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    app->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   std::max(config.width, kMinWidth), std::max(config.height, kMinHeight), flags);
    if (!app->window) return std::unexpected(sdlError("SDL_CreateWindow"));
    SDL_SetWindowMinimumSize(app->window, kMinWidth, kMinHeight);
    // SDL2 starts with text input on; widgets turn it on while a text field has the focus.
    SDL_StopTextInput();

    auto renderer = render::Renderer::create({app->window, config.vsync, config.rendererDriver});
    if (!renderer) return std::unexpected(renderer.error());
    app->renderer = std::move(*renderer);

    // The device opens while the rest is set up and the first frames are drawn; a sound server
    // that does not answer leaves the client silent, never with a window that stays black.
    // Started after the renderer, which sets SDL hints that the audio start-up reads.
    std::unique_ptr<audio::AudioBackend> backend;
    if (config.audioBackendFactory) backend = config.audioBackendFactory();
    if (!backend) {
        backend = std::make_unique<audio::OpeningBackend>(config.openAudioDevice ? std::move(config.openAudioDevice)
                                                                                 : audio::openAudioDevice);
    }

    const std::filesystem::path programDir = programDirectory();
    app->assetsDir = config.assetsDir.empty() ? programDir / "assets_ui" : config.assetsDir;
    auto uiAssets = ui::UiAssets::load(*app->renderer, app->assetsDir);
    if (!uiAssets) return std::unexpected("UI assets (" + app->assetsDir.string() + "): " + uiAssets.error());
    app->uiAssets = std::move(*uiAssets);

    app->sound = std::make_unique<audio::SoundSystem>(std::move(backend), *app->clock);
    app->sound->applySettings(audio::loadAudioSettings(config.audioSettingsPath));

    std::random_device seed;
    std::mt19937 engine(seed());
    app->music = std::make_unique<audio::MusicDirector>(app->sound->music, engine, *app->clock);

    app->assets = std::make_unique<assets::AssetStore>(
        config.assetStore ? std::move(*config.assetStore) : assets::AssetStoreConfig::standard(programDir));

    app->fixedStep = std::make_unique<FixedStep>(*app->clock, 30, 5);
    core::log(core::kInfo, "app: renderer " + app->renderer->name());
    return app;
}

App::~App() {
    while (!scenes.empty()) {
        scenes.back()->onExit(*this);
        scenes.pop_back();
    }
    pendingOps.clear();
    // The asset store's workers may still be validating sounds through the audio backend, so
    // they are joined before the sound system (and with it the backend) goes.
    assets.reset();
    music.reset();
    sound.reset();
    uiAssets.reset();
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlInitialised) SDL_Quit();
}

void App::push(std::unique_ptr<Scene> scene) { pendingOps.push_back({SceneOpKind::Push, std::move(scene)}); }

void App::replace(std::unique_ptr<Scene> scene) { pendingOps.push_back({SceneOpKind::Replace, std::move(scene)}); }

void App::applySceneOps() {
    while (!pendingOps.empty()) {
        std::vector<SceneOp> taken;
        taken.swap(pendingOps);
        for (SceneOp& op : taken) {
            if ((op.kind == SceneOpKind::Pop || op.kind == SceneOpKind::Replace) && !scenes.empty()) {
                scenes.back()->onExit(*this);
                scenes.pop_back();
            }
            if (op.scene) {
                scenes.push_back(std::move(op.scene));
                scenes.back()->onEnter(*this);
            }
        }
    }
}

void App::run() {
    while (frame()) {
    }
}

void App::setBackground(bool on) {
    if (sound) sound->setInBackground(on);
}

// Window state the App keeps itself; the event goes on to the scene afterwards.
void App::handleWindowEvent(SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            windowHidden = false;
            if (sound) sound->windowHidden = false;
            setBackground(focusLost);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            windowHidden = true;
            if (sound) sound->windowHidden = true;
            setBackground(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusLost = false;
            setBackground(windowHidden);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusLost = true;
            setBackground(true);
            break;
        default:
            break;
    }
    // The sizes an event carries are in screen units and may be stale (SDL2 reports the full
    // screen size while leaving it without a window manager): lay out for the drawable area.
    renderer->followOutputSize();
}

bool App::frame() {
    // A size change no event reported (a display change) still reaches the layout.
    renderer->followOutputSize();
    for (;;) {
        applySceneOps();
        SDL_Event event;
        if (!SDL_PollEvent(&event)) break;
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            quitRequested = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event);
        if (event.type == SDL_KEYDOWN && isFullscreenToggle(event.key)) {
            toggleFullscreen();
            continue;
        }
        convertEventToRenderCoordinates(SDL_GetRenderer(window), event);
        if (!scenes.empty()) scenes.back()->handleEvent(*this, event);
    }

    const int steps = fixedStep->advance();
    for (int i = 0; i < steps && !quitRequested; ++i) {
        stepInFrame = i;
        if (!scenes.empty()) scenes.back()->update(*this, fixedStep->stepMs());
        ++tickCount;
        applySceneOps();
    }
    stepInFrame = 0;

    sound->update();
    music->update(clock->now());

    renderer->setTarget(0);
    renderer->clear(kClearColour);
    for (std::size_t i = 0; i < scenes.size(); ++i) scenes[i]->render(*this, *renderer);
    renderer->present();
    if (!firstFramePresented) {
        firstFramePresented = true;
        core::log(core::kInfo, "app: first frame presented");
    }

    applySceneOps();
    return !quitRequested;
}

void App::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) SDL_GetWindowSize(window, &windowedSize.w, &windowedSize.h);
    if (SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        core::log(core::kWarn, sdlError("fullscreen"));
        return;
    }
    if (fullscreen) restoreWindowedSize();
    renderer->followOutputSize();
}

// SDL2 keeps the full screen size as the window's size after leaving full screen when no window
// manager puts the old one back, so it is set again here.
void App::restoreWindowedSize() {
    if (windowedSize.w <= 0 || windowedSize.h <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != windowedSize.w || h != windowedSize.h) SDL_SetWindowSize(window, windowedSize.w, windowedSize.h);
}

}  // namespace talmire::app
