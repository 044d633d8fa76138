/*
 * Tests loadAudioSettings and saveAudioSettings against files in a temporary folder. Loading falls
 * back to defaults for the whole file when volume or muted is missing or has the wrong type,
 * clamps volumes into 0 to 1, and replaces only a bad optional field with its default. Files over
 * 8192 bytes are ignored. Saving writes a fixed pretty-printed JSON text, reports failures with
 * fixed messages and leaves an earlier file as it was.
 */
#include "audio/AudioSettings.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace talmire::audio {
namespace {

using testing::TempDir;

// The exact text written for default settings: keys in alphabetical order, two-space indent, a
// trailing newline, and music_volume printed as the float 0.7 widened to double.
constexpr const char* kDefaultsText =
    "{\n"
    "  \"muted\": false,\n"
    "  \"music_muted\": false,\n"
    "  \"music_volume\": 0.699999988079071,\n"
    "  \"quiet_in_background\": false,\n"
    "  \"volume\": 1.0\n"
    "}\n";

TEST(AudioSettings, ReadingFallsBackToDefaults) {
    const AudioSettings defaults;
    struct Case {
        std::string text;
        // Fields in brace order: volume, muted, music volume, music muted, quiet in background, as
        // the cases below show.
        AudioSettings expected;
    } cases[] = {
        {R"({"volume": 1.5, "muted": false})", {1.0f, false, 0.7f, false, false}},
        {R"({"volume": -2, "muted": true})", {0.0f, true, 0.7f, false, false}},
        {R"({"volume": 1e300, "muted": false, "music_volume": -1e300})", {1.0f, false, 0.0f, false, false}},
        {R"({"volume": 0.5})", defaults},
        {R"({"volume": "0.5", "muted": false})", defaults},
        {R"({"volume": 0.5, "muted": 0})", defaults},
        {R"({"volume": 0.5, "muted": false, "music_volume": "loud"})", {0.5f, false, 0.7f, false, false}},
        {R"({"volume": 0.5, "muted": false, "music_volume": 0.2, "music_muted": true,
             "quiet_in_background": true, "extra": [1, 2]})",
         {0.5f, false, 0.2f, true, true}},
        {R"({"volume": 0.5, "muted": false, "music_muted": "yes", "quiet_in_background": 1})",
         {0.5f, false, 0.7f, false, false}},
        {R"([{"volume": 0.5, "muted": true}])", defaults},
        {R"({"volume": 0.5, "muted": true)", defaults},
        {"", defaults},
    };
    TempDir folder;
    const auto file = folder.path() / "audio-settings.json";
    for (const auto& c : cases) {
        // The same file is rewritten for each case, so no case sees the text of the one before.
        testing::writeFile(file, c.text);
        EXPECT_EQ(loadAudioSettings(file), c.expected) << c.text;
    }
    // Paths that cannot be read as a file load as defaults instead of failing.
    EXPECT_EQ(loadAudioSettings(folder.path() / "missing.json"), defaults);
    EXPECT_EQ(loadAudioSettings(""), defaults);
    EXPECT_EQ(loadAudioSettings(folder.path()), defaults);  // a folder, not a file
}

TEST(AudioSettings, FilesOver8192BytesAreIgnored) {
    TempDir folder;
    const auto file = folder.path() / "audio-settings.json";
    const std::string body = R"({"volume": 0.5, "muted": true})";
    // The limit counts the whole file: padding the body with spaces to exactly 8192 bytes still
    // loads volume 0.5, while 8193 bytes loads the default 1.0.
    for (const std::size_t size : {8192u, 8193u}) {
        testing::writeFile(file, body + std::string(size - body.size(), ' '));
        const AudioSettings loaded = loadAudioSettings(file);
        EXPECT_EQ(loaded.volume, size == 8192 ? 0.5f : 1.0f) << size;
    }
}

TEST(AudioSettings, WrittenTextAndRoundTrip) {
    TempDir folder;
    const auto file = folder.path() / "nested" / "audio-settings.json";
    // A value means success and an error text means failure; the "nested" folder does not exist
    // yet, so saving has to make it.
    ASSERT_TRUE(saveAudioSettings(file, AudioSettings{}).has_value());
    EXPECT_EQ(testing::readBytes(file), kDefaultsText);
    // The part file used while writing is gone once the save succeeds.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    const AudioSettings changed{0.25f, true, 0.1f, true, true};
    ASSERT_TRUE(saveAudioSettings(file, changed).has_value());
    EXPECT_EQ(loadAudioSettings(file), changed);
    // An empty path is reported as success.
    EXPECT_TRUE(saveAudioSettings("", changed).has_value());
}

TEST(AudioSettings, WriteErrorsKeepTheSavedFile) {
    TempDir folder;
    const auto blocker = folder.path() / "file";
    // A plain file stands where the settings folder would have to be made.
    testing::writeFile(blocker, "x");
    const auto underFile = saveAudioSettings(blocker / "audio-settings.json", {});
    ASSERT_FALSE(underFile.has_value());
    EXPECT_EQ(underFile.error(), "Cannot create the audio settings directory.");

    // A target that cannot be replaced: the write fails and nothing else is touched.
    const auto occupied = folder.path() / "audio-settings.json";
    std::filesystem::create_directories(occupied / "inside");
    const auto blocked = saveAudioSettings(occupied, {});
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error(), "Cannot save the audio settings.");
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    EXPECT_FALSE(std::filesystem::exists(occupied.string() + ".part"));

    // Saved settings survive a save that cannot be written: the name is one the file system
    // takes, but the longer name of the write's part file is not.
    const auto good = folder.path() / std::string(250, 's');
    testing::writeFile(good, R"({"volume": 0.3, "muted": false})");
    EXPECT_FALSE(saveAudioSettings(good, {0.9f, false, 0.7f, false, false}).has_value());
    // The old volume 0.3 is still read, not the 0.9 that the failed save carried.
    EXPECT_EQ(loadAudioSettings(good).volume, 0.3f);
}

}  // namespace
}  // namespace talmire::audio
