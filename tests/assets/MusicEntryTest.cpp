/*
 * Checks the helpers the music cache relies on. musicEntries accepts a manifest only when its
 * address pattern is usable, and then keeps only the files typed music. entryMatches needs both
 * the size and the SHA-256 digest to agree. replaceFirst expands one placeholder per call.
 */
#include <gtest/gtest.h>

#include "assets/MusicEntry.h"
#include "assets/Sha256.h"
#include "assets/TextReplace.h"
#include "assets/UrlEncoding.h"

namespace talmire::assets {
namespace {

const std::string kMusicSha = std::string(64, 'a');

TEST(MusicEntries, NeedAUsableAddressPattern) {
    // Every usable pattern in this table starts with "/" and holds both {sha256} and {path}, in
    // either order. Relative patterns, full URLs and patterns with only one placeholder are
    // rejected.
    struct Case {
        const char* fileUrl;
        bool usable;
    } cases[] = {
        {"/files/{sha256}/{path}", true},
        {"/{path}?h={sha256}", true},
        {"", false},
        {"files/{sha256}/{path}", false},
        {"https://cdn.example/{sha256}/{path}", false},
        {"/files/{sha256}", false},
        {"/files/{path}", false},
    };
    for (const auto& c : cases) {
        ClientManifest manifest;
        manifest.fileUrl = c.fileUrl;
        EXPECT_EQ(musicEntries(manifest).has_value(), c.usable) << c.fileUrl;
    }
}

TEST(MusicEntries, KeepOnlyFilesOfTypeMusic) {
    ClientManifest manifest;
    manifest.fileUrl = "/f/{sha256}/{path}";
    manifest.files["audio/music/a.ogg"] = {kMusicSha, 12, "music"};
    // The type check is case-sensitive: "Music" and an empty type are both dropped.
    manifest.files["audio/music/b.ogg"] = {kMusicSha, 3, "Music"};
    manifest.files["audio/sfx/c.ogg"] = {kMusicSha, 4, "sound"};
    manifest.files["audio/music/d.ogg"] = {kMusicSha, 5, ""};
    const auto entries = musicEntries(manifest);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->at("audio/music/a.ogg").sha256, kMusicSha);
    EXPECT_EQ(entries->at("audio/music/a.ogg").size, 12);

    manifest.files.clear();
    // A good pattern with no files gives an empty map, not a failure.
    EXPECT_EQ(musicEntries(manifest), (std::map<std::string, MusicEntry>{}));
}

TEST(MusicEntries, MatchNeedsSizeAndDigest) {
    const std::string bytes = "track bytes";
    const MusicEntry entry{fileSha256(bytes), static_cast<std::int64_t>(bytes.size())};
    EXPECT_TRUE(entryMatches(entry, bytes));
    EXPECT_FALSE(entryMatches(entry, "track bytez"));           // same size, other digest
    EXPECT_FALSE(entryMatches({entry.sha256, entry.size + 1}, bytes));
    // An entry with no digest and no size matches nothing, not even zero bytes.
    EXPECT_FALSE(entryMatches({"", 0}, ""));
}

TEST(MusicDownloadAddress, ExpandsThePatternOnce) {
    std::string address = "/files/{sha256}/{path}";
    replaceFirst(address, "{sha256}", kMusicSha);
    replaceFirst(address, "{path}", encodeUrlPath("audio/music/a b.ogg"));
    EXPECT_EQ(address, "/files/" + kMusicSha + "/audio/music/a%20b.ogg");

    // Only the first placeholder is replaced, and a string without the placeholder is left
    // unchanged.
    std::string twice = "{path}/{path}";
    replaceFirst(twice, "{path}", "x");
    EXPECT_EQ(twice, "x/{path}");
    std::string none = "/files";
    replaceFirst(none, "{path}", "x");
    EXPECT_EQ(none, "/files");
}

}  // namespace
}  // namespace talmire::assets
