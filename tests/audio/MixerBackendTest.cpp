#include "audio/MixerBackend.h"

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/Patience.h"

namespace talmire::audio {
namespace {

using testing::TempDir;
// The device runs on SDL's audio thread, so an end of play is only seen by polling it.
using testsupport::waitUntil;

// Runs with SDL's dummy audio driver (tools/test sets SDL_AUDIODRIVER=dummy).
class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = createAudioBackend();
        ASSERT_TRUE(backend->available()) << "no audio device, not even the dummy one";
        testing::writeFile(music(), testing::encodeOggVorbis(testing::tone(440, 96000, 2, 48000, 0.5f), 2, 48000));
        testing::writeFile(blip(), testing::encodeOggVorbis(testing::tone(880, 2400, 1, 48000, 0.5f), 1, 48000));
        testing::writeFile(threeBlips(),
                           testing::encodeOggVorbis(testing::tone(880, 3 * 2400, 1, 48000, 0.5f), 1, 48000));
    }
    std::filesystem::path music() const { return folder.path() / "music.ogg"; }  // 2 s
    std::filesystem::path blip() const { return folder.path() / "blip.ogg"; }    // 50 ms
    std::filesystem::path threeBlips() const { return folder.path() / "three-blips.ogg"; }  // 150 ms

    static std::string shortWav() { return testing::wavBytes(testing::tone(440, 1200, 1, 48000, 0.5f), 1, 48000); }

    TempDir folder;
    std::unique_ptr<AudioBackend> backend;
};

TEST_F(MixerBackendTest, IdsCountFromOneAndPlaysShareTheirCounter) {
    EXPECT_EQ(backend->loadSound(""), 0);  // uses no id
    EXPECT_EQ(backend->loadSound(shortWav()), 1);
    EXPECT_EQ(backend->playSound(1, 1.0f, false), 1);
    const StreamResult stream = backend->playStream(music(), 0.5f);
    EXPECT_EQ(stream.id, 2);
    EXPECT_EQ(stream.status, StreamStatus::Started);
    EXPECT_TRUE(backend->isPlaying(2));
    // Ogg Vorbis sounds load as well as WAV.
    EXPECT_EQ(backend->loadSound(*testing::readBytes(blip())), 2);
    EXPECT_EQ(backend->loadSound("not a sound"), 0);
    EXPECT_EQ(backend->playSound(7, 1.0f, false), 0);
    EXPECT_EQ(backend->playSound(2, 1.0f, false), 3);
}

TEST_F(MixerBackendTest, CanDecodeFromAnotherThread) {
    const std::string ogg = *testing::readBytes(blip());
    std::vector<bool> answers;
    std::thread worker([&] {
        for (const std::string& bytes : {shortWav(), ogg, std::string("RIFF1234WAVE"), std::string()})
            answers.push_back(backend->canDecode(bytes));
    });
    worker.join();
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false}));
}

TEST_F(MixerBackendTest, LoopingVoiceKeepsPlayingUntilStopped) {
    const int sound = backend->loadSound(shortWav());  // 25 ms
    const int once = backend->playSound(sound, 1.0f, false);
    const int looping = backend->playSound(sound, 0.5f, true);
    backend->setLooping(looping, false);  // voices ignore it
    ASSERT_TRUE(waitUntil([&] { return !backend->isPlaying(once); }));
    EXPECT_TRUE(backend->isPlaying(looping));
    backend->stop(looping);
    EXPECT_FALSE(backend->isPlaying(looping));
}

TEST_F(MixerBackendTest, FadeOutWithoutTimeStopsAtOnce) {
    const int sound = backend->loadSound(shortWav());
    for (const int ms : {0, -20}) {
        const int voice = backend->playSound(sound, 1.0f, true);
        ASSERT_NE(voice, 0);
        backend->fadeOut(voice, ms);
        EXPECT_FALSE(backend->isPlaying(voice)) << ms;
    }
    // A fade with a time plays on while it runs (this one longer than any test waits), and
    // ends the voice once it has run.
    const int fading = backend->playSound(sound, 1.0f, true);
    backend->fadeOut(fading, static_cast<int>(testsupport::patience().count()));
    EXPECT_TRUE(backend->isPlaying(fading));
    backend->stop(fading);
    const int faded = backend->playSound(sound, 1.0f, true);
    backend->fadeOut(faded, 30);
    EXPECT_TRUE(waitUntil([&] { return !backend->isPlaying(faded); }));

    const StreamResult stream = backend->playStream(music(), 1.0f);
    backend->fadeOut(stream.id, 1000);  // streams stop at once: the music player fades with gains
    EXPECT_FALSE(backend->isPlaying(stream.id));
}

TEST_F(MixerBackendTest, AReusedChannelNeverAnswersForTheOldVoice) {
    const int sound = backend->loadSound(shortWav());
    const int first = backend->playSound(sound, 1.0f, false);
    ASSERT_TRUE(waitUntil([&] { return !backend->isPlaying(first); }));
    const int second = backend->playSound(sound, 1.0f, true);  // takes the freed channel
    EXPECT_FALSE(backend->isPlaying(first));
    backend->stop(first);
    backend->setGain(first, 0.0f);
    EXPECT_TRUE(backend->isPlaying(second));
}

TEST_F(MixerBackendTest, EndedStreamIsForgotten) {
    const StreamResult stream = backend->playStream(blip(), 1.0f);
    ASSERT_EQ(stream.status, StreamStatus::Started);
    EXPECT_TRUE(waitUntil([&] { return !backend->isPlaying(stream.id); }));
    EXPECT_FALSE(backend->isPlaying(stream.id));

    // Streams are mixed in step, so once a later play of a file three times as long has
    // ended, the looping one has passed its end three times.
    const StreamResult looping = backend->playStream(blip(), 1.0f);
    backend->setLooping(looping.id, true);
    const StreamResult longer = backend->playStream(threeBlips(), 1.0f);
    ASSERT_EQ(longer.status, StreamStatus::Started);
    ASSERT_TRUE(waitUntil([&] { return !backend->isPlaying(longer.id); }));
    EXPECT_TRUE(backend->isPlaying(looping.id));
    backend->stop(looping.id);
    EXPECT_FALSE(backend->isPlaying(looping.id));
}

TEST_F(MixerBackendTest, StreamsThatCannotOpen) {
    const auto text = folder.path() / "words.txt";
    testing::writeFile(text, "words");
    for (const auto& path : {folder.path() / "missing.ogg", text}) {
        const StreamResult result = backend->playStream(path, 1.0f);
        EXPECT_EQ(result.id, 0) << path;
        EXPECT_EQ(result.status, StreamStatus::CannotOpen) << path;
    }
    // A failed start uses no id.
    EXPECT_EQ(backend->playStream(music(), 1.0f).id, 1);
}

TEST(MixerBackendFactory, DeviceErrorIsReportedAndTheSilentBackendTakesOver) {
    struct Case {
        const char* driver;
        const char* expectedText;
    } cases[] = {
        // The driver starts but its device cannot open: the device's own error is reported.
        {"disk", "no-such-folder"},
        {"no-such-driver", "audio disabled: "},
    };
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", "/no-such-folder/talmire-audio.raw", 1);
        ::testing::internal::CaptureStderr();
        auto backend = createAudioBackend();
        const std::string output = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(backend->available()) << c.driver;
        EXPECT_TRUE(output.starts_with("[warn] audio disabled: ")) << output;
        EXPECT_NE(output.find(c.expectedText), std::string::npos) << output;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(createAudioBackend()->available());
}

}  // namespace
}  // namespace talmire::audio
