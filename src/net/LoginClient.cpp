/*
 * Signs a user in through the web login form. attempt GETs the form, keeps its cookies in the jar
 * and pulls the hidden _csrf token out with csrfToken. It then POSTs the form-encoded credentials
 * and maps the reply's status or redirect target to a LoginError code. login clears the jar, runs
 * attempt a second time when the reply asks for a fresh session, wipes the caller's password, and
 * on success returns the jar's Cookie header. Each copy of the encoded password and token, and the
 * request body, is overwritten with OPENSSL_cleanse before being emptied.
 */
#include "net/LoginClient.h"

#include <openssl/crypto.h>

#include "core/Log.h"
#include "net/UrlEncoding.h"

namespace talmire::net {

namespace {

// The scan matches this text exactly and case-sensitively, so single quotes or spaces around the =
// are not found.
constexpr std::string_view kNameAttribute = "name=\"_csrf\"";
constexpr std::string_view kValueAttribute = "value=\"";

// OPENSSL_cleanse overwrites the bytes in a way the optimiser may not drop; clear then sets the
// size to zero, and the zeroed capacity stays allocated.
void wipe(std::string& secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

std::string publicHostName() {
    std::string_view url = core::kPublicWebBaseUrl;
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    return std::string(url.substr(0, url.find('/')));
}

// Status 0 and every status of 500 or above both map to ServerUnavailable.
bool unavailable(int status) { return status == 0 || status >= 500; }

}  // namespace

std::string loginErrorText(int code) {
    switch (code) {
        case LoginError::InvalidCredentials: return "Invalid username or password.";
        case LoginError::SessionRejected: return "The server rejected the login session. Please try again.";
        case LoginError::Banned:
            return "This account has been banned. Contact support if you believe this is an error.";
        case LoginError::TooManyAttempts: return "Too many login attempts. Please try again later.";
        case LoginError::EmailNotVerified: return "Please verify your email address on " + publicHostName() + " first.";
        case LoginError::ServerUnavailable: return "The server is unavailable. Please try again later.";
        case LoginError::LoginPageChanged: return "The login page has changed. Please update the client.";
        // Ok falls here too, so a successful result carries an empty message.
        default: return {};
    }
}

// cookie stays empty here; login fills it only for Ok.
LoginResult makeLoginResult(int code) { return {code, loginErrorText(code), std::nullopt}; }

bool isRedirectTo(const HttpResponse& response, std::string_view path) {
    // Only 3xx statuses are redirects; a 200 reply, for example, never is.
    if (response.status < 300 || response.status > 399) return false;
    const std::string location = response.header("Location");
    if (location == path) return true;
    return location.size() > path.size() && location.ends_with(path) &&
           location[location.size() - path.size() - 1] != '/';
}

// Same matches as the pattern name="_csrf"[^>]*value="([^"]+)" (first match wins), written
// out as a scan: the standard regex engine recurses per character and can exhaust the stack
// on a large page.
std::optional<std::string> LoginClient::csrfToken(std::string_view body) {
    // Every occurrence of the name attribute is a possible start. The next search begins one past
    // it, so a later tag is still tried when an earlier one has no usable value.
    for (auto name = body.find(kNameAttribute); name != std::string_view::npos;
         name = body.find(kNameAttribute, name + 1)) {
        const auto from = name + kNameAttribute.size();
        // The tag ends at the first '>' after the name attribute; with none, the rest of the body
        // counts as the tag.
        const auto limit = std::min(body.find('>', from), body.size());
        // The run before value=" is greedy, so the last candidate inside the tag is tried first.
        auto candidate = body.rfind(kValueAttribute, limit);
        // Candidates are walked backward but must start after the name attribute, so a value="
        // placed before name=" is never taken.
        while (candidate != std::string_view::npos && candidate >= from) {
            // A candidate counts only if its whole value=" text lies before the tag's '>'.
            if (candidate + kValueAttribute.size() <= limit) {
                const auto start = candidate + kValueAttribute.size();
                // The closing quote may lie past the '>', as the pattern's [^"]+ allows.
                const auto close = body.find('"', start);
                // An empty value or a missing closing quote fails [^"]+, so the scan moves to the
                // next earlier candidate.
                if (close != std::string_view::npos && close > start)
                    return std::string(body.substr(start, close - start));
            }
            // Stops here so that candidate - 1 cannot wrap around below zero.
            if (candidate == 0) break;
            candidate = body.rfind(kValueAttribute, candidate - 1);
        }
    }
    return std::nullopt;
}

LoginClient::LoginClient(std::unique_ptr<HttpClient> http, core::Config config,
                         std::shared_ptr<std::atomic<bool>> cancel)
    : http(std::move(http)), config(std::move(config)), cancel(std::move(cancel)) {}

LoginResult LoginClient::attempt(const std::string& user, const std::string& password, bool& retry) {
    // Reset first, so every early return leaves retry false; only the session-expired branch sets
    // it.
    retry = false;
    const std::string url = config.webBaseUrl + "/login";

    HttpRequest page;
    page.url = url;
    page.cancel = cancel;
    const HttpResponse form = http->request(page);
    if (unavailable(form.status)) return makeLoginResult(LoginError::ServerUnavailable);
    // Stored before the token check so that the POST sends the session cookie the token belongs
    // to.
    jar.store(form);
    auto token = csrfToken(form.body);
    // A reachable page without a token means its markup no longer fits the scan.
    if (!token) return makeLoginResult(LoginError::LoginPageChanged);

    HttpRequest post;
    post.method = "POST";
    post.url = url;
    // jar.header() is read after storing the GET reply, so it includes the cookies the form page
    // just set.
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", jar.header()}};
    post.cancel = cancel;
    {
        std::string encodedUser = formEncode(user);
        std::string encodedPassword = formEncode(password);
        std::string encodedToken = formEncode(*token);
        // Reserved up front so that no reallocation leaves a copy of the password behind.
        post.body.reserve(encodedUser.size() + encodedPassword.size() + encodedToken.size() + 32);
        post.body.append("username=").append(encodedUser);
        post.body.append("&password=").append(encodedPassword);
        post.body.append("&_csrf=").append(encodedToken);
        // Each copy holding the password or token is wiped as soon as the body holds its text.
        wipe(encodedPassword);
        wipe(encodedToken);
        wipe(*token);
    }
    const HttpResponse reply = http->request(post);
    // The body holds the encoded password, so it is wiped as soon as the request returns.
    wipe(post.body);
    // Stored before the status checks so that, on success, login can read the new session cookie
    // from the jar.
    jar.store(reply);

    if (unavailable(reply.status)) return makeLoginResult(LoginError::ServerUnavailable);
    if (isRedirectTo(reply, "/dashboard")) return makeLoginResult(LoginError::Ok);
    if (isRedirectTo(reply, "/verify-pending")) return makeLoginResult(LoginError::EmailNotVerified);
    // Any other status, including 200 and a redirect to another path, is logged and reported as
    // ServerUnavailable.
    switch (reply.status) {
        case 400: return makeLoginResult(LoginError::InvalidCredentials);
        case 429: return makeLoginResult(LoginError::TooManyAttempts);
        case 403:
            // A 403 whose body mentions session_expired is the only outcome that asks for a retry;
            // every other 403 is read as a ban.
            if (reply.body.find("session_expired") != std::string::npos) {
                retry = true;
                return makeLoginResult(LoginError::SessionRejected);
            }
            return makeLoginResult(LoginError::Banned);
        default:
            core::log(core::kWarn, "login: unexpected response status " + std::to_string(reply.status));
            return makeLoginResult(LoginError::ServerUnavailable);
    }
}

LoginResult LoginClient::login(const std::string& user, std::string& password) {
    // Emptied so that cookies from an earlier login never go with this one.
    jar.clear();
    bool retry = false;
    LoginResult result = attempt(user, password, retry);
    if (retry) {
        // Cleared again so the retry starts a new form session instead of sending the rejected
        // cookies.
        jar.clear();
        result = attempt(user, password, retry);
        // At most two attempts are made; a second expired session still ends as SessionRejected.
        if (retry) result = makeLoginResult(LoginError::SessionRejected);
    }
    // Wiped only after both attempts, because the retry needs the password.
    wipe(password);
    // Only Ok gets a cookie, built from everything the GET and POST replies stored.
    if (result.code == LoginError::Ok) result.cookie = jar.header();
    return result;
}

}  // namespace talmire::net
