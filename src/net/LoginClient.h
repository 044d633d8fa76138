#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/ServerSelection.h"
#include "net/CookieJar.h"
#include "net/HttpClient.h"

namespace talmire::net {

// The outcome codes of a login, used as plain ints (LoginError::Banned == 3).
struct LoginError {
    enum Code : int {
        Ok = 0,
        InvalidCredentials = 1,
        SessionRejected = 2,
        Banned = 3,
        TooManyAttempts = 4,
        EmailNotVerified = 5,
        ServerUnavailable = 6,
        LoginPageChanged = 7,
    };
};

struct LoginResult {
    int code = LoginError::Ok;
    std::string message;                // loginErrorText(code)
    std::optional<std::string> cookie;  // the session's Cookie header text; only on success
};

// The player's text for a login outcome; empty for Ok and for unknown codes.
std::string loginErrorText(int code);
LoginResult makeLoginResult(int code);

// True for a 3xx reply whose Location is `path`, or an absolute URL ending in it
// ("https://site/dashboard" is a redirect to "/dashboard"; "//dashboard" and "/dashboard/x" are not).
bool isRedirectTo(const HttpResponse& response, std::string_view path);

// Signs in through the web login form the way a browser does: GET the form for its session
// cookie and anti-forgery token, POST the credentials, read the outcome from the redirect.
// One client per login; runs on the caller's thread.
class LoginClient {
public:
    LoginClient(std::unique_ptr<HttpClient> http, core::Config config, std::shared_ptr<std::atomic<bool>> cancel);

    // Retries once when the service reports an expired form session. The password is
    // overwritten and emptied whatever the outcome.
    LoginResult login(const std::string& user, std::string& password);

    // One GET and POST exchange; sets `retry` when the service asks for a fresh session.
    LoginResult attempt(const std::string& user, const std::string& password, bool& retry);

    // The value of the form's hidden "_csrf" input (name before value within the tag).
    static std::optional<std::string> csrfToken(std::string_view body);

private:
    std::unique_ptr<HttpClient> http;
    core::Config config;
    std::shared_ptr<std::atomic<bool>> cancel;
    CookieJar jar;
};

}  // namespace talmire::net
