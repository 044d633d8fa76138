/*
 * Tests the Services record against a real development server: background login and account jobs,
 * the client-manifest fetch and the defaults of Services::standard. The ServicesTest fixture
 * starts the server and builds a standard Services pointed at it. Tests script the server's next
 * replies, poll the services frame by frame, and read back the server's request log to see what
 * was sent. A fresh start replaces both the server and the services, which the asset-manifest test
 * uses to serve a folder of its own.
 */
#include "app/Services.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/AsyncAccountService.h"
#include "app/AsyncLoginService.h"
#include "app/NotInstalledUpdater.h"
#include "core/Clock.h"
#include "support/DevServer.h"
#include "support/Patience.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

using nlohmann::json;

// Polls the way a scene does, once per "frame", until the result is there.
template <class Service>
auto pollUntilDone(Service& service) -> decltype(service.poll()) {
    // done is overwritten by each poll, so the loop stops at the first poll that yields a value.
    // If waitUntil gives up first, done stays empty, and the callers' ASSERT_TRUE reports it.
    decltype(service.poll()) done;
    testsupport::waitUntil([&] { return (done = service.poll()).has_value(); });
    return done;
}

bool waitUntilDone(assets::SessionManifest& manifest) {
    return testsupport::waitUntil([&] { return manifest.isDone(); });
}

class ServicesTest : public ::testing::Test {
protected:
    // Each call replaces the server and the services. Both URLs in the config point at this
    // server, and "program" is the folder that assetStoreConfig later joins with "assets".
    void start(testsupport::DevServerOptions options = {}) {
        auto started = testsupport::DevServer::start(options);
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        services = Services::standard({"custom", server->baseUrl(), server->baseUrl()}, clock, "program");
    }

    void SetUp() override { start(); }

    // Uses EXPECT_TRUE rather than ASSERT_TRUE because a GoogleTest ASSERT cannot return a value.
    // A failed sign-in gives an empty string, which callers reject.
    std::string signIn() {
        auto login = services.makeLoginService(services.config);
        std::string password = "correct horse";
        login->begin("ayla", password);
        auto result = pollUntilDone(*login);
        EXPECT_TRUE(result && result->code == net::LoginError::Ok && result->cookie);
        return result && result->cookie ? *result->cookie : std::string();
    }

    // Queues a canned reply that the server gives to the next request matching its method and
    // path.
    void script(const json& reply) {
        auto queued = server->respond(reply);
        ASSERT_TRUE(queued) << queued.error();
    }

    // The clock is a real one because the services' jobs run on background threads and use real
    // time. Members are destroyed in reverse order, so services, with its jobs, goes before
    // server.
    core::RealClock clock;
    std::unique_ptr<testsupport::DevServer> server;
    Services services;
};

TEST_F(ServicesTest, LoginRunsInTheBackgroundAndIsHandedOutOnce) {
    auto login = services.makeLoginService(services.config);
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->busy());
    // Before any begin, poll gives nothing, which is also the base case of the "handed out once"
    // rule.
    EXPECT_FALSE(login->poll());

    std::string password = "correct horse";
    login->begin("ayla", password);
    // Taking the password out of the caller's string means the secret lives only in the job.
    EXPECT_TRUE(password.empty()) << "the password moves into the job";
    EXPECT_TRUE(login->busy());
    std::string second = "dara pass";
    // A begin while busy is dropped without touching its password; the single POST counted below
    // confirms that no second login ran.
    login->begin("dara", second);  // ignored while the first runs
    EXPECT_EQ(second, "dara pass");

    auto result = pollUntilDone(*login);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, net::LoginError::Ok);
    ASSERT_TRUE(result->cookie);
    EXPECT_NE(result->cookie->find("connect.sid="), std::string::npos);
    EXPECT_FALSE(login->busy());
    // A result is handed out once; the next poll is empty again.
    EXPECT_FALSE(login->poll());

    auto posts = 0;
    const auto seen = server->requests();
    ASSERT_TRUE(seen) << seen.error();
    // Only login posts to this server in this test, so counting POST requests counts logins.
    for (const auto& request : *seen) posts += request["method"] == "POST";
    EXPECT_EQ(posts, 1) << "one login ran";

    std::string wrong = "nope";
    // The same service can be reused once idle; a wrong password ends as InvalidCredentials, with
    // no cookie.
    login->begin("ayla", wrong);
    result = pollUntilDone(*login);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, net::LoginError::InvalidCredentials);
    EXPECT_FALSE(result->cookie);
}

