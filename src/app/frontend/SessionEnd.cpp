/*
 * Decides from the connection's redirect reason whether a game session must end with a change of
 * scene, and builds the text the login screen shows after it.
 */
#include "app/frontend/SessionEnd.h"

#include <memory>

#include "app/App.h"
#include "app/session/GameSession.h"
#include "app/frontend/LoginScene.h"
#include "app/Services.h"
#include "app/frontend/UpdateRequiredScene.h"

namespace talmire::app {

bool checkSessionEnd(App& app, Services& services, GameSession& session) {
    const std::string& reason = session.connection.redirectReason();
    if (reason == "update_required") {
        // Message and version are copied into locals before the disconnect, so the new scene gets
        // them without reading the session again.
        std::string message = session.connection.redirectMessage();
        std::string minimumVersion = session.connection.redirectMinVersion();
        session.disconnect();
        app.replace(std::make_unique<UpdateRequiredScene>(services, std::move(message), std::move(minimumVersion)));
        return true;
    }
    // Any other reason, an empty one included, returns false and leaves the session running.
    if (reason == "banned" || reason == "kicked") {
        std::string userName = session.userName;
        std::string notice = sessionEndText(session);
        session.disconnect();
        app.replace(std::make_unique<LoginScene>(services, std::move(userName), std::move(notice)));
        return true;
    }
    return false;
}

std::string sessionEndText(const GameSession& session) {
    const std::string& message = session.connection.redirectMessage();
    // An empty server message gives the standard sentence; any other message is returned as sent.
    return message.empty() ? std::string("Your session ended. Please log in again.") : message;
}

}  // namespace talmire::app
