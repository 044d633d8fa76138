#pragma once

#include <memory>
#include <string>

namespace talmire::app {

class AccountService;
class LoginService;
struct Services;

// What one poll of the re-login found.
struct ReloginResult {
    enum Status : int {
        Nothing = 0,   // still running, or nothing started
        Selected = 1,  // signed in and the character selected: reconnect with the session below
        Refused = 2,   // go back to the login screen with the message
        Failed = 3,    // show the message; the player may try again
    };
    int status = Nothing;
    std::string accountCookie;  // secrets, never logged
    std::string sessionCookie;
    std::string socketUrl;
    std::string assetVersion;
    std::string message;
};

// Signs in again after the game session ended and selects the same character, without
// leaving the world. Main thread; its web requests run in the background and are polled.
class ReloginFlow {
public:
    // Makes the login service with the services' factory (none when it has no factory).
    explicit ReloginFlow(Services& services);
    ~ReloginFlow();
    ReloginFlow(const ReloginFlow&) = delete;
    ReloginFlow& operator=(const ReloginFlow&) = delete;

    // Starts a web login; the password is wiped either way. Nothing starts while the character
    // selection of an earlier login still runs.
    void start(const std::string& userName, std::string& password, std::string characterId);
    bool busy() const;
    // Never blocks.
    ReloginResult poll();

private:
    Services& services;
    std::unique_ptr<LoginService> login;
    // Made for the login's cookie once a login succeeds; dropped after its answer.
    std::unique_ptr<AccountService> account;
    // The character to select after the login.
    std::string characterId;
};

}  // namespace talmire::app
