#pragma once

#include <memory>
#include <string>

namespace talmire::app {

class AccountService;
class LoginService;
struct Services;

// Signs in again after the game session ended and selects the same character, without
// leaving the world. Main thread; its web requests run in the background and are polled.
class ReloginFlow {
public:
    // Makes the login service with the services' factory (none when it has no factory).
    explicit ReloginFlow(Services& services);
    ~ReloginFlow();
    ReloginFlow(const ReloginFlow&) = delete;
    ReloginFlow& operator=(const ReloginFlow&) = delete;

private:
    [[maybe_unused]] Services& services;
    std::unique_ptr<LoginService> login;
    // Made for the login's cookie once a login succeeds; dropped after its answer.
    std::unique_ptr<AccountService> account;
    // The character to select after the login.
    std::string characterId;
};

}  // namespace talmire::app
