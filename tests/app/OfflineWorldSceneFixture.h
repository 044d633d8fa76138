#pragma once

#include <memory>

#include "FrontEndFixture.h"
#include "app/world/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/world/ZoneArt.h"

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

    template <class T>
    T* top() {
        return app->scenes.empty() ? nullptr : dynamic_cast<T*>(app->scenes.back().get());
    }

    std::unique_ptr<App> app;
};

}  // namespace talmire::app
