/*
 * Runs the screen between character selection and the world, owning the game session until it can
 * be handed on. Each update pumps the session, then reads the connection state: an ended or idle
 * connection leads back to login (or wherever checkSessionEnd sends it), a replaced one leads to
 * character select, and a reconnect wait shows the overlay instead of the status label. Once the
 * connection is in the world and the zone art is ready, the session and art move into the world
 * scene. onEnter must run before the art exists, and the app pointer is refreshed on every update.
 */
#include "app/frontend/LoadingScene.h"

#include <utility>

#include "app/App.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/SessionEnd.h"
#include "render/Renderer.h"

namespace talmire::app {

using State = net::GameConnection::State;

// The buttons' lambdas capture this and check app, which stays null until onEnter or update stores
// it, so a click before then does nothing.
LoadingScene::LoadingScene(Services& s, std::unique_ptr<GameSession> gameSession)
    : services(s), session(std::move(gameSession)), uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    statusLabel = uiRoot->rootWidget.add<ui::Label>("Connecting...", 1);
    statusLabel->anchor = 4;
    statusLabel->offset = {0, 0, 480, 30};
    overlay = uiRoot->rootWidget.add<ConnectionOverlay>();
    overlay->logOutButton->setOnClick([this] {
        // An empty notice returns to login with no message on the card.
        if (app != nullptr) backToLogin(*app, "");
    });
    overlay->quitButton->setOnClick([this] {
        if (app == nullptr) return;
        if (session) session->disconnect();
        app->quitRequested = true;
    });
}

LoadingScene::~LoadingScene() = default;

void LoadingScene::onEnter(App& owner) {
    app = &owner;
    uiRoot->theme = owner.uiAssets ? owner.uiAssets->theme() : ui::Theme{};
    uiRoot->window = owner.window;
    const render::PixelSize size = owner.renderer->logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    // Built only once, and only while a session is held, so entering the scene again keeps the art
    // already loaded.
    if (!zoneArt && session) {
        zoneArt = std::make_unique<ZoneArt>(*owner.renderer, services.assetStoreConfig(session->session));
    }
}

bool LoadingScene::handleEvent(App&, const SDL_Event& event) { return uiRoot->handleEvent(event); }

void LoadingScene::update(App& owner, double) {
    app = &owner;
    if (!session) return;
    // The flag is true only on the first step of the frame.
    session->update(owner.stepInFrame == 0);
    const State state = session->connection.state();
    if (state == State::Idle || state == State::Ended) {
        // If checkSessionEnd does not take the scene elsewhere, the login screen opens with the
        // session's end text as its notice.
        if (!checkSessionEnd(owner, services, *session)) backToLogin(owner, sessionEndText(*session));
        return;
    }
    if (state == State::Replaced) {
        returnToCharacterSelectAfterSignOut(owner, services, *session);
        return;
    }
    if (state == State::WaitingToReconnect) {
        overlay->update(static_cast<int>(state), session->connection.reconnectAttempt());
    } else {
        overlay->visible = false;
    }
    // Exactly one of the overlay and the status label is visible at a time.
    statusLabel->visible = !overlay->visible;
    if (zoneArt) zoneArt->update(session->world);
    const std::int64_t now = services.clock->now();
    if (state == State::InWorld && zoneArt && zoneArt->isReady()) {
        // readySince marks the first update on which the world and art were both ready, and keeps
        // that time until readiness is lost.
        if (!readySince) readySince = now;
        // Hands over as soon as world time arrives, or after kHandOverWaitMs without it: ready at
        // 10000 and no world time means handover at the first update with now at or after 15000.
        if (session->world.worldTime.has_value() || now - *readySince >= kHandOverWaitMs) {
            if (services.makeWorldScene) {
                // The session and art are moved out here, so the method must return at once
                // without touching either.
                owner.replace(services.makeWorldScene(services, std::move(session), std::move(zoneArt)));
                return;
            }
        }
    } else {
        // Losing readiness, such as through a reconnect, restarts the wait from zero the next time
        // both are ready.
        readySince.reset();
    }
    statusLabel->setText(state == State::InWorld ? "Loading the world..." : "Connecting...");
}

void LoadingScene::render(App&, render::Renderer& renderer) {
    // The zone's texture cache gets its per-frame start even while only the loading UI is painted.
    if (zoneArt) zoneArt->textures().beginFrame();
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    renderer.clear(0xff181012);
    if (session) uiRoot->render(renderer);
}

void LoadingScene::backToLogin(App& owner, std::string notice) {
    // The name is copied before disconnect so the login screen can prefill the username field with
    // it.
    std::string userName = session->userName;
    session->disconnect();
    owner.replace(std::make_unique<LoginScene>(services, std::move(userName), std::move(notice)));
}

}  // namespace talmire::app
