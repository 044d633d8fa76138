/*
 * Tests conditionalGet against the FakeHttp and FakeClock fakes; the fake replies with the
 * scripted responses in turn and records each request. A request carries If-None-Match and
 * If-Modified-Since only for validators that are not empty. A 200 or 304 reply returns its status,
 * body, ETag and Last-Modified, with header names matched regardless of case. Any other status, or
 * a transport failure, becomes an error marked transient or not.
 */
#include "assets/ConditionalGet.h"

#include <gtest/gtest.h>

#include "StoreFakes.h"

namespace talmire::assets {
namespace {

using namespace fixtures;

TEST(ConditionalGet, SendsOnlyTheValidatorsItHas) {
    struct Case {
        std::optional<Validators> validators;
        net::HttpHeaders sent;
    } cases[] = {
        {std::nullopt, {}},
        {Validators{"", ""}, {}},
        {Validators{"\"e\"", ""}, {{"If-None-Match", "\"e\""}}},
        {Validators{"", "Mon"}, {{"If-Modified-Since", "Mon"}}},
        {Validators{"\"e\"", "Mon"}, {{"If-None-Match", "\"e\""}, {"If-Modified-Since", "Mon"}}},
    };
    // Each case uses fresh fakes, so recorded() holds only this case's single call.
    for (const auto& c : cases) {
        FakeClock clock{0};
        FakeHttp http(clock);
        http.script(response(304));
        ASSERT_TRUE(conditionalGet(http, "http://h/x", c.validators).has_value());
        const auto calls = http.recorded();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].request.method, "GET");
        EXPECT_EQ(calls[0].request.url, "http://h/x");
        EXPECT_EQ(calls[0].request.headers, c.sent);
    }
}

TEST(ConditionalGet, RepliesAndErrors) {
    FakeClock clock{0};
    FakeHttp http(clock);
    http.script(response(200, "body", {{"etag", "\"e1\""}, {"LAST-MODIFIED", "Tue"}}));
    http.script(response(304, "ignored", {{"ETag", "\"e2\""}}));
    http.script(response(404));
    // Even an impossible status such as -7 is reported as an HTTP error.
    http.script(response(-7));
    http.script(transportFailure("connection reset"));

    auto full = conditionalGet(http, "u", std::nullopt);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->body, "body");
    EXPECT_EQ(full->etag, "\"e1\"");
    EXPECT_EQ(full->lastModified, "Tue");

    auto same = conditionalGet(http, "u", Validators{"\"e1\"", ""});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->status, 304);
    // The 304 body is dropped, and lastModified is empty because the scripted 304 reply has no
    // such header.
    EXPECT_EQ(same->body, "");
    EXPECT_EQ(same->etag, "\"e2\"");
    EXPECT_EQ(same->lastModified, "");

    struct Failure {
        std::string text;
        bool transient;
    } failures[] = {{"HTTP 404", false}, {"HTTP -7", false}, {"connection reset", true}};
    // HTTP status errors are not transient; only the transport failure is.
    for (const auto& expected : failures) {
        SCOPED_TRACE(expected.text);
        auto failed = conditionalGet(http, "u", std::nullopt);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().text, expected.text);
        EXPECT_EQ(failed.error().transient, expected.transient);
    }
}

TEST(ConditionalGet, PassesTheCancelFlagOn) {
    FakeClock clock{0};
    FakeHttp http(clock);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    conditionalGet(http, "u", std::nullopt, cancel);
    conditionalGet(http, "u", std::nullopt);
    const auto calls = http.recorded();
    // The request carries the same shared flag object, and without a flag its cancel pointer is
    // null.
    EXPECT_EQ(calls[0].request.cancel, cancel);
    EXPECT_EQ(calls[1].request.cancel, nullptr);
}

}  // namespace
}  // namespace talmire::assets
