#pragma once

#include <cstdint>
#include <memory>

#include "app/world/GameSession.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "app/world/ZoneArt.h"
#include "render/Camera.h"
#include "render/WorldViewTarget.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// The game world: owns the session and the zone art, pumps the session, follows the own
// character with the camera and draws the world through the zone art's world renderer.
class WorldScene final : public Scene {
public:
    WorldScene(Services& services, std::unique_ptr<GameSession> session, std::unique_ptr<ZoneArt> zoneArt);
    ~WorldScene() override;

    void onEnter(App& app) override;
    void onExit(App&) override {}
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests.
    GameSession& gameSession() const { return *session; }
    ZoneArt& art() const { return *zoneArt; }
    const render::Camera& camera() const { return worldCamera; }

private:
    void updateCamera(render::Renderer& renderer);

    Services& services;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ZoneArt> zoneArt;
    std::unique_ptr<ui::UiRoot> uiRoot;
    std::unique_ptr<render::WorldViewTarget> viewTarget;
    App* app = nullptr;
    std::int32_t zoomLevel = 0;
    render::ViewScale viewScale;
    render::OutputRect viewport;
    render::Camera worldCamera;
    render::Camera screenCamera;
};

}  // namespace talmire::app