TEST_F(ServicesTest, AccountRequestsRunInTheBackgroundAndKeepTheCookie) {
    const std::string cookie = signIn();
    ASSERT_FALSE(cookie.empty());
    // The account service is built from the sign-in cookie and reports it back unchanged before
    // any request.
    auto account = services.makeAccountService(services.config, {cookie});
    EXPECT_EQ(account->session().cookie, cookie);

    account->begin({AccountRequestKind::ListCharacters, "", nullptr});
    EXPECT_TRUE(account->busy());
    // As with login, a second begin while busy is dropped, so the finished request below is still
    // the list.
    account->begin({AccountRequestKind::ReleaseCharacter, "", nullptr});  // dropped
    auto done = pollUntilDone(*account);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, AccountRequestKind::ListCharacters);
    EXPECT_TRUE(done->reply.ok) << done->reply.error;
    EXPECT_EQ(done->reply.status, 200);
    EXPECT_FALSE(account->busy());
    EXPECT_FALSE(account->poll());

    // A reply that sets a cookie renews the session for the next request.
    script({{"method", "GET"}, {"path", "/api/characters"}, {"status", 200},
            {"headers", {{"Set-Cookie", "extra=1; Path=/"}}}, {"body", R"({"ok":true,"characters":[]})"}});
    // The scripted reply sets extra=1, so afterwards the session cookie holds both the new pair
    // and the original connect.sid.
    account->begin({AccountRequestKind::ListCharacters, "", nullptr});
    done = pollUntilDone(*account);
    ASSERT_TRUE(done);
    EXPECT_NE(account->session().cookie.find("extra=1"), std::string::npos) << account->session().cookie;
    EXPECT_NE(account->session().cookie.find("connect.sid="), std::string::npos);

    account->begin({AccountRequestKind::ListCharacters, "", nullptr});
    done = pollUntilDone(*account);
    ASSERT_TRUE(done);
    const auto logged = server->requests();
    ASSERT_TRUE(logged) << logged.error();
    const json& log = *logged;
    // The last logged request is the one just made; it must send a single cookie header that
    // already includes the renewed pair.
    const auto sent = testsupport::DevServer::headerValues(log.back(), "cookie");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("extra=1"), std::string::npos);

    // An unknown kind runs nothing and leaves the cookie as it was.
    const std::string before = account->session().cookie;
    // Kind 99 matches no request kind. It still finishes through poll with status 0, and the
    // server's request log stays the same length.
    account->begin({99, "", nullptr});
    done = pollUntilDone(*account);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, 99);
    EXPECT_EQ(done->reply.status, 0);
    EXPECT_EQ(account->session().cookie, before);
    const auto after = server->requests();
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->size(), log.size());
}

TEST_F(ServicesTest, DroppingAServiceCancelsItsRequest) {
    // The stall keeps the request open at the server, so dropping the service has to cancel work
    // that is really in flight.
    script({{"method", "GET"}, {"path", "/api/characters"}, {"action", "stall"}});
    auto account = services.makeAccountService(services.config, {"connect.sid=x"});
    account->begin({AccountRequestKind::ListCharacters, "", nullptr});
    // Waiting for the stall makes sure the request reached the server before the drop.
    ASSERT_TRUE(server->waitUntilStalled());
    account.reset();  // returns once the request has noticed the cancellation

    // Login is stalled at its GET of /login, before any POST, to test the same cancellation on the
    // login service.
    script({{"method", "GET"}, {"path", "/login"}, {"action", "stall"}});
    auto login = services.makeLoginService(services.config);
    std::string password = "correct horse";
    login->begin("ayla", password);
    ASSERT_TRUE(server->waitUntilStalled());
    login.reset();
}

TEST_F(ServicesTest, ManifestFetchFailuresAreLoggedAndLeaveTheManifestDone) {
    struct Case {
        json script;
        std::string reason;
    } cases[] = {
        {{{"method", "GET"}, {"path", "/client-manifest.json"}, {"status", 404}, {"body", "gone"}}, "(HTTP 404)"},
        {{{"method", "GET"}, {"path", "/client-manifest.json"}, {"action", "close"}}, "("},
        {{{"method", "GET"}, {"path", "/client-manifest.json"}, {"status", 200}, {"body", "[1, 2"}},
         "assets: the client manifest is malformed ("},
    };
    for (const auto& c : cases) {
        script(c.script);
        ::testing::internal::CaptureStderr();
        services.startManifestFetch();
        // The shared manifest is copied before the fetch is dropped, so the test can still read
        // its result afterwards.
        auto manifest = services.sessionManifest;
        ASSERT_TRUE(manifest);
        ASSERT_TRUE(waitUntilDone(*manifest));
        // The finished fetch is dropped before the captured log is read and before the next case
        // starts a fresh one.
        services.manifestFetch.reset();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(manifest->manifest(), nullptr);
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        // Every failure ends with the same note about bundled files, whatever the reason was.
        EXPECT_NE(logged.find("); bundled files need their token"), std::string::npos) << logged;
        // Only transport and HTTP failures, whose reasons start with "(", get the "cannot fetch"
        // warning; the malformed case uses its own wording.
        if (c.reason.starts_with("(")) {
            EXPECT_NE(logged.find("[warn] assets: cannot fetch the client manifest " + c.reason), std::string::npos)
                << logged;
        }
    }
}

