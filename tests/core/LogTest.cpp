/*
 * Tests the logging helpers. redactKey replaces the value after a key with "<redacted>", in
 * cookie-header, query-string and JSON form. log writes one "[level] message" line to stderr,
 * drops debug lines and redacts the session cookie before writing.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

namespace talmire::core {
namespace {

TEST(Log, RedactsSessionCookieInBothForms) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"Cookie: connect.sid=s%3Aabc.def; theme=dark", "Cookie: connect.sid=<redacted>; theme=dark"},
        {R"({"connect.sid":"s:abc","user":"x"})", R"({"connect.sid":"<redacted>","user":"x"})"},
        {"connect.sid=<redacted>; x=1", "connect.sid=<redacted>; x=1"},
        {"connect.sid=;rest", "connect.sid=<redacted>;rest"},
        {"connect.sid abc", "connect.sid abc"},
        {"a connect.sid=one b connect.sid=two", "a connect.sid=<redacted> b connect.sid=<redacted>"},
        {"connect.sid=tail", "connect.sid=<redacted>"},
        {R"("connect.sid":"unterminated)", R"("connect.sid":"<redacted>)"},
        {"value=a&connect.sid=b&c=d", "value=a&connect.sid=<redacted>&c=d"},
        {"connect.sid", "connect.sid"},
    };
    // As the cases show, a value ends at ';', '&' or a closing quote, or runs to the end of the
    // text. It is replaced even when empty or already redacted, and every occurrence is replaced.
    // A key with no '=' or '":"' after it is left alone. An unterminated JSON value is redacted to
    // the end, with no quote added.
    for (auto& c : cases) {
        std::string text = c.in;
        redactKey(text, "connect.sid");
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(Log, WritesLevelNameAndDropsDebug) {
    struct Case {
        int level;
        const char* expected;
    } cases[] = {
        {kDebug, ""},
        {kInfo, "[info] hello\n"},
        {kWarn, "[warn] hello\n"},
        {kError, "[error] hello\n"},
        {7, "[?] hello\n"},
    };
    // An unknown level still writes a line, with "?" as its name.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        log(c.level, "hello");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected) << c.level;
    }
}

TEST(Log, LineIsRedactedBeforeWriting) {
    ::testing::internal::CaptureStderr();
    // The cookie value stops at ';', so the rest of the header is kept.
    log(kInfo, "Set-Cookie: connect.sid=secret; Path=/");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] Set-Cookie: connect.sid=<redacted>; Path=/\n");
}

}  // namespace
}  // namespace talmire::core
