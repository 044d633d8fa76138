/*
 * Tests the login flow against a recording development server whose replies can be overridden per
 * method and path. The client reads the login page, pulls the hidden `_csrf` token, posts the form
 * and accepts only a redirect to the dashboard, returning the gathered cookies. The fixture checks
 * each outcome code, its message, the exact sequence of requests the server saw, and anything
 * written to stderr. Further tests follow the cookie into the character interface, check form
 * encoding, secret-free logging, cancellation and unreachable hosts. The last three tests call the
 * pure helpers directly, without a server: the CSRF token scan, redirect matching and error texts.
 */
#include "net/LoginClient.h"

#include "DevServerFixture.h"
#include "net/AccountClient.h"

namespace talmire::net {
namespace {

using nlohmann::json;
using testsupport::DevServer;

// Wraps the given markup in a minimal POST form, so a test controls exactly which hidden field the
// token scan sees.
std::string formPage(std::string_view input) { return "<html><form method=\"post\">" + std::string(input) + "</form></html>"; }

class LoginClientTest : public DevServerTest {
protected:
    // An empty `webBaseUrl` marks the default argument and is replaced by the fixture's config;
    // the cancel flag starts false so the request is actually made.
    LoginResult login(const std::string& user, std::string password, core::Config where = {}) {
        if (where.webBaseUrl.empty()) where = config();
        LoginClient client(this->client(), where, std::make_shared<std::atomic<bool>>(false));
        LoginResult result = client.login(user, password);
        // Checked on every call through this helper: the client must clear the password string it
        // was handed, even when login fails.
        EXPECT_TRUE(password.empty()) << "the password must be wiped";
        return result;
    }

