/*
 * Tests SoundLoader, which queues named sound requests, fetches their files through an AssetStore
 * and hands the arrived bytes to a SoundSystem a few at a time. The fixture writes a small WAV for
 * every UI table row into the override folder. It builds the store with no workers and a fake HTTP
 * client on a fake clock, so fetches run only when the test calls runDueJobs. A sound counts as
 * loaded once the SoundSystem knows its name. The tests also cover header checks, once-per-name
 * requests, once-per-path warnings and world-sound rescans keyed on change counters.
 */
#include "app/feedback/SoundLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/FeedbackWorld.h"
#include "assets/AssetStore.h"
#include "assets/StoreFakes.h"
#include "audio/NullBackend.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

// A 12-byte RIFF/WAVE header padded with 'x' up to size, enough for isAudioFile to accept.
std::string wave(std::size_t size) {
    std::string bytes = "RIFF0000WAVE";
    bytes.resize(size, 'x');
    return bytes;
}

class SoundLoaderTest : public ::testing::Test {
protected:
    SoundLoaderTest() {
        // Gives every UI table path a file, so the requests made in the loader's constructor can
        // all succeed.
        for (const UiSoundSpec& row : uiSoundTable) file(row.path, wave(16));
    }
    assets::AssetStoreConfig makeConfig() {
        assets::AssetStoreConfig c;
        c.overrideDir = dir / "files";
        c.cacheDir = dir / "cache";
        c.baseUrl = "http://h";
        c.token = "t1";
        c.httpClient = http;
        c.clock = &clock;
        // Fetch jobs run only when a test calls runDueJobs, keeping the order of arrivals fixed.
        c.startWorkers = false;
        return c;
    }
    void file(const std::string& path, const std::string& bytes) {
        const auto full = dir / "files" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }
    // Fetches everything requested (retries included), then runs one frame of the loader.
    void frame(SoundLoader& loader, const game::World& world) {
        // Twenty rounds, each jumping 600000 ms, let retries whose delay has come due run as well.
        for (int i = 0; i < 20; ++i) {
            store.runDueJobs();
            clock.advance(600'000);
        }
        loader.syncWorldSounds(world);
    }
    bool loaded(const std::string& name) const { return sound.soundState(name) != audio::SoundState::Unknown; }

    testsupport::TempDir dir;
    testsupport::FakeClock clock{0};
    std::shared_ptr<assets::fixtures::FakeHttp> http = std::make_shared<assets::fixtures::FakeHttp>(clock);
    // Declared after dir, clock and http because makeConfig reads them during member
    // initialization.
    assets::AssetStore store{makeConfig()};
    audio::SoundSystem sound{std::make_unique<audio::NullBackend>(), clock};
    testing::FeedbackWorld f;
};

// WAV needs RIFF plus WAVE at offset 8, and the other formats need their full tags. A 0xFF first
// byte passes with 0xFB or 0xE0 but not with 0xD0. Short or empty input is refused.
TEST(SoundLoaderFiles, AudioHeaders) {
    struct Case {
        std::string bytes;
        bool audio;
    } cases[] = {
        {"RIFF0000WAVE", true},     {"RIFF0000AVI ", false}, {"RIFF0000WAV", false},
        {"ID3", true},              {"ID", false},           {"OggS", true},
        {"Ogg", false},             {"\xFF\xFB", true},      {"\xFF\xE0", true},
        {"\xFF\xD0", false},        {"\xFE\xFB", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAudioFile(c.bytes), c.audio) << c.bytes;
}

TEST_F(SoundLoaderTest, InterfaceSoundsAreRequestedOncePerName) {
    ::testing::internal::CaptureStderr();
    SoundLoader loader(store, sound);
    // The constructor requests each UI table row in table order, carrying its volume and cooldown.
    ASSERT_EQ(loader.pendingSounds().size(), uiSoundTable.size());
    for (std::size_t i = 0; i < uiSoundTable.size(); ++i) {
        EXPECT_EQ(loader.pendingSounds()[i].name, uiSoundTable[i].name);
        EXPECT_FLOAT_EQ(loader.pendingSounds()[i].options.volume, uiSoundTable[i].volume);
        EXPECT_EQ(loader.pendingSounds()[i].options.cooldown, uiSoundTable[i].cooldown);
    }
    EXPECT_EQ(loader.pendingSounds()[4].handle.path(), "audio/ui/loot_item1.wav");
    // A name already requested keeps its first path, and an empty name or an empty path is
    // ignored, so the count stays unchanged.
    loader.requestDefault("ui_click", "audio/other.wav");
    loader.requestDefault("", "audio/a.wav");
    loader.requestDefault("named", "");
    EXPECT_EQ(loader.pendingSounds().size(), uiSoundTable.size());
    EXPECT_FALSE(loader.wasRequested("named"));
    ::testing::internal::GetCapturedStderr();
}

TEST_F(SoundLoaderTest, ArrivedFilesAreHandedOverWithinTheBudget) {
    ::testing::internal::CaptureStderr();
    SoundLoader loader(store, sound);
    // Loads all the UI sounds, so the budget checks below start from an empty queue.
    frame(loader, f.world);
    ASSERT_TRUE(loader.pendingSounds().empty());
    EXPECT_TRUE(loaded("pickup_gold"));
    for (const char* name : {"a", "b", "c"}) {
        file(std::string(name) + ".wav", wave(100000));
        loader.requestDefault(name, std::string(name) + ".wav");
    }
    file("big.wav", wave(300000));
    store.runDueJobs();
    // a's 100000 bytes fit, but b would need more than the 131072 − 100000 = 31072 bytes left in
    // this call.
    loader.syncWorldSounds(f.world);
    EXPECT_TRUE(loaded("a"));
    EXPECT_FALSE(loaded("b")) << "31072 bytes were left";
    loader.syncWorldSounds(f.world);
    EXPECT_TRUE(loaded("b"));
    EXPECT_FALSE(loaded("c"));
    loader.syncWorldSounds(f.world);
    EXPECT_TRUE(loaded("c"));
    // big's 300000 bytes exceed the budget, yet as the first file of its call it still loads.
    loader.requestDefault("big", "big.wav");
    frame(loader, f.world);
    EXPECT_TRUE(loaded("big")) << "the first file of a call goes whatever its size";
    ::testing::internal::GetCapturedStderr();
}

TEST_F(SoundLoaderTest, RefusedAndMissingFilesAreLoggedOncePerPath) {
    SoundLoader loader(store, sound);
    // Has a RIFF header with a non-WAVE form type, so the bytes arrive but are refused.
    file("fake.wav", "RIFF0000AVI xxxxxxxx");
    ::testing::internal::CaptureStderr();
    loader.requestDefault("fake", "fake.wav");
    loader.requestDefault("fake2", "fake.wav");
    loader.requestDefault("gone", "gone.wav");
    loader.requestDefault("gone2", "gone.wav");
    // Three frames show that the warnings do not repeat.
    for (int i = 0; i < 3; ++i) frame(loader, f.world);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[warn] audio: sound fake (fake.wav) not loaded: bytes are not the expected file type"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[warn] audio: sound gone (gone.wav) not loaded: "), std::string::npos) << log;
    // Requests that share a path with one already warned about are not logged again.
    EXPECT_EQ(log.find("fake2"), std::string::npos);
    EXPECT_EQ(log.find("gone2"), std::string::npos);
    EXPECT_TRUE(loader.pendingSounds().empty());
    EXPECT_FALSE(loaded("fake"));
    EXPECT_FALSE(loaded("gone"));
}

