// The end of the game session: leaving the world, or the password asked again and the same
// session reconnected.
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/frontend/LoginScene.h"
#include "app/hud/EscMenu.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "app/world/ReloginFlow.h"
#include "app/frontend/SessionEnd.h"
#include "app/world/WorldScene.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// The connection has ended. An update, a ban or a kick leave the world (true); any other end
// asks for the password, once: the prompt stays up until the player answers it.
bool WorldScene::endSession(App& owner) {
    if (reloginPrompt->visible || relogin->busy()) return false;
    if (checkSessionEnd(owner, services, *session)) return true;
    clearMovementKeys();
    escMenu->close();
    reloginPrompt->show(session->userName);
    reloginPrompt->setStatus(session->connection.redirectMessage());
    return false;
}

// True when the scene is being replaced by the login scene.
bool WorldScene::pollRelogin(App& owner) {
    ReloginResult result = relogin->poll();
    switch (result.status) {
        case ReloginResult::Selected:
            reloginPrompt->hide();
            session->reconnect(net::AccountSession{std::move(result.accountCookie)},
                               net::Session{std::move(result.sessionCookie), std::move(result.socketUrl),
                                            std::move(result.assetVersion)});
            return false;
        case ReloginResult::Refused: {
            std::string userName = session->userName;
            session->disconnect();
            owner.replace(std::make_unique<LoginScene>(services, std::move(userName), std::move(result.message)));
            return true;
        }
        case ReloginResult::Failed:
            reloginPrompt->setStatus(std::move(result.message));
            ui->setFocus(reloginPrompt->password);
            return false;
        default:
            return false;
    }
}

}  // namespace talmire::app
