/*
 * Runs the HTTP client against a scripted development server. Each test queues replies with
 * script, sends requests through client(), and checks the returned HttpResponse and, where it
 * matters, the server's request log from requests(). Together the tests cover: redirects returned
 * unfollowed, header order and duplicates, merging of caller headers, body limits set per request,
 * failed or refused exchanges reported as status 0 with an error, transfer time-outs, cancellation
 * before and during a request, and one client shared by several threads.
 */
#include "net/BeastHttpClient.h"

#include <future>

#include "DevServerFixture.h"
#include "net/CookieJar.h"
#include "support/Patience.h"

namespace talmire::net {
namespace {

using nlohmann::json;
using testsupport::DevServer;

// An empty fixture, so every test below gets DevServerTest's fresh server and its url, script,
// client and requests helpers.
class BeastHttpClientTest : public DevServerTest {};

TEST_F(BeastHttpClientTest, RedirectIsReturnedNotFollowed) {
    // A redirect to itself would loop forever if it were followed.
    script({{"method", "GET"}, {"path", "/loop"}, {"status", 302}, {"headers", {{"Location", "/loop"}}}, {"times", 5}});
    // Only the url is set; every other HttpRequest field keeps its default.
    const auto response = client()->request({.url = url("/loop")});
    EXPECT_EQ(response.status, 302);
    // The header is scripted as "Location" and looked up as "location", so this also relies on
    // header() ignoring case.
    EXPECT_EQ(response.header("location"), "/loop");
    EXPECT_TRUE(response.error.empty());
    // The reply may be served up to five times, so a client that followed the Location would leave
    // more than one entry in the log.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(BeastHttpClientTest, NotModifiedKeepsHeadersWithoutBody) {
    // The ETag value keeps its surrounding double quotes, and the comparison below includes them.
    script({{"method", "GET"}, {"path", "/asset"}, {"status", 304}, {"headers", {{"ETag", "\"v7\""}}}});
    const auto response = client()->request({.url = url("/asset")});
    EXPECT_EQ(response.status, 304);
    EXPECT_EQ(response.header("ETag"), "\"v7\"");
    EXPECT_TRUE(response.body.empty());
    EXPECT_TRUE(response.error.empty());
}

TEST_F(BeastHttpClientTest, KeepsEveryHeaderOrderedByName) {
    // The headers are given as an array of pairs, not as a JSON object, so that one name can
    // repeat, here in differing case.
    script({{"method", "GET"},
            {"path", "/cookies"},
            {"status", 200},
            {"headers", json::array({json::array({"X-Zeta", "z"}), json::array({"Set-Cookie", "b=2; Path=/"}),
                                     json::array({"set-cookie", "a=1"}), json::array({"Set-Cookie", "b=3"})})},
            {"body", "done"}});
    const auto response = client()->request({.url = url("/cookies")});
    ASSERT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "done");
    std::vector<std::string> setCookies;
    std::vector<std::string> names;
    for (const auto& [name, value] : response.headers) {
        names.push_back(name);
        if (equalsIgnoringCase(name, "set-cookie")) setCookies.push_back(value);
    }
    // The three Set-Cookie values arrive under names in differing case and must still come back in
    // their order of arrival.
    EXPECT_EQ(setCookies, (std::vector<std::string>{"b=2; Path=/", "a=1", "b=3"}));
    // Names must be in non-decreasing order when compared letter by letter after tolower. "X-Zeta"
    // must therefore come after every Set-Cookie entry, since 'x' sorts after 's'.
    EXPECT_TRUE(std::ranges::is_sorted(names, [](const std::string& a, const std::string& b) {
        return std::ranges::lexicographical_compare(a, b, [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    }));
    CookieJar jar;
    jar.store(response);
    // The later b=3 replaces b=2, the Path attribute is dropped, and the cookies are listed by
    // name.
    EXPECT_EQ(jar.header(), "a=1; b=3");
}

TEST_F(BeastHttpClientTest, SendsCallerHeadersMergedAndBody) {
    script({{"method", "POST"}, {"path", "/echo"}, {"status", 201}});
    // The request carries two Cookie headers that differ only in case, and its URL has both a
    // query and a fragment.
    HttpRequest request{.method = "POST",
                        .url = url("/echo?x=1#fragment"),
                        .headers = {{"Cookie", "a=1"}, {"Content-Type", "text/plain"}, {"cookie", "b=2"}},
                        .body = "hello"};
    const auto response = client()->request(request);
    EXPECT_EQ(response.status, 201) << response.error;

    const auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    const auto& seen = log[0];
    // Only path and query reach the server; the fragment stays on the client.
    EXPECT_EQ(seen["url"], "/echo?x=1");
    EXPECT_EQ(seen["body"], "hello");
    // The two Cookie headers reach the server as one, carrying the value of the later entry, b=2.
    EXPECT_EQ(DevServer::headerValues(seen, "cookie"), std::vector<std::string>{"b=2"});
    // The client adds no Accept-Encoding of its own.
    EXPECT_TRUE(DevServer::headerValues(seen, "accept-encoding").empty());
    // Counts entries whose name is exactly "Cookie", to show that the merged header kept the
    // spelling of its first entry.
    int cookieHeaders = 0;
    for (const auto& pair : seen["headers"])
        if (pair[0] == "Cookie") ++cookieHeaders;
    EXPECT_EQ(cookieHeaders, 1);  // sent once, under the name as first written
}

TEST_F(BeastHttpClientTest, BodiesLargerThanBeastsDefaultLimitArrive) {
    // 9 << 20 is 9,437,184 bytes, past the 8 MiB that Beast's response parser allows by default.
    // The request's own limit has to lift it.
    constexpr int kSize = 9 << 20;
    script({{"method", "GET"}, {"path", "/big"}, {"status", 200}, {"bodyBytes", kSize}});
    // The test passes only if kAssetBodyLimit is at least kSize.
    const auto response = client()->request({.url = url("/big"), .maxBodyBytes = kAssetBodyLimit});
    ASSERT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body.size(), static_cast<std::size_t>(kSize));
}

TEST_F(BeastHttpClientTest, BodyOverTheLimitFails) {
    // A 2 MiB body (2,097,152 bytes), served twice, once for each pass of the loop.
    script({{"method", "GET"}, {"path", "/huge"}, {"status", 200}, {"bodyBytes", 2 << 20}, {"times", 2}});
    // The limit is the request's own: one client serves small and large fetches.
    const auto http = client();
    // The same client makes both requests, so the limit has to come from each request rather than
    // from the client.
    for (const std::uint64_t limit : {std::uint64_t{1} << 20, kPageBodyLimit}) {
        const auto response = http->request({.url = url("/huge"), .maxBodyBytes = limit});
        // 1 << 20 is 1,048,576, below the 2 MiB body, so that pass must fail. kPageBodyLimit is
        // expected to reach the other branch.
        if (limit < (2 << 20)) {
            // An oversized body gives status 0, a fixed error text and no partial body.
            EXPECT_EQ(response.status, 0);
            EXPECT_EQ(response.error, "response body too large");
            EXPECT_TRUE(response.body.empty());
        } else {
            EXPECT_EQ(response.status, 200) << response.error;
            EXPECT_EQ(response.body.size(), std::size_t{2} << 20);
        }
    }
}

TEST_F(BeastHttpClientTest, BrokenExchangesGiveStatusZeroWithAnError) {
    // These scripted actions make the server drop the connection or answer with something that is
    // not HTTP.
    script({{"method", "GET"}, {"path", "/close"}, {"action", "close"}});
    script({{"method", "GET"}, {"path", "/garbage"}, {"action", "garbage"}});
    struct Case {
        std::string url;
        HttpHeaders headers;
    } cases[] = {
        {url("/close"), {}},
        {url("/garbage"), {}},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", {}},
        {"ftp://127.0.0.1/file", {}},
        {"http://127.0.0.1/a b", {}},
        {"http://user@127.0.0.1/", {}},
        {url("/x"), {{"X-Bad", "one\r\nInjected: yes"}}},
        {url("/x"), {{"Bad Name", "v"}}},
    };
    // Cases: the connection is closed, the reply cannot be parsed, nothing listens on the port,
    // the scheme is not http, the path contains a space, the URL has user info, a header value
    // contains CRLF, and a header name contains a space. Each must fail the same way.
    for (const auto& c : cases) {
        const auto response = client()->request({.url = c.url, .headers = c.headers});
        EXPECT_EQ(response.status, 0) << c.url;
        EXPECT_FALSE(response.error.empty()) << c.url;
        // A failed exchange leaves neither headers nor body behind.
        EXPECT_TRUE(response.headers.empty() && response.body.empty()) << c.url;
    }
    // Neither refused request reached the server.
    for (const auto& seen : requests()) EXPECT_NE(seen["url"], "/x");
}

TEST_F(BeastHttpClientTest, SilentServerRunsIntoTheTransferTimeout) {
    script({{"method", "GET"}, {"path", "/silent"}, {"action", "stall"}});
    // The second path is scripted with a status, so its stall comes after the reply has begun. The
    // time-out therefore has to cover the whole transfer, not only the wait for headers.
    script({{"method", "GET"}, {"path", "/slow-body"}, {"status", 200}, {"action", "stall-body"}});
    // A short 300 ms time-out keeps the test quick while still failing both stalls.
    const auto http = client({.transferTimeout = std::chrono::milliseconds(300)});
    for (const char* path : {"/silent", "/slow-body"}) {
        const auto response = http->request({.url = url(path)});
        EXPECT_EQ(response.status, 0) << path;
        EXPECT_EQ(response.error, "request timed out") << path;
        EXPECT_TRUE(response.body.empty()) << path;
    }
}

TEST_F(BeastHttpClientTest, AlreadySetCancelFlagSendsNothing) {
    // The flag is already set before request is called.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    const auto response = client()->request({.url = url("/login"), .cancel = cancel});
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "request cancelled");
    // An empty log shows that nothing reached the server.
    EXPECT_TRUE(requests().empty());
}

TEST_F(BeastHttpClientTest, CancelEndsARequestInFlight) {
    for (const char* action : {"stall", "stall-body"}) {
        // The same path is scripted again on each pass; the reset at the end of the pass clears
        // what the earlier pass left behind.
        script({{"method", "GET"}, {"path", "/wait"}, {"status", 200}, {"action", action}});
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        // A transfer time-out past the wait for the stall, so that only the cancel can end it.
        const auto http = client({.transferTimeout = 2 * testsupport::patience()});
        // The lambda captures by reference, so http and cancel must stay alive until pending.get()
        // returns.
        auto pending = std::async(std::launch::async, [&] { return http->request({.url = url("/wait"), .cancel = cancel}); });
        // Waits until the server has reached its stall, so the cancel lands while the request is
        // in flight rather than before it is sent.
        auto stalled = server->waitUntilStalled();
        ASSERT_TRUE(stalled) << stalled.error();
        // The flag is set from this thread while the request is blocked on the other one.
        cancel->store(true);
        const auto response = pending.get();
        EXPECT_EQ(response.status, 0) << action;
        EXPECT_EQ(response.error, "request cancelled") << action;
        // Clears the stalled exchange before the next pass scripts /wait again.
        ASSERT_TRUE(server->reset());
    }
}

TEST_F(BeastHttpClientTest, OneClientServesConcurrentRequests) {
    const auto http = client();
    std::vector<std::future<HttpResponse>> pending;
    for (int i = 0; i < 8; ++i)
        pending.push_back(std::async(std::launch::async, [&] { return http->request({.url = url("/login")}); }));
    // get() waits for each thread in turn, so the test cannot end with a request still running.
    for (auto& response : pending) EXPECT_EQ(response.get().status, 200);
}

}  // namespace
}  // namespace talmire::net
