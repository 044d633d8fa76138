#include "assets/ConditionalGet.h"

#include <gtest/gtest.h>

#include "StoreFakes.h"
#include "support/ErrorOf.h"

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
    EXPECT_EQ(same->body, "");
    EXPECT_EQ(same->etag, "\"e2\"");
    EXPECT_EQ(same->lastModified, "");

    EXPECT_EQ(testsupport::errorOf(conditionalGet(http, "u", std::nullopt)), "HTTP 404");
    EXPECT_EQ(testsupport::errorOf(conditionalGet(http, "u", std::nullopt)), "HTTP -7");
    EXPECT_EQ(testsupport::errorOf(conditionalGet(http, "u", std::nullopt)), "connection reset");
}

TEST(ConditionalGet, PassesTheCancelFlagOn) {
    FakeClock clock{0};
    FakeHttp http(clock);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    conditionalGet(http, "u", std::nullopt, cancel);
    conditionalGet(http, "u", std::nullopt);
    const auto calls = http.recorded();
    EXPECT_EQ(calls[0].request.cancel, cancel);
    EXPECT_EQ(calls[1].request.cancel, nullptr);
}

}  // namespace
}  // namespace talmire::assets