// Ability sounds are rescanned when abilitiesVersion moves. Playlists are scanned once their
// changeCounter leaves 0. Station craft sounds are picked up on the next frame. A sound ref with
// an empty name is never requested.
TEST_F(SoundLoaderTest, WorldSoundsAreScannedWhenTheirCountersMove) {
    ::testing::internal::CaptureStderr();
    SoundLoader loader(store, sound);
    frame(loader, f.world);
    game::AbilityDef bolt;
    bolt.id = "bolt";
    bolt.spell_cast_sound = game::SoundRef{"hum", "hum.ogg", true};
    bolt.spell_hit_sound = game::SoundRef{"boom", "boom.ogg", false};
    bolt.spell_shoot_sound = game::SoundRef{"", "nameless.ogg", false};
    f.world.abilities["bolt"] = bolt;
    f.playlist("howl", {"h1"});
    game::Spritesheet anvil = testing::sheet("anvil", 1);
    anvil.craft_sound = game::LoopingSound{"clink", "clink.ogg", 0, 0};
    f.world.spritesheets.merge({anvil});
    game::Station station;
    station.id = "s1";
    station.spritesheet_id = "anvil";
    f.world.stations.add(station, "");

    frame(loader, f.world);
    EXPECT_FALSE(loader.wasRequested("hum")) << "the ability counter has not moved";
    EXPECT_FALSE(loader.wasRequested("h1")) << "the playlists are first scanned when their counter leaves 0";
    EXPECT_TRUE(loader.wasRequested("clink"));

    // Moving both counters triggers the rescan on the next frame.
    ++f.world.abilitiesVersion;
    ++f.world.soundPlaylists.changeCounter;
    frame(loader, f.world);
    EXPECT_TRUE(loader.wasRequested("hum"));
    EXPECT_TRUE(loader.wasRequested("boom"));
    EXPECT_FALSE(loader.wasRequested(""));
    EXPECT_TRUE(loader.wasRequested("h1"));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace talmire::app