TEST_F(ServicesTest, ManifestFetchFillsTheSessionManifestAndANewLoginReplacesIt) {
    auto files = testsupport::TempDir::create();
    ASSERT_TRUE(files) << files.error();
    std::ofstream(files->path() / "hello.txt") << "hello";
    // Restarting the server with --assets makes it serve this folder, so the manifest lists
    // hello.txt.
    start({.extraArgs = {"--assets", files->path().string()}});

    services.startManifestFetch();
    const auto first = services.sessionManifest;
    ASSERT_TRUE(waitUntilDone(*first));
    ASSERT_NE(first->manifest(), nullptr);
    EXPECT_EQ(first->manifest()->files.count("hello.txt"), 1u);

    // A store built now keeps this manifest; the next login gets a fresh one.
    const net::Session session{"connect.sid=x", "ws://127.0.0.1:1", "v7"};
    // The store settings take the current session manifest, the server's base URL, the session's
    // third field as the token, and the program folder's assets directory.
    const auto settings = services.assetStoreConfig(session);
    EXPECT_EQ(settings.sessionManifest, first);
    EXPECT_EQ(settings.baseUrl, server->baseUrl());
    EXPECT_EQ(settings.token, "v7");
    EXPECT_EQ(settings.shippedDir, std::filesystem::path("program") / "assets");

    // Stalling the second fetch leaves its manifest not done, which lets the test check what
    // replaces what.
    script({{"method", "GET"}, {"path", "/client-manifest.json"}, {"action", "stall"}});
    services.startManifestFetch();
    const auto second = services.sessionManifest;
    ASSERT_TRUE(server->waitUntilStalled());
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isDone());
    // Settings built while a fetch is pending already point at the new, unfinished manifest.
    EXPECT_EQ(services.assetStoreConfig(session).sessionManifest, second);
    services.startManifestFetch();  // cancels the stalled fetch and waits for it
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(second->manifest(), nullptr);
    // Cancelling the second fetch leaves the first manifest, which a store may still hold, done
    // and filled.
    EXPECT_TRUE(first->isDone());
    EXPECT_NE(first->manifest(), nullptr);
    // The third fetch's manifest must also finish before teardown.
    ASSERT_TRUE(waitUntilDone(*services.sessionManifest));
}

TEST(Services, DefaultsOfTheStandardRecord) {
    core::RealClock clock;
    // Built without a server, because only the defaults are read and nothing is fetched.
    Services services = Services::standard({"dev", "http://127.0.0.1:8080", "ws://127.0.0.1:8080"}, clock, "bin");
    EXPECT_EQ(services.clock, &clock);
    EXPECT_EQ(services.wallClock, nullptr);
    EXPECT_FALSE(services.sessionManifest);
    EXPECT_FALSE(services.autoLogin);
    EXPECT_FALSE(services.autoLoginActive);
    EXPECT_FALSE(services.screenshotHook);
    EXPECT_TRUE(services.serverSelectionPath.empty());
    ASSERT_TRUE(services.makeTransport);
    EXPECT_TRUE(services.makeTransport());
    ASSERT_TRUE(services.openUrl);

    // The default updater reports NotInstalled; check and download change nothing, and
    // applyAndRestart refuses.
    auto updater = services.makeUpdater();
    ASSERT_TRUE(updater);
    updater->check();
    updater->download();
    const UpdateStatus status = updater->status();
    EXPECT_EQ(status.state, UpdateState::NotInstalled);
    EXPECT_EQ(status.progress, 0);
    EXPECT_TRUE(status.message.empty());
    EXPECT_FALSE(updater->applyAndRestart());

    // Without a fetch factory a new sign-in's manifest is done at once.
    services.makeManifestFetch = nullptr;
    // Even with no factory, each fetch start still creates a fresh manifest, already done, with no
    // fetch left running.
    services.startManifestFetch();
    ASSERT_TRUE(services.sessionManifest);
    EXPECT_TRUE(services.sessionManifest->isDone());
    EXPECT_FALSE(services.manifestFetch);
}

}  // namespace
}  // namespace talmire::app
