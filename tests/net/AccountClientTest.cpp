/*
 * Integration tests of AccountClient against a local dev server fixture. SetUp logs in as a dev
 * account to get a session cookie and then resets the server, so each test starts from the seeded
 * characters while the cookie keeps working. Tests check the requests the fixture logged (URL,
 * method, headers, body) and each reply's ok, status, error and body. script makes the next
 * matching request return a chosen reply, so the envelope rules and cookie renewal can be tested
 * without the real handlers.
 */
#include "net/AccountClient.h"

#include "DevServerFixture.h"
#include "net/LoginClient.h"
#include "net/Session.h"

namespace talmire::net {
namespace {

using nlohmann::json;
using testsupport::DevServer;

// The padded name shows that the client sends it as given and the server returns it trimmed to
// "Corin".
const json kNewCharacter = {
    {"name", "  Corin  "},
    {"appearance",
     {{"body_type", "female"}, {"race", "elf"}, {"skin_tone", "skin_2"}, {"hair_style", "braid"}, {"hair_color", "black"}}},
    {"stats", {{"str", 13}, {"dex", 13}, {"sta", 13}, {"int", 12}, {"wis", 12}, {"cha", 12}}},
    {"skills", {{"mining", 2}, {"foraging", 2}, {"smithing", 2}}},
};

class AccountClientTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // Stops here if the fixture failed to start, since logging in would fail too.
        if (HasFatalFailure()) return;
        LoginClient login(client(), config(), nullptr);
        std::string password = "correct horse";
        const auto result = login.login("ayla", password);
        ASSERT_EQ(result.code, LoginError::Ok);
        cookie = *result.cookie;
        // The reset comes after login, and later requests still succeed with the cookie, so the
        // reset keeps sessions.
        auto cleared = server->reset();
        ASSERT_TRUE(cleared) << cleared.error();
    }

    AccountClient account(const std::string& cookieText) const {
        return AccountClient(client(), config(), cookieText, nullptr);
    }

    // Gives null JSON when no request has been logged yet.
    json lastRequest() const {
        const auto log = requests();
        return log.empty() ? json() : log.back();
    }

    std::string cookie;
};

TEST_F(AccountClientTest, ListAndOptionsSendOnlyTheCookie) {
    auto client = account(cookie);
    const auto list = client.listCharacters();
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.error, "");
    // The seeded account starts with three characters; creating one makes four and deleting one
    // leaves two.
    EXPECT_EQ(list.body["characters"].size(), 3u);
    EXPECT_EQ(list.body["connect"]["socket_url"], server->baseUrl());
    const auto seen = lastRequest();
    EXPECT_EQ(seen["url"], "/api/characters");
    EXPECT_EQ(DevServer::headerValues(seen, "Cookie").size(), 1u);
    // A GET carries only the cookie: no Content-Type and an empty body.
    EXPECT_TRUE(DevServer::headerValues(seen, "Content-Type").empty());
    EXPECT_EQ(seen["body"], "");

    const auto options = client.creationOptions();
    ASSERT_TRUE(options.ok) << options.error;
    EXPECT_TRUE(options.body.contains("appearance"));
    EXPECT_EQ(lastRequest()["url"], "/api/characters/options");
}

TEST_F(AccountClientTest, CreateSendsThePayloadCompactly) {
    auto client = account(cookie);
    json badName = kNewCharacter;
    badName["name"] = "1x";
    const auto refused = client.createCharacter(badName);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.error, "invalid_fields");
    EXPECT_EQ(refused.body["fields"], json({{"name", "name_invalid"}}));

    const auto created = client.createCharacter(kNewCharacter);
    ASSERT_TRUE(created.ok) << created.error;
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body["character"]["name"], "Corin");
    const auto seen = lastRequest();
    // The sent body equals kNewCharacter.dump(), so it is compact and the name is not trimmed on
    // the client side.
    EXPECT_EQ(seen["body"], kNewCharacter.dump());
    EXPECT_EQ(DevServer::headerValues(seen, "Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(client.listCharacters().body["characters"].size(), 4u);

    // The account is full now.
    json another = kNewCharacter;
    another["name"] = "Dunstan";
    EXPECT_EQ(client.createCharacter(another).error, "cap_reached");
}

TEST_F(AccountClientTest, SelectEncodesTheIdAndSendsAnEmptyObject) {
    auto client = account(cookie);
    // The "/" in the id is percent-encoded, giving "ab%2Fc" in the path.
    const auto selected = client.selectCharacter("ab/c");
    ASSERT_TRUE(selected.ok) << selected.error;
    EXPECT_EQ(selected.body["character"]["name"], "Slash");
    EXPECT_EQ(selected.body["connect"]["asset_version"], "dev-1");
    const auto seen = lastRequest();
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["url"], "/api/characters/ab%2Fc/select");
    EXPECT_EQ(seen["body"], "{}");
    EXPECT_EQ(DevServer::headerValues(seen, "Cookie").size(), 1u);
    EXPECT_EQ(DevServer::headerValues(seen, "Content-Type"), std::vector<std::string>{"application/json"});

    const auto released = client.releaseCharacter();
    EXPECT_TRUE(released.ok) << released.error;
    EXPECT_EQ(lastRequest()["url"], "/api/characters/release");

    // Selecting a character the account does not own fails with "not_owner".
    const auto stranger = client.selectCharacter("c-9999");
    EXPECT_FALSE(stranger.ok);
    EXPECT_EQ(stranger.error, "not_owner");
}

