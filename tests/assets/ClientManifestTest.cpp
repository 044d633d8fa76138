/*
 * Tests parseClientManifest and normalizeSha256. A manifest is a JSON object with an optional
 * version and file_url, both read as text, and a required files array whose entries are keyed by a
 * normalized path. A fault in the whole document returns an error message, while a bad entry is
 * only dropped and the other entries still load. Entry paths lose leading slashes and query parts,
 * backslashes become slashes, and a later entry with the same key replaces an earlier one.
 */
#include "assets/ClientManifest.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

// Sixty-four lower-case hex digits, already in normalized form.
const std::string kManifestSha(64, 'a');
// Upper-case hex digits, which the parser lowers.
const std::string kShaUpper = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";

// Wraps an entries array in a document with a version and a file_url. The file_url placeholders
// are kept as written.
std::string withFiles(const std::string& files) { return R"({"version": "12", "file_url": "/f/{sha256}/{path}", "files": )" + files + "}"; }

TEST(ClientManifest, ReadsVersionUrlAndFiles) {
    // The size may be a number or a decimal string, and unknown members such as "extra" are
    // ignored.
    const auto manifest = parseClientManifest(withFiles(R"([
        {"path": "img/a.png", "sha256": ")" + kShaUpper + R"(", "size": 10},
        {"path": "/music\\zone.ogg", "sha256": ")" + kManifestSha + R"(", "size": "2048", "type": "music", "extra": [1]}
    ])"));
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    EXPECT_EQ(manifest->version, "12");
    EXPECT_EQ(manifest->fileUrl, "/f/{sha256}/{path}");
    ASSERT_EQ(manifest->files.size(), 2u);
    const auto& image = manifest->files.at("img/a.png");
    EXPECT_EQ(image.sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    EXPECT_EQ(image.size, 10);
    // The type defaults to empty when it is absent.
    EXPECT_EQ(image.type, "");
    const auto& music = manifest->files.at("music/zone.ogg");
    EXPECT_EQ(music.size, 2048);
    EXPECT_EQ(music.type, "music");
}

TEST(ClientManifest, MinimalDocument) {
    const auto manifest = parseClientManifest(R"({"files": []})");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->version, "");
    EXPECT_EQ(manifest->fileUrl, "");
    EXPECT_TRUE(manifest->files.empty());

    // An integer version or file_url becomes its decimal text, sign included, so -3 reads as "-3".
    const auto numbered = parseClientManifest(R"({"version": 41, "file_url": -3, "files": []})");
    ASSERT_TRUE(numbered.has_value());
    EXPECT_EQ(numbered->version, "41");
    EXPECT_EQ(numbered->fileUrl, "-3");
}

TEST(ClientManifest, WholeDocumentFailures) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "invalid JSON"},
        {R"({"files": [)", "invalid JSON"},
        {R"({"files": []} [])", "invalid JSON"},
        {"[]", "the manifest is not a JSON object"},
        {"\"files\"", "the manifest is not a JSON object"},
        {"{}", "the manifest has no files array"},
        {R"({"files": {"a.png": {}}})", "the manifest has no files array"},
        {R"({"files": null})", "the manifest has no files array"},
        {R"({"version": {}, "file_url": [], "files": []})", "field 'version' has the wrong type"},
        {R"({"version": 1.5, "files": []})", "field 'version' has the wrong type"},
        {R"({"file_url": true, "files": []})", "field 'file_url' has the wrong type"},
    };
    for (const auto& c : cases) {
        const auto manifest = parseClientManifest(c.text);
        // The first case has both fields of the wrong kind, yet only version is named, so version
        // is checked before file_url. A fractional version also counts as the wrong type.
        EXPECT_EQ(manifest ? "(parsed)" : manifest.error(), c.error) << c.text;
    }
}

TEST(ClientManifest, DefectiveEntriesAreDropped) {
    const std::string sha = kManifestSha;
    // Dropped entries include non-objects; a missing, negative, boolean, out-of-range or
    // non-numeric size; an empty, escaping, drive-lettered or non-string path; a non-string type;
    // and a digest that is short, long, non-hex or null.
    const char* entries[] = {
        "5",
        "[]",
        R"({"path": "a.png", "sha256": "SHA"})",
        R"({"path": "a.png", "sha256": "SHA", "size": -1})",
        R"({"path": "a.png", "sha256": "SHA", "size": true})",
        R"({"path": "a.png", "sha256": "SHA", "size": 1.5e300})",
        R"({"path": "a.png", "sha256": "SHA", "size": "12a"})",
        R"({"path": "", "sha256": "SHA", "size": 1})",
        R"({"path": "../a.png", "sha256": "SHA", "size": 1})",
        R"({"path": "C:/a.png", "sha256": "SHA", "size": 1})",
        R"({"path": 7.5, "sha256": "SHA", "size": 1})",
        R"({"path": "a.png", "sha256": "SHA", "size": 1, "type": false})",
        R"({"path": "a.png", "sha256": "abc", "size": 1})",
        R"({"path": "a.png", "sha256": "SHA0", "size": 1})",
        R"({"path": "a.png", "sha256": "GHA", "size": 1})",
        R"({"path": "a.png", "sha256": null, "size": 1})",
    };
    // Each bad entry is placed before a valid ok.png entry with size 0. Only ok.png may survive,
    // so the bad entry must be dropped without rejecting the whole document.
    for (const char* entry : entries) {
        std::string text = entry;
        // GHA becomes 63 "a" digits and a "g", a non-hex letter. SHA becomes the 64-digit digest,
        // so SHA0 gives 65 digits.
        for (std::size_t at; (at = text.find("GHA")) != std::string::npos;) text.replace(at, 3, std::string(63, 'a') + "g");
        for (std::size_t at; (at = text.find("SHA")) != std::string::npos;) text.replace(at, 3, sha);
        const auto manifest = parseClientManifest(withFiles("[" + text + R"(, {"path": "ok.png", "sha256": ")" + sha + R"(", "size": 0}])"));
        ASSERT_TRUE(manifest.has_value()) << text;
        EXPECT_EQ(manifest->files.size(), 1u) << text;
        EXPECT_EQ(manifest->files.count("ok.png"), 1u) << text;
    }
}

TEST(ClientManifest, LaterEntryForTheSameKeyWins) {
    const auto manifest = parseClientManifest(withFiles(R"([
        {"path": "img/a.png", "sha256": ")" + kManifestSha + R"(", "size": 1},
        {"path": "\\img\\a.png?v=3", "sha256": ")" + kManifestSha + R"(", "size": 2}
    ])"));
    ASSERT_TRUE(manifest.has_value());
    ASSERT_EQ(manifest->files.size(), 1u);
    // The second entry normalizes to the same key, so its size 2 replaces the size 1.
    EXPECT_EQ(manifest->files.at("img/a.png").size, 2);
}

TEST(ClientManifest, NormalizeSha256) {
    EXPECT_EQ(normalizeSha256(kShaUpper), "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    EXPECT_EQ(normalizeSha256(kManifestSha), kManifestSha);
    // Anything other than exactly 64 hex digits, in either case, normalizes to an empty string
    // rather than an error.
    EXPECT_EQ(normalizeSha256(kManifestSha.substr(1)), "");
    EXPECT_EQ(normalizeSha256(kManifestSha + "a"), "");
    EXPECT_EQ(normalizeSha256(std::string(63, 'a') + "g"), "");
    EXPECT_EQ(normalizeSha256(std::string(63, 'a') + " "), "");
    EXPECT_EQ(normalizeSha256(""), "");
}

}  // namespace
}  // namespace talmire::assets