    // "GET /login", "POST /login", ... in the order the server saw them.
    std::vector<std::string> exchanges() const {
        // Each recorded request becomes "METHOD url", so a case can compare its whole exchange
        // with one vector.
        std::vector<std::string> seen;
        for (const auto& request : requests())
            seen.push_back(request["method"].get<std::string>() + " " + request["url"].get<std::string>());
        return seen;
    }
};

// The "expired" script is a 403 whose body names session_expired. The expected exchanges show each
// script answering one request: with one, the client repeats page and post once and succeeds; with
// two, it gives up with `SessionRejected` after four requests. A 403 with any other body maps to
// `Banned` after a single post.
TEST_F(LoginClientTest, EveryOutcomeOfTheForm) {
    const std::vector<std::string> once{"GET /login", "POST /login"};
    const std::vector<std::string> twice{"GET /login", "POST /login", "GET /login", "POST /login"};
    const std::vector<std::string> pageOnly{"GET /login"};
    const json expired = {{"method", "POST"}, {"path", "/login"}, {"status", 403}, {"body", "<p>session_expired</p>"}};
    struct Case {
        const char* name;
        std::vector<json> scripts;
        std::string user;
        std::string password;
        // Compared against the `LoginError` constants, which the table stores as plain ints.
        int code;
        std::vector<std::string> exchange;
        // The exact stderr text expected; empty means the case must log nothing.
        std::string warning;
    } cases[] = {
        {"signed in", {}, "ayla", "correct horse", LoginError::Ok, once, ""},
        {"wrong password", {}, "ayla", "wrong", LoginError::InvalidCredentials, once, ""},
        {"unknown user", {}, "nobody", "x", LoginError::InvalidCredentials, once, ""},
        {"banned", {}, "brann", "brann pass", LoginError::Banned, once, ""},
        {"not verified", {}, "cato", "cato pass", LoginError::EmailNotVerified, once, ""},
        {"expired once, then fine", {expired}, "ayla", "correct horse", LoginError::Ok, twice, ""},
        {"expired twice", {expired, expired}, "ayla", "correct horse", LoginError::SessionRejected, twice, ""},
        {"forbidden", {{{"method", "POST"}, {"path", "/login"}, {"status", 403}, {"body", "no"}}}, "ayla", "x",
         LoginError::Banned, once, ""},
        {"rate limited", {{{"method", "POST"}, {"path", "/login"}, {"status", 429}}}, "ayla", "x",
         LoginError::TooManyAttempts, once, ""},
        {"post unavailable", {{{"method", "POST"}, {"path", "/login"}, {"status", 503}}}, "ayla", "x",
         LoginError::ServerUnavailable, once, ""},
        {"page unavailable", {{{"method", "GET"}, {"path", "/login"}, {"status", 500}}}, "ayla", "x",
         LoginError::ServerUnavailable, pageOnly, ""},
        {"page without form", {{{"method", "GET"}, {"path", "/login"}, {"status", 200}, {"body", "<p>maintenance</p>"}}},
         "ayla", "x", LoginError::LoginPageChanged, pageOnly, ""},
        {"value before name",
         {{{"method", "GET"}, {"path", "/login"}, {"status", 200},
           {"body", formPage(R"(<input type="hidden" value="tok" name="_csrf">)")}}},
         "ayla", "x", LoginError::LoginPageChanged, pageOnly, ""},
        {"page missing", {{{"method", "GET"}, {"path", "/login"}, {"status", 404}}}, "ayla", "x",
         LoginError::LoginPageChanged, pageOnly, ""},
        {"redirect back to the form",
         {{{"method", "POST"}, {"path", "/login"}, {"status", 302}, {"headers", {{"Location", "/login"}}}}}, "ayla", "x",
         LoginError::ServerUnavailable, once, "[warn] login: unexpected response status 302\n"},
        {"page instead of redirect", {{{"method", "POST"}, {"path", "/login"}, {"status", 200}}}, "ayla", "x",
         LoginError::ServerUnavailable, once, "[warn] login: unexpected response status 200\n"},
        {"teapot", {{{"method", "POST"}, {"path", "/login"}, {"status", 418}}}, "ayla", "x",
         LoginError::ServerUnavailable, once, "[warn] login: unexpected response status 418\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears scripts and the request log between cases, so `exchanges()` shows only this
        // case's requests.
        ASSERT_TRUE(server->reset());
        for (const auto& s : c.scripts) script(s);
        ::testing::internal::CaptureStderr();
        const auto result = login(c.user, c.password);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message, loginErrorText(c.code));
        // A cookie is returned only on `Ok`; every failure code leaves it empty.
        EXPECT_EQ(result.cookie.has_value(), c.code == LoginError::Ok);
        EXPECT_EQ(exchanges(), c.exchange);
        EXPECT_EQ(logged, c.warning);
    }
}

TEST_F(LoginClientTest, SessionCookieCarriesOnToTheCharacterInterface) {
    const auto result = login("ayla", "correct horse");
    ASSERT_EQ(result.code, LoginError::Ok);
    ASSERT_TRUE(result.cookie);
    EXPECT_TRUE(result.cookie->starts_with("connect.sid=s%3A"));

    const auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    // `log[1]` is the POST, the second of the two requests.
    const auto formCookie = DevServer::headerValues(log[1], "Cookie");
    ASSERT_EQ(formCookie.size(), 1u);
    EXPECT_TRUE(formCookie[0].starts_with("connect.sid="));  // the login page's session went with the form
    EXPECT_NE(formCookie[0], *result.cookie);                 // and the service issued a new one at login

    // The login cookie alone must be enough for the character interface to accept the account's
    // requests.
    AccountClient account(client(), config(), *result.cookie, nullptr);
    const auto reply = account.listCharacters();
    EXPECT_TRUE(reply.ok) << reply.error;
    // The dev server's seeded account has three characters.
    EXPECT_EQ(reply.body["characters"].size(), 3u);
}

// The absolute Location URL ends in the dashboard path and is accepted. The redirect's own
// Set-Cookie is appended to the cookie sent with the form, giving "<form cookie>; welcome=1".
TEST_F(LoginClientTest, AbsoluteRedirectSignsInWithEveryGatheredCookie) {
    script({{"method", "POST"},
            {"path", "/login"},
            {"status", 302},
            {"headers", {{"Location", url("/dashboard")}, {"Set-Cookie", "welcome=1; Path=/"}}}});
    const auto result = login("ayla", "x");
    ASSERT_EQ(result.code, LoginError::Ok);
    const auto formCookie = DevServer::headerValues(requests()[1], "Cookie");
    ASSERT_EQ(formCookie.size(), 1u);
    EXPECT_EQ(*result.cookie, formCookie[0] + "; welcome=1");
}

// The token attribute spans lines with an `id` between name and value. In the encoded body spaces
// become "+", and "&", "+" and "=" are percent-escaped. Fields appear in the order username,
// password, _csrf, and a 400 on the post maps to `InvalidCredentials`.
TEST_F(LoginClientTest, FormEncodesEveryField) {
    script({{"method", "GET"},
            {"path", "/login"},
            {"status", 200},
            {"headers", {{"Set-Cookie", "connect.sid=page"}}},
            {"body", formPage("<input type=\"hidden\"\n name=\"_csrf\" id=\"t\"\n value=\"a&b+c=d\">")}});
    script({{"method", "POST"}, {"path", "/login"}, {"status", 400}});
    const auto result = login("ayla smith", "p&ss word");
    EXPECT_EQ(result.code, LoginError::InvalidCredentials);
    const auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1]["body"], "username=ayla+smith&password=p%26ss+word&_csrf=a%26b%2Bc%3Dd");
    EXPECT_EQ(DevServer::headerValues(log[1], "Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    // The page's cookie is sent back unchanged with the form.
    EXPECT_EQ(DevServer::headerValues(log[1], "Cookie"), std::vector<std::string>{"connect.sid=page"});
}

// A redirect that is not the dashboard gives `ServerUnavailable` and must log a warning. The
// password, CSRF token and session cookie must all stay out of that text.
TEST_F(LoginClientTest, NoSecretReachesTheLog) {
    script({{"method", "GET"}, {"path", "/login"}, {"status", 200}, {"headers", {{"Set-Cookie", "connect.sid=cookie-secret"}}},
            {"body", formPage(R"(<input name="_csrf" value="token-secret">)")}});
    script({{"method", "POST"}, {"path", "/login"}, {"status", 302}, {"headers", {{"Location", "/elsewhere"}}}});
    ::testing::internal::CaptureStderr();
    const auto result = login("ayla", "password-secret");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.code, LoginError::ServerUnavailable);
    EXPECT_FALSE(logged.empty());
    for (const char* secret : {"password-secret", "token-secret", "cookie-secret"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(LoginClientTest, UnreachableOrCancelledIsUnavailable) {
    // A port nothing listens on makes the very first request fail, which maps to
    // `ServerUnavailable`.
    const core::Config nowhere{"custom", "http://127.0.0.1:" + std::to_string(closedPort()), ""};
    EXPECT_EQ(login("ayla", "correct horse", nowhere).code, LoginError::ServerUnavailable);

    // With the cancel flag already set, no request reaches the server at all, yet the password is
    // still wiped.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    LoginClient client(this->client(), config(), cancel);
    std::string password = "correct horse";
    EXPECT_EQ(client.login("ayla", password).code, LoginError::ServerUnavailable);
    EXPECT_TRUE(password.empty());
    EXPECT_TRUE(requests().empty());
}

// The cases pin the scan's rules: `name` must come before `value` in the same tag, the last
// qualifying tag wins, and so does the last `value` attribute. An empty value gives no token, and
// single quotes are not recognised. A quoted value may contain ">" or a newline, while an
// unterminated quote gives nothing.
TEST(LoginClient, CsrfTokenNeedsNameBeforeValueInOneTag) {
    struct Case {
        std::string body;
        std::optional<std::string> token;
    } cases[] = {
        {R"(<input type="hidden" name="_csrf" value="abc123">)", "abc123"},
        {"<input name=\"_csrf\"\n  data-x=\"1\"\n  value=\"multi\nline\">", "multi\nline"},
        {R"(<input value="first" name="_csrf"><input name="_csrf" value="second">)", "second"},
        {R"(<input name="_csrf" value="a" value="b">)", "b"},
        {R"(<input name="_csrf" value="" value="">)", std::nullopt},
        {R"(<input name="_csrf" value="">)", std::nullopt},
        {R"(<input name="_csrf"><input value="other">)", std::nullopt},
        {R"(<input name="_csrf" value="x>y">)", "x>y"},
        {R"(<input name="_csrf" value="unterminated>)", std::nullopt},
        {R"(<input name='_csrf' value='single'>)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginClient::csrfToken(c.body), c.token) << c.body;

    // A large page without a closing bracket once exhausted the regex engine's stack.
    std::string huge = "<input name=\"_csrf\" " + std::string(4 << 20, 'a') + " value=\"deep\">";
    EXPECT_EQ(LoginClient::csrfToken(huge), "deep");
}

// Only 3xx statuses count. Location must be exactly the target path, or an absolute URL whose path
// is exactly it; protocol-relative, deeper, slash-less and empty locations are all rejected.
TEST(LoginClient, RedirectTargets) {
    struct Case {
        int status;
        const char* location;
        bool dashboard;
    } cases[] = {
        {302, "/dashboard", true},
        {303, "https://play.talmire.example/dashboard", true},
        {302, "//dashboard", false},
        {302, "/dashboard/x", false},
        {302, "dashboard", false},
        {200, "/dashboard", false},
        {400, "/dashboard", false},
        {302, "", false},
    };
    for (const auto& c : cases) {
        HttpResponse response;
        response.status = c.status;
        // The header is given in lower case here, so the lookup is exercised with that form.
        response.headers = {{"location", c.location}};
        EXPECT_EQ(isRedirectTo(response, "/dashboard"), c.dashboard) << c.status << " " << c.location;
    }
}

// Codes outside the known range, such as 8 or -1, map to an empty text, as `Ok` does.
TEST(LoginClient, ErrorTexts) {
    EXPECT_EQ(loginErrorText(LoginError::Ok), "");
    EXPECT_EQ(loginErrorText(LoginError::InvalidCredentials), "Invalid username or password.");
    EXPECT_EQ(loginErrorText(LoginError::SessionRejected), "The server rejected the login session. Please try again.");
    EXPECT_EQ(loginErrorText(LoginError::Banned),
              "This account has been banned. Contact support if you believe this is an error.");
    EXPECT_EQ(loginErrorText(LoginError::TooManyAttempts), "Too many login attempts. Please try again later.");
    EXPECT_EQ(loginErrorText(LoginError::EmailNotVerified),
              "Please verify your email address on play.talmire.example first.");
    EXPECT_EQ(loginErrorText(LoginError::ServerUnavailable), "The server is unavailable. Please try again later.");
    EXPECT_EQ(loginErrorText(LoginError::LoginPageChanged), "The login page has changed. Please update the client.");
    EXPECT_EQ(loginErrorText(8), "");
    EXPECT_EQ(loginErrorText(-1), "");
    // `makeLoginResult` fills the message from the code's text and leaves the cookie empty.
    const auto result = makeLoginResult(LoginError::Banned);
    EXPECT_EQ(result.message, loginErrorText(LoginError::Banned));
    EXPECT_FALSE(result.cookie);
}

}  // namespace
}  // namespace talmire::net
