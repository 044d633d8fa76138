#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/session/ConnectionOverlay.h"
#include "app/session/GameSession.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "app/session/ZoneArt.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// Between the character screen and the world: pumps the connecting session, builds the zone's
// art and hands both to the world scene (the services' makeWorldScene) once the connection is in
// the world and the art is ready (on the first world time, or 5 s after that). Leaves for the login or character screen
// when the connection ends first.
class LoadingScene final : public Scene {
public:
    static constexpr std::int64_t kHandOverWaitMs = 5000;

    LoadingScene(Services& services, std::unique_ptr<GameSession> session);
    ~LoadingScene() override;

    void onEnter(App& app) override;
    void onExit(App&) override {}
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests.
    ui::Label& status() const { return *statusLabel; }
    ConnectionOverlay& connectionOverlay() const { return *overlay; }
    GameSession* gameSession() const { return session.get(); }
    ZoneArt* art() const { return zoneArt.get(); }
    std::optional<std::int64_t> readyTime() const { return readySince; }

private:
    void backToLogin(App& app, std::string notice);

    Services& services;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ZoneArt> zoneArt;
    std::unique_ptr<ui::UiRoot> uiRoot;
    ui::Label* statusLabel = nullptr;
    ConnectionOverlay* overlay = nullptr;
    App* app = nullptr;
    std::optional<std::int64_t> readySince;
};

}  // namespace talmire::app
