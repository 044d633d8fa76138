/*
 * Tests the relogin flow, which signs in through a login service and then uses the cookie it gets
 * to build an account service and ask it to select a character. The flow moves only when it is
 * polled. The first poll after a login answer either fails or starts the account request, and a
 * later poll turns the account's answer into Failed, Refused or Selected; otherwise a poll reports
 * Nothing. The fixture's factories count each service they make and record its cookie.
 * FakeAccountService shares FakeAccounts with the test, which scripts the answer and the renewed
 * cookie and reads back the requests it was sent.
 */
#include "app/world/ReloginFlow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "app/Services.h"
#include "app/AccountService.h"
#include "game/account/AccountCharacters.h"
#include "net/LoginClient.h"

namespace talmire::app {
namespace {

// An account service the test answers by hand; the session it reports is the cookie it was made
// for, renewed the way a reply may renew it.
struct FakeAccounts {
    // The cookie each account service was built with, one entry per build, so a test can tell that
    // the account came from the login's cookie.
    struct Made {
        std::string cookie;
    };
    std::vector<Made> made;
    // Every request begin accepted, in order; a request made while one is running is dropped and
    // not recorded.
    std::vector<AccountRequest> begun;
    // Set by begin and cleared only by the poll that hands out an answer; busy reports it.
    bool running = false;
    // Handed out once by poll; until a test sets it, poll returns nothing even while a request
    // runs.
    std::optional<AccountDone> answer;
    // When non-empty, poll puts it into the session before returning the answer; an empty string
    // keeps the cookie the service was made with.
    std::string renewedCookie;
};

class FakeAccountService final : public AccountService {
public:
    FakeAccountService(FakeAccounts& state, net::AccountSession session) : state(&state), current(std::move(session)) {}
    void begin(AccountRequest request) override {
        // Like a busy service, a second begin while one runs does nothing.
        if (state->running) return;
        state->begun.push_back(std::move(request));
        state->running = true;
    }
    std::optional<AccountDone> poll() override {
        if (!state->running || !state->answer) return std::nullopt;
        state->running = false;
        // The renewal happens in poll, so session() shows the renewed cookie only once the answer
        // has been read.
        if (!state->renewedCookie.empty()) current.cookie = state->renewedCookie;
        auto out = std::move(state->answer);
        // Moving from an optional leaves it engaged, so without the reset the next poll would hand
        // out a moved-from answer a second time.
        state->answer.reset();
        return out;
    }
    bool busy() override { return state->running; }
    const net::AccountSession& session() const override { return current; }

private:
    FakeAccounts* state;
    net::AccountSession current;
};

// A select body with a character id and name and a connect block; the socket url is passed in so
// that a test can send an empty one.
nlohmann::json selectReply(const std::string& socketUrl) {
    return {{"ok", true},
            {"character", {{"id", "c-1001"}, {"name", "Ayla"}}},
            {"connect", {{"socket_url", socketUrl}, {"asset_version", "dev-7"}}}};
}

// A 200 reply marked ok, with no error code.
net::ApiReply okReply(nlohmann::json body) { return {200, true, "", std::move(body)}; }
// A 403 reply marked not ok, with the error code the flow maps through accountErrorText, and a
// null body.
net::ApiReply errorReply(const std::string& code) { return {403, false, code, nullptr}; }

struct ReloginFlowTest : ::testing::Test {
    FakeLogin login;
    FakeAccounts accounts;
    Services services;
    std::unique_ptr<ReloginFlow> flow;

    void SetUp() override {
        services.config = core::configForEnvironment("dev");
        services.makeLoginService = [this](const core::Config&) -> std::unique_ptr<LoginService> {
            // Counted so that a test can check that one login service is kept for every try.
            ++login.made;
            return std::make_unique<FakeLoginService>(login);
        };
        services.makeAccountService = [this](const core::Config&,
                                             const net::AccountSession& session) -> std::unique_ptr<AccountService> {
            // Recorded at construction, before any reply can renew the session's cookie.
            accounts.made.push_back({session.cookie});
            return std::make_unique<FakeAccountService>(accounts, session);
        };
        flow = std::make_unique<ReloginFlow>(services);
    }

    // The helper's password is its own copy, so the flow's wiping of it is never seen by the
    // caller.
    void start(std::string password = "hunter2") { flow->start("ayla", password, "c-1001"); }

