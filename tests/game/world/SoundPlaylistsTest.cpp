/*
 * Tests the client's sound playlist set: merging server payloads, skipping bad entries, a JSON
 * cache file on disk, and the version request payload. apply accepts a payload only when it
 * carries a whole new set, and each accepted set raises changeCounter by one. saveCache writes the
 * current set with sorted keys and ids, loadCache reads it back, and soundPlaylistsPayload reports
 * the held version, or null when there is none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Files.h"
#include "game/world/SoundPlaylists.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace talmire::game {
namespace {

using core::json;

// Only payloads with a non-empty string version, an array of playlists and an unchanged of absent,
// null or false are taken; anything else leaves the set and counter as they were.
TEST(SoundPlaylists, MergeTakesWholeSetsOnly) {
    SoundPlaylists lists;
    struct Case {
        const char* payload;
        bool taken;
    } cases[] = {
        {R"({"unchanged":true,"version":"7","playlists":[]})", false},
        {R"({"unchanged":"yes","version":"7","playlists":[]})", false},
        {R"({"version":"","playlists":[]})", false},
        {R"({"version":7,"playlists":[]})", false},
        {R"({"version":"7","playlists":{}})", false},
        {R"([1])", false},
        {R"({"unchanged":false,"version":"7","playlists":[]})", true},
        {R"({"unchanged":null,"version":"7","playlists":[]})", true},  // null counts as missing
    };
    // Tracks how many cases were taken, which changeCounter must match after every case.
    std::uint32_t counter = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(lists.apply(json::parse(c.payload)), c.taken) << c.payload;
        if (c.taken) ++counter;
        EXPECT_EQ(lists.changeCounter, counter) << c.payload;
    }
    EXPECT_EQ(lists.version, "7");
    // A string that is not valid JSON text is refused rather than thrown on.
    EXPECT_FALSE(lists.apply(json("{broken")));
    EXPECT_TRUE(lists.apply(json(R"({"version":"8","playlists":[]})")));  // JSON text in a string
}

// Entries that are not objects or lack an id are skipped, and so are sounds without both id and
// file_path. A non-array sounds field gives an empty list, and a later playlist with the same id
// replaces the earlier one whole.
TEST(SoundPlaylists, SkipsUnusableEntries) {
    const auto lists = readPlaylists(json::parse(R"([
        5, {"name":"no id"}, {"id":"a","name":"A","sounds":[{"id":"s1","file_path":"a.ogg"},{"id":"s2"},"x",
        {"file_path":"b.ogg"},{"id":"s3","file_path":"c.ogg"}]},
        {"id":"b","sounds":5}, {"id":"a","name":"A2"}])"));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists.at("a").name, "A2");  // a later duplicate replaces
    EXPECT_TRUE(lists.at("a").sounds.empty());
    EXPECT_TRUE(lists.at("b").sounds.empty());
    // Valid sounds keep their order around a skipped one, so s3 becomes the second entry.
    const auto first = readPlaylists(json::parse(R"([{"id":"a","sounds":[{"id":"s1","file_path":"a.ogg"},{"id":"s2"},
        {"id":"s3","file_path":"c.ogg"}]}])"));
    ASSERT_EQ(first.at("a").sounds.size(), 2u);
    EXPECT_EQ(first.at("a").sounds[1].id, "s3");
}

TEST(SoundPlaylists, CacheRoundTripAndPayload) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "sub" / "sound-playlists.json";
    SoundPlaylists lists;
    // With no version yet, saving reports success but writes no file.
    EXPECT_TRUE(lists.saveCache(path).has_value());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(soundPlaylistsPayload(lists.version), R"({"version":null})");

    lists.apply(json::parse(R"({"version":"v1","playlists":[{"id":"b","name":"Bé","sounds":[{"id":"s","file_path":"x.ogg"}]},
        {"id":"a","name":"A"}]})"));
    // The missing "sub" directory is created. Playlists come out sorted by id, non-ASCII names
    // stay as raw UTF-8, and the file ends with a newline.
    ASSERT_TRUE(lists.saveCache(path).has_value());
    EXPECT_EQ(*core::readFileBytes(path),
              R"({"playlists":[{"id":"a","name":"A","sounds":[]},{"id":"b","name":"Bé","sounds":[{"file_path":"x.ogg","id":"s"}]}],"version":"v1"})"
              "\n");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    EXPECT_EQ(soundPlaylistsPayload(lists.version), R"({"version":"v1"})");

    SoundPlaylists loaded;
    loaded.loadCache(path);
    EXPECT_EQ(loaded.version, "v1");
    // Loading a cached set counts as one change.
    EXPECT_EQ(loaded.changeCounter, 1u);
    ASSERT_EQ(loaded.playlists.size(), 2u);
    EXPECT_EQ(loaded.playlists.at("b").sounds[0].file_path, "x.ogg");

    // A broken file is ignored, and the previous set is gone.
    { std::ofstream(path) << "{\"version\":"; }
    // The truncated file clears both version and playlists but does not raise changeCounter.
    loaded.loadCache(path);
    EXPECT_FALSE(loaded.version);
    EXPECT_TRUE(loaded.playlists.empty());
    EXPECT_EQ(loaded.changeCounter, 1u);

    // A parent that is a file cannot hold the cache.
    { std::ofstream(dir.path() / "file") << "x"; }
    EXPECT_EQ(testsupport::errorOf(lists.saveCache(dir.path() / "file" / "cache.json")),
              "Cannot create the sound playlist cache directory.");
}

}  // namespace
}  // namespace talmire::game
