/*
 * Checks how CookieJar reads name=value texts, takes Set-Cookie headers from an HttpResponse, and
 * rebuilds a Cookie header. It also checks the trimSpaces helper and HttpResponse's header lookup,
 * which ignores case.
 */
#include "net/CookieJar.h"

#include <gtest/gtest.h>

#include "net/HttpClient.h"

namespace talmire::net {
namespace {

TEST(CookieJar, SetTakesNameValueTexts) {
    struct Case {
        std::vector<std::string> texts;
        std::string header;
    } cases[] = {
        {{"theme=dark"}, "theme=dark"},
        {{"theme=dark", "theme=light"}, "theme=light"},
        {{"  theme \t=  dark  "}, "theme=dark"},
        {{"=dark", "noequals", ""}, ""},
        {{"a=b=c"}, "a=b=c"},
        {{"gone="}, "gone="},
        {{"b=2", "a=1"}, "a=1; b=2"},
    };
    // Cases: spaces and tabs around name and value are trimmed. A text with an empty name, with no
    // '=', or that is empty adds nothing. A value keeps any further '='. An empty value is kept.
    // The header lists names in order.
    for (const auto& c : cases) {
        CookieJar jar;
        for (const auto& text : c.texts) jar.set(text);
        // The failure message names each case by its first text.
        EXPECT_EQ(jar.header(), c.header) << c.texts.front();
    }
}

// Set-Cookie is matched in any case, and attributes after the first ';' are dropped. X-Set-Cookie
// is not taken. The later theme=light replaces theme=dark.
TEST(CookieJar, StoreTakesEverySetCookieWithoutAttributes) {
    HttpResponse response;
    response.status = 200;
    response.headers = {{"Content-Type", "text/html"},
                        {"set-cookie", "theme=dark; Path=/; HttpOnly"},
                        {"Set-Cookie", "sid=s%3Aabc; Expires=Wed, 21 Oct 2026 07:28:00 GMT"},
                        {"SET-COOKIE", "theme=light"},
                        {"X-Set-Cookie", "ignored=1"}};
    CookieJar jar;
    jar.store(response);
    EXPECT_EQ(jar.header(), "sid=s%3Aabc; theme=light");
    // After clear the header is the empty string.
    jar.clear();
    EXPECT_EQ(jar.header(), "");
}

TEST(CookieJar, ParseRebuildsTheHeaderText) {
    struct Case {
        const char* text;
        const char* header;
    } cases[] = {
        {"a=b; c=d", "a=b; c=d"},
        {"a=b;;c=d;", "a=b; c=d"},
        {"", ""},
        {" ; junk ; x=", "x="},
    };
    // parse splits on ';', skips empty or nameless pieces, and joins what remains with "; ".
    for (const auto& c : cases) EXPECT_EQ(CookieJar::parse(c.text).header(), c.header) << c.text;
}

TEST(CookieJar, TrimSpacesDropsOnlyTheEnds) {
    // Each of the six whitespace characters is trimmed from both ends, while the inner space
    // stays.
    EXPECT_EQ(trimSpaces(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(trimSpaces(""), "");
}

TEST(HttpResponse, HeaderLookupIgnoresCaseButNotLength) {
    HttpResponse response;
    response.headers = {{"Location", "/dashboard"}, {"location", "/second"}};
    // The first matching entry wins, so "/second" is never returned.
    EXPECT_EQ(response.header("location"), "/dashboard");
    EXPECT_EQ(response.header("LOCATION"), "/dashboard");
    // A prefix or a longer name does not match.
    EXPECT_EQ(response.header("Locat"), "");
    EXPECT_EQ(response.header("Locations"), "");
}

}  // namespace
}  // namespace talmire::net
