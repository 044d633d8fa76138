#pragma once

#include <optional>
#include <string>

#include "net/LoginClient.h"

namespace talmire::app {

// A web login run in the background and polled once per frame. Main thread only.
class LoginService {
public:
    virtual ~LoginService() = default;
    // Starts a login unless one is pending (then the call is ignored and the password left as
    // it is). The password is moved out of the caller's string.
    virtual void begin(const std::string& user, std::string& password) = 0;
    // The finished result, once; empty while none is ready. Never blocks.
    virtual std::optional<net::LoginResult> poll() = 0;
    // True from begin until poll has handed out the result.
    virtual bool busy() = 0;
};

}  // namespace talmire::app
