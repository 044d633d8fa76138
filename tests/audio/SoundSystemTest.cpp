/*
 * Exercises the sound system with a fake clock and a recording backend that the system owns:
 * positional falloff, the per-sound cooldown, voice limits, loading, moving looping voices, master
 * volume, background ducking of music and settings. Two sounds are loaded up front: "step" at gain
 * 0.8, and "coin" with the option the cooldown test relies on. A voice the backend finishes is
 * forgotten only on the next update, so tests call update between cases.
 */
#include "audio/SoundSystem.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace talmire::audio {
namespace {

using testing::FakeClock;
using testing::RecordingBackend;

class SoundSystemTest : public ::testing::Test {
protected:
    SoundSystemTest() {
        auto owned = std::make_unique<RecordingBackend>();
        // A raw pointer is kept before ownership moves, so tests can read what the backend
        // received.
        backend = owned.get();
        sound = std::make_unique<SoundSystem>(std::move(owned), clock);
        sound->loadSound("step", "bytes", {0.8f, false});
        sound->loadSound("coin", "bytes", {1.0f, true});
    }

    // The gain the backend was asked for by the latest voice.
    float lastVoiceGain() const { return backend->voices.rbegin()->second.gain; }

    FakeClock clock{0};
    RecordingBackend* backend = nullptr;
    std::unique_ptr<SoundSystem> sound;
};

TEST_F(SoundSystemTest, PositionalGainFallsToNothingAt800Units) {
    // The backend gain is the sound's 0.8 times the call gain times 1 − distance/800, so (0, −200)
    // gives 0.75 × 0.8 = 0.6. Nothing starts at 800 units or beyond, at zero call gain or at a NaN
    // position.
    struct Case {
        double x, y;
        float gain;
        bool starts;
        float backendGain;
    } cases[] = {
        {400, 0, 1.0f, true, 0.4f},      // half-way: 0.5 x the sound's 0.8
        {0, 0, 0.5f, true, 0.4f},
        {0, -200, 1.0f, true, 0.6f},
        {800, 0, 1.0f, false, 0},
        {480, 640, 1.0f, false, 0},     // exactly 800 away
        {5000, 0, 1.0f, false, 0},
        {100, 0, 0.0f, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 1.0f, false, 0},
    };
    sound->listener = {0, 0, true};
    for (const auto& c : cases) {
        // When nothing starts, the backend's play counter must not have moved.
        const int before = backend->nextPlayId;
        EXPECT_EQ(sound->playAt("step", c.x, c.y, c.gain), c.starts) << c.x << "," << c.y;
        if (c.starts) EXPECT_NEAR(lastVoiceGain(), c.backendGain, 1e-6f) << c.x << "," << c.y;
        else EXPECT_EQ(backend->nextPlayId, before);
        // Every voice is finished, iterating over a copy of the playing set, and an update is run
        // so the voice limit never refuses a later case.
        for (const int id : std::set<int>(backend->playing)) backend->finish(id);
        sound->update();
    }
    // With no active listener the distance is ignored: 0.5 × 0.8 = 0.4 even far away.
    sound->listener.active = false;
    EXPECT_TRUE(sound->playAt("step", 99999, 0, 0.5f));
    EXPECT_NEAR(lastVoiceGain(), 0.4f, 1e-6f);
    EXPECT_TRUE(sound->play("step"));
    EXPECT_NEAR(lastVoiceGain(), 0.8f, 1e-6f);
    EXPECT_FALSE(backend->voices.rbegin()->second.loop);
}

TEST_F(SoundSystemTest, CooldownWindowIsNotMovedByRefusals) {
    struct Step {
        std::int64_t t;
        bool hidden;
        bool starts;
    } steps[] = {
        {0, false, true}, {30, false, false}, {50, false, true},
        {120, true, false},  // hidden: refused, but the window is taken
        {150, false, false}, {170, false, true},
    };
    // Coin's window is 50 ms from the last start it let through or the last hidden refusal. At 30
    // the play is refused without moving the window, and at 50 it starts. At 120 it is refused
    // while hidden yet claims the window, so 150 is refused and 170 starts.
    for (const auto& s : steps) {
        clock.set(s.t);
        sound->windowHidden = s.hidden;
        EXPECT_EQ(sound->play("coin"), s.starts) << s.t;
    }
    // A sound without the option is never held back.
    EXPECT_TRUE(sound->play("step"));
    EXPECT_TRUE(sound->play("step"));
}

TEST_F(SoundSystemTest, VoiceLimitsCountPlayingVoices) {
    // Three positional starts are allowed; the fourth is refused.
    for (int i = 0; i < 4; ++i) sound->playAt("step", 0, 0, 1.0f);
    EXPECT_EQ(backend->nextPlayId, 3);  // the fourth positional start was refused
    EXPECT_TRUE(sound->play("step"));
    EXPECT_TRUE(sound->play("step"));
    // With three positional voices playing, three plain starts succeed; the fourth and a looping
    // start are refused.
    EXPECT_TRUE(sound->play("step"));
    EXPECT_FALSE(sound->play("step"));
    EXPECT_EQ(sound->startLoopAt("step", 0, 0), 0);
    backend->finish(1);
    // A finished voice still counts until update removes it.
    EXPECT_FALSE(sound->play("step"));  // counted until the next update
    sound->update();
    EXPECT_TRUE(sound->play("step"));
}

TEST_F(SoundSystemTest, HiddenWindowStartsNothing) {
    sound->windowHidden = true;
    EXPECT_FALSE(sound->play("step"));
    EXPECT_FALSE(sound->playAt("step", 0, 0, 1.0f));
    EXPECT_EQ(sound->startLoopAt("step", 0, 0), 0);
    // A zero play counter shows the backend was never asked.
    EXPECT_EQ(backend->nextPlayId, 0);
    sound->windowHidden = false;
    EXPECT_TRUE(sound->play("step"));
}

TEST_F(SoundSystemTest, LoadingAndUndecodableSounds) {
    // Reloading a known name is ignored: the first options and sound id 1 remain.
    sound->loadSound("step", "other bytes", {0.1f, true});
    EXPECT_TRUE(sound->play("step"));
    EXPECT_NEAR(lastVoiceGain(), 0.8f, 1e-6f);  // first options stay
    EXPECT_EQ(backend->voices.rbegin()->second.soundId, 1);

    ::testing::internal::CaptureStderr();
    sound->loadSound("broken", "bad", {});
    // An undecodable sound is reported only on its first load.
    sound->loadSound("broken", "bad", {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[warn] audio: cannot decode sound broken\n");
    EXPECT_EQ(sound->soundState("broken"), SoundState::Undecodable);
    EXPECT_EQ(sound->soundState("step"), SoundState::Loaded);
    EXPECT_EQ(sound->soundState("never"), SoundState::Unknown);
    EXPECT_FALSE(sound->play("broken"));
    EXPECT_FALSE(sound->play("never"));
}

TEST_F(SoundSystemTest, LoopingVoiceFollowsItsPositionAndFadesOutOfRange) {
    sound->listener = {0, 0, true};
    const int voice = sound->startLoopAt("step", 200, 0);
    ASSERT_NE(voice, 0);
    EXPECT_TRUE(backend->voices[voice].loop);
    // At 200 of 800 units away: 0.75 × 0.8 = 0.6.
    EXPECT_NEAR(backend->voices[voice].gain, 0.6f, 1e-6f);
    EXPECT_TRUE(sound->isPlaying(voice));

    // Moving a voice updates its gain in place: 400 units away gives 0.5 × 0.8 = 0.4.
    sound->setVoicePosition(voice, 0, 400);
    EXPECT_NEAR(backend->gains[voice], 0.4f, 1e-6f);
    sound->setVoicePosition(voice, 900, 0);
    // Leaving the range fades the voice out over 55 ms, and it stops counting as playing.
    EXPECT_EQ(backend->fades[voice], 55);
    EXPECT_FALSE(sound->isPlaying(voice));
    // Coming back into range leaves the fading voice alone.
    sound->setVoicePosition(voice, 10, 0);  // not restarted
    EXPECT_NEAR(backend->gains[voice], 0.4f, 1e-6f);

    sound->update();  // the fade still runs
    backend->finish(voice);
    sound->update();
    // Once the backend has finished it and update has run, the voice is gone and stopping it fades
    // nothing.
    sound->stopVoice(voice);  // gone from the table: nothing to fade again
    EXPECT_EQ(backend->fades.size(), 1u);

    const int other = sound->startLoopAt("step", 0, 0);
    sound->stopVoice(other);
    // Reset to 0 to show whether the second stop calls fadeOut again.
    backend->fades[other] = 0;
    sound->stopVoice(other);
    EXPECT_EQ(backend->fades[other], 0);  // the second stop does nothing
    EXPECT_FALSE(sound->isPlaying(other));
    EXPECT_TRUE(sound->play("step"));
    EXPECT_FALSE(sound->isPlaying(backend->nextPlayId));  // one-shot voices are not registered
}

TEST_F(SoundSystemTest, MasterVolumeAndMute) {
    // The constructor pushes the initial master gain of 1.0.
    EXPECT_EQ(backend->masterGains, (std::vector<float>{1.0f}));
    sound->setMuted(true);
    sound->setVolume(0.3f);
    sound->setMuted(false);
    // While muted, a volume change still pushes 0; unmuting pushes the stored 0.3.
    EXPECT_EQ(backend->masterGains, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.3f}));
}

TEST_F(SoundSystemTest, QuietInBackgroundOnlyTouchesTheMusic) {
    sound->music.play("a.ogg", "a", 0.0f, 0);
    const int stream = sound->music.currentTrack()->voiceId;
    // Backgrounding alone does nothing while the quiet option is off.
    sound->setInBackground(true);  // option off: the music stays
    clock.set(1000);
    sound->update();
    EXPECT_NEAR(backend->gains[stream], 0.7f, 1e-6f);
    // Turning the option on at 1000, while in the background, starts a 500 ms ramp from 0.7 to 0.
    sound->setQuietInBackground(true);
    clock.set(1250);
    sound->update();
    EXPECT_NEAR(backend->gains[stream], 0.35f, 1e-6f);
    clock.set(1500);
    sound->update();
    EXPECT_EQ(backend->gains[stream], 0.0f);
    // Ducking touches only the music; sound effects still start.
    EXPECT_TRUE(sound->play("step"));  // sounds still start
}

TEST_F(SoundSystemTest, SettingsApplyAndReadBack) {
    const AudioSettings settings{0.5f, true, 0.25f, true, true};
    sound->applySettings(settings);
    // The settings read back equal what was applied, mute pushes a master gain of 0, and the music
    // volume takes the third field.
    EXPECT_EQ(sound->currentSettings(), settings);
    EXPECT_EQ(backend->masterGains.back(), 0.0f);
    EXPECT_EQ(sound->music.musicVolume(), 0.25f);

    testing::TempDir folder;
    const auto blocker = folder.path() / "file";
    testing::writeFile(blocker, "x");
    ::testing::internal::CaptureStderr();
    // A regular file stands where a parent directory must go, so creating the directory fails and
    // a warning is printed.
    sound->saveSettings(blocker / "sub" / "audio-settings.json");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] audio settings: Cannot create the audio settings directory.\n");
    sound->saveSettings(folder.path() / "audio-settings.json");
    // A second save to a valid path round-trips through loadAudioSettings.
    EXPECT_EQ(loadAudioSettings(folder.path() / "audio-settings.json"), settings);
}

}  // namespace
}  // namespace talmire::audio
