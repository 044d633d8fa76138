#include "app/world/WorldScene.h"

#include <utility>
#include <vector>

#include "app/App.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/world/SessionEnd.h"
#include "render/DrawStats.h"
#include "render/Renderer.h"

namespace talmire::app {

using State = net::GameConnection::State;

WorldScene::WorldScene(Services& s, std::unique_ptr<GameSession> gameSession, std::unique_ptr<ZoneArt> art)
    : services(s),
      session(std::move(gameSession)),
      zoneArt(std::move(art)),
      uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {}

WorldScene::~WorldScene() = default;

void WorldScene::onEnter(App& owner) {
    app = &owner;
    uiRoot->theme = owner.uiAssets ? owner.uiAssets->theme() : ui::Theme{};
    uiRoot->window = owner.window;
    if (!viewTarget) viewTarget = std::make_unique<render::WorldViewTarget>(*owner.renderer);
    updateCamera(*owner.renderer);
}

bool WorldScene::handleEvent(App&, const SDL_Event& event) { return uiRoot->handleEvent(event); }

void WorldScene::update(App& owner, double) {
    app = &owner;
    session->update();
    const State state = session->connection.state();
    if (state == State::Ended && checkSessionEnd(owner, services, *session)) return;
    if (state == State::Replaced) {
        returnToCharacterSelectAfterSignOut(owner, services, *session);
        return;
    }
    zoneArt->update(session->world);
}

void WorldScene::updateCamera(render::Renderer& renderer) {
    const render::PixelSize logical = renderer.logicalSize();
    const render::PixelSize output = renderer.outputSize();
    viewScale = render::computeViewScale(output.w, output.h, zoomLevel);
    worldCamera = zoneArt->worldRenderer().makeCamera(session->world, viewScale.viewWidth, viewScale.viewHeight);
    screenCamera = worldCamera;
    screenCamera.screenWidth = logical.w;
    screenCamera.screenHeight = logical.h;
    if (output.w <= 0 || output.h <= 0 || viewScale.viewWidth <= 0) return;
    const double r = static_cast<double>(logical.w) / output.w;
    const double z = r * viewScale.scale;
    viewport = render::viewportRect(viewScale, output.w, output.h);
    screenCamera.zoom = z;
    screenCamera.x += (logical.w / 2 - (viewScale.viewWidth / 2) * z - viewport.x * r) / z;
    screenCamera.y += (logical.h / 2 - (viewScale.viewHeight / 2) * z - viewport.y * r) / z;
}

void WorldScene::render(App& owner, render::Renderer& renderer) {
    zoneArt->textures().beginFrame();
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    updateCamera(renderer);
    const std::int64_t now = services.clock->now();
    zoneArt->releaseDistantSprites(session->world, worldCamera, now);
    renderer.clear(0xff000000);
    const bool drew = viewTarget && viewTarget->begin(viewScale.viewWidth, viewScale.viewHeight);
    render::DrawStats stats;
    static const std::vector<EffectSprite> kNoSprites;
    zoneArt->worldRenderer().render(stats, session->world, worldCamera, now, kNoSprites);
    if (drew) {
        viewTarget->end();
        viewTarget->present(viewport);
    }
    uiRoot->render(renderer);
    if (services.screenshotHook) services.screenshotHook(owner, renderer, zoneArt->isReady());
}

}  // namespace talmire::app
