/*
 * Checks formEncode and percentEncode against a table. Unreserved characters pass through
 * unchanged, and other bytes become uppercase %XX escapes. The two functions differ only on the
 * space, which form encoding writes as '+' and percent encoding as %20. Empty input gives empty
 * output.
 */
#include "net/UrlEncoding.h"

#include <gtest/gtest.h>

namespace talmire::net {
namespace {

// The two-byte case is built with an explicit length so that the leading NUL byte is kept.
TEST(UrlEncoding, FormAndPercentEncoding) {
    struct Case {
        std::string text;
        const char* form;
        const char* percent;
    } cases[] = {
        {"Az09-._~", "Az09-._~", "Az09-._~"},
        {"ayla smith", "ayla+smith", "ayla%20smith"},
        {"a&b+c=d", "a%26b%2Bc%3Dd", "a%26b%2Bc%3Dd"},
        {"ab/c", "ab%2Fc", "ab%2Fc"},
        {"\xc3\xa9", "%C3%A9", "%C3%A9"},
        {std::string("\0\xff", 2), "%00%FF", "%00%FF"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formEncode(c.text), c.form) << c.text;
        EXPECT_EQ(percentEncode(c.text), c.percent) << c.text;
    }
}

}  // namespace
}  // namespace talmire::net
