#pragma once

#include <memory>

#include <SDL.h>

#include "FrontEndFixture.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"

namespace talmire::app {

// A world scene over a game session that never connects: the HUD, the hotkeys, the panels and
// the menus work without a server, every request fails to send, and the world stays empty.
class OfflineWorldSceneTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        services.hudSettingsPath = folder->path() / "hud-settings.json";
        Services standard = Services::standard(services.config, clock, folder->path());
        services.makeTransport = standard.makeTransport;
        services.makeAssetStoreConfig = [this](const net::Session&, const core::Config&) {
            assets::AssetStoreConfig store;
            store.cacheDir = folder->path() / "cache";
            store.shippedDir = folder->path() / "shipped";
            store.clock = &clock;
            store.workers = 1;
            return store;
        };
        app = makeApp();
        ASSERT_TRUE(app);
    }

    std::unique_ptr<WorldScene> makeScene() {
        net::Session session = net::makeSession("", "http://127.0.0.1:9", "dev", services.config);
        auto game = std::make_unique<GameSession>(services.makeTransport(), clock, "ayla", "c-1001",
                                                  net::AccountSession{}, session);
        auto art = std::make_unique<ZoneArt>(*app->renderer, services.assetStoreConfig(session));
        return std::make_unique<WorldScene>(services, std::move(game), std::move(art));
    }

    // Pushes a new scene and runs the frame that enters it.
    WorldScene* enterScene() {
        auto scene = makeScene();
        WorldScene* raw = scene.get();
        app->push(std::move(scene));
        step(*app);
        return raw;
    }

    // A left-button press, release or motion (or a wheel turn of wheelDy) at (x, y), pushed into
    // the event queue and run by one frame.
    void pointer(Uint32 type, float x, float y, float wheelDy = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(app->window);
            event.motion.x = static_cast<int>(x);
            event.motion.y = static_cast<int>(y);
        } else if (type == SDL_MOUSEWHEEL) {
            event.wheel.windowID = SDL_GetWindowID(app->window);
            event.wheel.y = static_cast<Sint32>(wheelDy);
            event.wheel.preciseY = wheelDy;
            event.wheel.mouseX = static_cast<int>(x);
            event.wheel.mouseY = static_cast<int>(y);
        } else {
            event.button.windowID = SDL_GetWindowID(app->window);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = static_cast<int>(x);
            event.button.y = static_cast<int>(y);
        }
        SDL_PushEvent(&event);
        step(*app);
    }

    template <class T>
    T* top() {
        return app->scenes.empty() ? nullptr : dynamic_cast<T*>(app->scenes.back().get());
    }

    std::unique_ptr<App> app;
};

}  // namespace talmire::app