TEST_F(AccountClientTest, DeleteNeedsTheAccountPassword) {
    auto client = account(cookie);
    // Deleting needs the account password in the JSON body; a wrong one gives 403
    // "wrong_password".
    const auto refused = client.deleteCharacter("c-1002", {{"password", "wrong"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error, "wrong_password");

    const auto deleted = client.deleteCharacter("c-1002", {{"password", "correct horse"}});
    EXPECT_TRUE(deleted.ok) << deleted.error;
    EXPECT_EQ(lastRequest()["url"], "/api/characters/c-1002/delete");
    EXPECT_EQ(client.listCharacters().body["characters"].size(), 2u);
}

TEST_F(AccountClientTest, WithoutASessionEveryOperationIsRefused) {
    // An empty cookie string still goes out as an empty Cookie header, and the server answers
    // every call with 401.
    auto client = account("");
    const ApiReply replies[] = {client.listCharacters(), client.creationOptions(), client.createCharacter(kNewCharacter),
                                client.deleteCharacter("c-1001", {{"password", "correct horse"}}),
                                client.selectCharacter("c-1001"), client.releaseCharacter()};
    for (const auto& reply : replies) {
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.error, "not_authenticated");
    }
    // Every request went out with a Cookie header, even an empty one.
    for (const auto& seen : requests()) EXPECT_EQ(DevServer::headerValues(seen, "Cookie"), std::vector<std::string>{""});
}

TEST_F(AccountClientTest, ReplyEnvelopeRules) {
    // ok is true only for a boolean true. A missing, empty or non-string error becomes
    // "server_error", and the body is kept only when the reply is a JSON object with an "ok"
    // member, so HTML, an array, an object without "ok" and an empty body all give null.
    struct Case {
        int status;
        const char* body;
        bool ok;
        const char* error;
        bool hasBody;
    } cases[] = {
        {200, R"({"ok":true,"characters":[]})", true, "", true},
        {200, R"({"ok":false})", false, "server_error", true},
        {400, R"({"ok":false,"error":""})", false, "server_error", true},
        {401, R"({"ok":false,"error":"not_authenticated"})", false, "not_authenticated", true},
        {200, R"({"ok":"true"})", false, "server_error", true},
        {200, R"({"ok":1,"error":7})", false, "server_error", true},
        {502, "<html><body>Bad gateway</body></html>", false, "server_error", false},
        {200, R"([{"ok":true}])", false, "server_error", false},
        {200, R"({"characters":[]})", false, "server_error", false},
        {200, "", false, "server_error", false},
    };
    auto client = account(cookie);
    for (const auto& c : cases) {
        // The scripted reply answers the next GET to /api/characters, and the status is passed
        // through unchanged.
        script({{"method", "GET"}, {"path", "/api/characters"}, {"status", c.status}, {"body", c.body}});
        const auto reply = client.listCharacters();
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.ok, c.ok) << c.body;
        EXPECT_EQ(reply.error, c.error) << c.body;
        EXPECT_EQ(!reply.body.is_null(), c.hasBody) << c.body;
    }

    // A port with nothing listening makes the request fail before any reply, giving status 0,
    // error "network" and a null body.
    AccountClient nowhere(this->client(), {"custom", "http://127.0.0.1:" + std::to_string(closedPort()), ""}, cookie,
                          nullptr);
    const auto lost = nowhere.listCharacters();
    EXPECT_EQ(lost.status, 0);
    EXPECT_EQ(lost.error, "network");
    EXPECT_TRUE(lost.body.is_null());
}

TEST_F(AccountClientTest, EveryReplyMayRenewTheCookies) {
    auto client = account(cookie);
    script({{"method", "GET"},
            {"path", "/api/characters"},
            {"status", 403},
            {"headers", {{"Set-Cookie", "theme=dark; Path=/"}}},
            {"body", R"({"ok":false,"error":"banned"})"}});
    const auto refused = client.listCharacters();
    EXPECT_EQ(refused.error, "banned");
    // A Set-Cookie on a refused 403 reply is still merged into the jar, after the session cookie.
    EXPECT_EQ(client.cookies().header(), cookie + "; theme=dark");

    // The renewed jar goes with the next request, which the real service accepts.
    const auto listed = client.listCharacters();
    EXPECT_TRUE(listed.ok) << listed.error;
    EXPECT_EQ(DevServer::headerValues(lastRequest(), "Cookie"), std::vector<std::string>{cookie + "; theme=dark"});
}

TEST(AccountSession, MakeSessionFallsBackToTheConfiguredGameServer) {
    const core::Config config{"dev", "http://127.0.0.1:8080", "http://127.0.0.1:8081"};
    // Each given value is copied into the session as it is.
    const auto given = makeSession("connect.sid=x", "https://game.example:9000", "v5", config);
    EXPECT_EQ(given.cookie, "connect.sid=x");
    EXPECT_EQ(given.socketUrl, "https://game.example:9000");
    EXPECT_EQ(given.assetVersion, "v5");
    EXPECT_EQ(makeSession("c", "", "v5", config).socketUrl, "http://127.0.0.1:8081");
}

}  // namespace
}  // namespace talmire::net