    // A login that succeeded, then the account's answer to the select request.
    ReloginResult signInAndSelect(net::ApiReply reply) {
        start();
        login.result = net::LoginResult{net::LoginError::Ok, "", std::string("connect.sid=fresh")};
        // The first poll reads the login's success and starts the account request, so the flow
        // reports Nothing but stays busy.
        EXPECT_EQ(flow->poll().status, ReloginResult::Nothing);
        EXPECT_TRUE(flow->busy());
        accounts.answer = AccountDone{AccountRequestKind::SelectCharacter, std::move(reply), ""};
        // The second poll reads the account's answer and gives the flow's final result.
        return flow->poll();
    }
};

TEST_F(ReloginFlowTest, LoginErrorsLetThePlayerTryAgain) {
    const struct Case {
        int code;
        std::string message;
        std::optional<std::string> cookie;
        std::string shown;
    } cases[] = {
        {net::LoginError::InvalidCredentials, "", std::nullopt, net::loginErrorText(net::LoginError::InvalidCredentials)},
        {net::LoginError::Banned, "", std::nullopt, net::loginErrorText(net::LoginError::Banned)},
        {net::LoginError::TooManyAttempts, "Slow down.", std::nullopt, "Slow down."},
        {net::LoginError::ServerUnavailable, "", std::nullopt, net::loginErrorText(net::LoginError::ServerUnavailable)},
        {net::LoginError::Ok, "", std::nullopt, ""},  // a success without a cookie is no success
    };
    for (const Case& c : cases) {
        std::string password = "hunter2";
        // Every case reuses the same flow, so a failed login must leave it ready for the next
        // start.
        flow->start("ayla", password, "c-1001");
        // start wipes the caller's password as soon as it is called.
        EXPECT_TRUE(password.empty()) << c.code;
        EXPECT_TRUE(flow->busy()) << c.code;
        // Before the test sets a login result, the flow only waits.
        EXPECT_EQ(flow->poll().status, ReloginResult::Nothing) << c.code;
        login.result = net::LoginResult{c.code, c.message, c.cookie};
        const ReloginResult result = flow->poll();
        EXPECT_EQ(result.status, ReloginResult::Failed) << c.code;
        EXPECT_EQ(result.message, c.shown) << c.code;
        EXPECT_FALSE(flow->busy()) << c.code;
    }
    // No login succeeded, so no account service was ever made.
    EXPECT_TRUE(accounts.made.empty());
    ASSERT_EQ(login.begun.size(), std::size(cases));
    EXPECT_EQ(login.begun[0].user, "ayla");
    // The login got the password even though the caller's string was wiped, so the flow passes it
    // on before wiping it.
    EXPECT_EQ(login.begun[0].password, "hunter2");
    EXPECT_EQ(login.made, 1) << "one login service serves every try";
}

TEST_F(ReloginFlowTest, AccountErrorsGoBackToTheLoginScreenOrLetThePlayerTryAgain) {
    const struct Case {
        net::ApiReply reply;
        int status;
        std::string message;
    } cases[] = {
        {errorReply("not_authenticated"), ReloginResult::Refused, game::accountErrorText("not_authenticated")},
        {errorReply("banned"), ReloginResult::Refused, game::accountErrorText("banned")},
        {errorReply("not_owner"), ReloginResult::Failed, game::accountErrorText("not_owner")},
        {errorReply("network"), ReloginResult::Failed, game::accountErrorText("network")},
        // A reply that cannot be read is the server's fault.
        {okReply({{"ok", true}, {"character", {{"name", "no id"}}}}), ReloginResult::Failed,
         game::accountErrorText("server_error")},
    };
    for (const Case& c : cases) {
        const ReloginResult result = signInAndSelect(c.reply);
        // Refused is what sends the player back to the login screen, and Failed lets them try
        // again.
        EXPECT_EQ(result.status, c.status) << c.reply.error;
        EXPECT_EQ(result.message, c.message) << c.reply.error;
        // A failure hands out neither cookie.
        EXPECT_TRUE(result.accountCookie.empty() && result.sessionCookie.empty()) << c.reply.error;
        EXPECT_FALSE(flow->busy()) << c.reply.error;
        // Each round starts a new login through signInAndSelect, so after an answer the flow must
        // be idle.
        EXPECT_EQ(flow->poll().status, ReloginResult::Nothing) << "the account is dropped after its answer";
    }
}

TEST_F(ReloginFlowTest, ASelectedCharacterGivesTheSessionToReconnectWith) {
    accounts.renewedCookie = "connect.sid=renewed";
    const ReloginResult result = signInAndSelect(okReply(selectReply("ws://127.0.0.1:4321")));
    EXPECT_EQ(result.status, ReloginResult::Selected);
    ASSERT_EQ(accounts.made.size(), 1u);
    // The account service is built from the login's cookie, not the renewed one.
    EXPECT_EQ(accounts.made[0].cookie, "connect.sid=fresh");
    ASSERT_EQ(accounts.begun.size(), 1u);
    EXPECT_EQ(accounts.begun[0].kind, AccountRequestKind::SelectCharacter);
    EXPECT_EQ(accounts.begun[0].characterId, "c-1001");
    // The account's own cookie, as its reply left it, goes to both sessions.
    EXPECT_EQ(result.accountCookie, "connect.sid=renewed");
    EXPECT_EQ(result.sessionCookie, "connect.sid=renewed");
    EXPECT_EQ(result.socketUrl, "ws://127.0.0.1:4321");
    EXPECT_EQ(result.assetVersion, "dev-7");
    EXPECT_FALSE(flow->busy());

    // Without a socket address in the reply, the configured game server.
    accounts.renewedCookie.clear();
    const ReloginResult fallback = signInAndSelect(okReply(selectReply("")));
    EXPECT_EQ(fallback.status, ReloginResult::Selected);
    // An empty socket_url falls back to the dev configuration's game server.
    EXPECT_EQ(fallback.socketUrl, services.config.gameServerUrl);
    EXPECT_EQ(fallback.accountCookie, "connect.sid=fresh");
}

TEST_F(ReloginFlowTest, NothingStartsWhileTheCharacterSelectionRuns) {
    start();
    login.result = net::LoginResult{net::LoginError::Ok, "", std::string("connect.sid=fresh")};
    EXPECT_EQ(flow->poll().status, ReloginResult::Nothing);
    // The account request is under way here, with the login already done.
    ASSERT_TRUE(flow->busy());

    std::string password = "second try";
    flow->start("ayla", password, "c-1001");
    EXPECT_TRUE(password.empty()) << "the password is wiped even when nothing starts";
    // Only the first login was ever begun; the second start was ignored.
    EXPECT_EQ(login.begun.size(), 1u);
}

}  // namespace
}  // namespace talmire::app
