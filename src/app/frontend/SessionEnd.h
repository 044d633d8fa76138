#pragma once

#include <string>

namespace talmire::app {

class App;
class GameSession;
struct Services;

// Leaves the world for good when the server ended the session because an update is required,
// the account is banned or the character was kicked: true when the scene is being replaced.
bool checkSessionEnd(App& app, Services& services, GameSession& session);
// The server's end message, or the standard text when it sent none.
std::string sessionEndText(const GameSession& session);

}  // namespace talmire::app
