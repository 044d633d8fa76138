/*
 * Table-driven checks of the update feed helpers: parsing and ordering versions, which download
 * addresses are allowed, building the document address, and reading a feed document.
 * parseUpdateFeed has three outcomes: an error, success with no release for a document that offers
 * nothing, or a release whose url is resolved against the feed address.
 */
#include <gtest/gtest.h>

#include "windows/UpdateFeed.h"

namespace talmire::windows {
namespace {

// Ends in a slash, so a bare file name is appended directly, giving kFeed +
// "talmire-0.9.0.tar.gz".
const std::string kFeed = "https://play.talmire.example/downloads/linux/";
// Sixty-four lower-case hex digits, the length of a hex SHA-256 digest; upper-case and short
// digests are refused below.
const std::string kSha = std::string(64, 'a');

TEST(UpdateFeed, VersionsCompareAsDottedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        // Only the sign counts: -1, 0 or 1, as normalized at the comparison below.
        int order;
    } cases[] = {
        {"0.10.0", "0.9.3", 1}, {"1.2", "1.2.0", 0}, {"1.2.0.1", "1.2", 1}, {"2", "10", -1},
        {"0.8.2", "0.8.2", 0},  {"007.1", "7.1", 0}, {"4294967295", "4294967294", 1},
    };
    // The cases pin the rules: "1.2" equals "1.2.0", so missing parts count as zero; "2" is below
    // "10", so parts compare as numbers; "007.1" equals "7.1"; 4294967295 parses while 4294967296
    // is refused below.
    for (const auto& c : cases) {
        auto a = parseVersion(c.a), b = parseVersion(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const auto order = compareVersions(*a, *b);
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
    }
    // Refused: empty parts, letters, suffixes, signs, spaces and a part past 4294967295.
    for (const char* bad : {"", "1.", ".1", "1..2", "v1.2", "1.2-beta", "1.-2", "4294967296", "1 .2", "+1"})
        EXPECT_FALSE(parseVersion(bad)) << bad;
}

TEST(UpdateFeed, AddressesAreHttpsOrLoopbackHttp) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://play.talmire.example/downloads/linux/", true}, {"http://127.0.0.1:8080/downloads/linux/", true},
        {"http://127.8.9.1/x", true},  {"http://[::1]:9/x", true},   {"http://localhost:9/x", true},
        {"http://example.com/x", false}, {"http://10.0.0.1/x", false}, {"http://128.0.0.1/x", false},
        {"http://localhost.example.com/x", false}, {"ftp://127.0.0.1/x", false}, {"wss://example.com/", false},
        {"https://user@example.com/", false},
    };
    // Plain http passes only for loopback: anywhere in 127.x.x.x, [::1] or exactly localhost.
    // Other schemes, other hosts and https with a user part fail.
    for (const auto& c : cases) EXPECT_EQ(checkUpdateAddress(c.url).has_value(), c.ok) << c.url;
}

TEST(UpdateFeed, DocumentAddress) {
    EXPECT_EQ(feedDocumentUrl(kFeed), kFeed + "feed.json");
    // A missing trailing slash is added before feed.json.
    EXPECT_EQ(feedDocumentUrl("http://127.0.0.1:9/downloads/linux"), "http://127.0.0.1:9/downloads/linux/feed.json");
}

TEST(UpdateFeed, ReadsTheOfferedRelease) {
    auto release = parseUpdateFeed(R"({"version": "0.9.0", "file": "talmire-0.9.0.tar.gz", "size": 1234,
                                        "sha256": ")" + kSha + R"("})",
                                   kFeed);
    ASSERT_TRUE(release && *release) << (release ? "" : release.error());
    EXPECT_EQ((*release)->version, "0.9.0");
    EXPECT_EQ((*release)->fileName, "talmire-0.9.0.tar.gz");
    EXPECT_EQ((*release)->url, kFeed + "talmire-0.9.0.tar.gz");
    EXPECT_EQ((*release)->size, 1234u);
    EXPECT_EQ((*release)->sha256, kSha);

    // A full address in "file" is used as the download url unchanged, and fileName is its last
    // path segment without the query.
    auto elsewhere = parseUpdateFeed(R"({"version": "1", "file": "https://cdn.talmire.example/p/talmire-1.tar.gz?x=1",
                                         "size": 1, "sha256": ")" + kSha + R"("})",
                                     kFeed);
    ASSERT_TRUE(elsewhere && *elsewhere);
    EXPECT_EQ((*elsewhere)->url, "https://cdn.talmire.example/p/talmire-1.tar.gz?x=1");
    EXPECT_EQ((*elsewhere)->fileName, "talmire-1.tar.gz");

    // An empty object is success with no release, not an error.
    auto empty = parseUpdateFeed(" {} ", kFeed);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(*empty);
}

TEST(UpdateFeed, RefusesBadDocuments) {
    const auto with = [](const std::string& fields) { return "{" + fields + "}"; };
    // This document is accepted at the first check below, so each refused case differs from it in
    // one field or in its overall shape.
    const std::string good = R"("version": "1.0", "file": "p.tar.gz", "size": 10, "sha256": ")" + kSha + "\"";
    struct Case {
        std::string document;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"[]", "not an object"},
        {with(R"("version": "1.x", "file": "p.tar.gz", "size": 10, "sha256": ")" + kSha + "\""), "version"},
        {with(R"("file": "p.tar.gz", "size": 10, "sha256": ")" + kSha + "\""), "version missing"},
        {with(R"("version": "1", "file": "p.tar.gz", "size": -1, "sha256": ")" + kSha + "\""), "negative size"},
        {with(R"("version": "1", "file": "p.tar.gz", "size": 1e300, "sha256": ")" + kSha + "\""), "huge size"},
        {with(R"("version": "1", "file": "p.tar.gz", "size": 10, "sha256": ")" + std::string(64, 'A') + "\""),
         "upper-case digest"},
        {with(R"("version": "1", "file": "p.tar.gz", "size": 10, "sha256": "abc")"), "short digest"},
        {with(R"("version": "1", "file": "../p.tar.gz", "size": 10, "sha256": ")" + kSha + "\""), "path in name"},
        {with(R"("version": "1", "file": ".hidden", "size": 10, "sha256": ")" + kSha + "\""), "hidden name"},
        {with(R"("version": "1", "file": "http://example.com/p.tar.gz", "size": 10, "sha256": ")" + kSha + "\""),
         "plain http elsewhere"},
        {with(R"("version": "1", "file": "https://example.com/", "size": 10, "sha256": ")" + kSha + "\""),
         "no file name"},
    };
    ASSERT_TRUE(parseUpdateFeed(with(good), kFeed));
    // Every case must fail, including a size that is negative or too large, a digest that is
    // upper-case or short, a name with a path or a leading dot, and an address with no file name.
    for (const auto& c : cases) EXPECT_FALSE(parseUpdateFeed(c.document, kFeed)) << c.why;

    auto refused = parseUpdateFeed(
        with(R"("version": "1", "file": "http://example.com/p.tar.gz", "size": 10, "sha256": ")" + kSha + "\""), kFeed);
    ASSERT_FALSE(refused);
    // Besides failing, the error text must name the plain-http cause.
    EXPECT_NE(refused.error().find("plain http"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace talmire::windows
