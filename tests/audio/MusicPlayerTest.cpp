/*
 * Checks the music player's gain logic against a fake clock and a backend that records every call:
 * the GainRamp helpers first, then fades, loudness, mute, background ducking, crossfades and
 * failures. Each fixture test builds one player whose first stream gets voice id 1, and reads the
 * gain the backend last received for a voice. Time moves only when a test sets the clock and calls
 * update, so every expected gain is a point on a linear ramp. With the music volume the player
 * starts with, a 0 dB track settles at 0.7.
 */
#include "audio/MusicPlayer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace talmire::audio {
namespace {

using testing::FakeClock;
using testing::RecordingBackend;

class MusicPlayerTest : public ::testing::Test {
protected:
    // The gain the backend holds for the current track after an update at `t`.
    float currentGainAt(std::int64_t t) {
        // The clock and the update argument get the same time so the player's ramps and the clock
        // agree; a current track must exist, since it is dereferenced.
        clock.set(t);
        player.update(t);
        return backend.gains[player.currentTrack()->voiceId];
    }

    FakeClock clock{0};
    RecordingBackend backend;
    // Declared after the clock and the backend, so both are constructed before the player that is
    // given them.
    MusicPlayer player{&backend, clock};
};

TEST(GainRamp, ValuesAndRestarts) {
    const GainRamp ramp{0.0f, 1.0f, 100, 1000};
    // Before its start the ramp holds its starting value; at 350 it is 250 of 1000 ms in, so 0.25.
    EXPECT_EQ(ramp.valueAt(50), 0.0f);
    EXPECT_EQ(ramp.valueAt(100), 0.0f);
    EXPECT_FLOAT_EQ(ramp.valueAt(350), 0.25f);
    EXPECT_EQ(ramp.valueAt(1100), 1.0f);
    // A zero-length ramp gives its target at any time, even before its start.
    EXPECT_EQ((GainRamp{0.3f, 0.6f, 0, 0}).valueAt(-5), 0.6f);
    // Half-way down, back up takes half the time; a ramp at its target restarts with no time.
    const GainRamp back = restartRamp(ramp, 0.0f, 600, 500);
    // At 600 the ramp stands at 0.5, so turning toward 0 starts there and needs 0.5 × 500 = 250
    // ms.
    EXPECT_FLOAT_EQ(back.from, 0.5f);
    EXPECT_EQ(back.durationMs, 250);
    EXPECT_EQ(restartRamp(ramp, 1.0f, 2000, 500).durationMs, 0);
    // −12 dB is 10^(−12/20) ≈ 0.2512.
    EXPECT_NEAR(dbToGain(-12.0f), 0.2512f, 1e-4f);
}

TEST_F(MusicPlayerTest, FadeInFollowsTheClock) {
    ASSERT_EQ(player.play("a.ogg", "a", 0.0f, 1500), MusicStatus::Started);
    EXPECT_EQ(backend.gains[1], 0.0f);  // the stream starts silent
    // Half of the 1500 ms fade gives half of the 0.7 volume.
    EXPECT_NEAR(currentGainAt(750), 0.35f, 1e-6f);
    EXPECT_NEAR(currentGainAt(1500), 0.7f, 1e-6f);
    EXPECT_NEAR(currentGainAt(9000), 0.7f, 1e-6f);
}

TEST_F(MusicPlayerTest, TrackLoudnessIsClampedAfterTheVolume) {
    struct Case {
        float gainDb;
        float expected;
    } cases[] = {{6.0f, 1.0f}, {-6.0f, 0.3508f}, {0.0f, 0.7f}};
    for (const auto& c : cases) {
        // A new player per case, so each play starts a stream instead of replaying the name the
        // previous case used.
        MusicPlayer fresh(&backend, clock);
        fresh.play("t.ogg", "t", c.gainDb, 0);
        EXPECT_NEAR(backend.gains[fresh.currentTrack()->voiceId], c.expected, 1e-4f) << c.gainDb;
    }
}

TEST_F(MusicPlayerTest, MuteActsAtOnce) {
    player.play("a.ogg", "a", 0.0f, 0);
    // Mute and volume are pushed to the backend at once, without an update call.
    clock.set(100);
    player.setMuted(true);
    EXPECT_EQ(backend.gains[1], 0.0f);
    player.setMuted(false);
    EXPECT_NEAR(backend.gains[1], 0.7f, 1e-6f);
    player.setVolume(0.4f);
    EXPECT_NEAR(backend.gains[1], 0.4f, 1e-6f);
}

TEST_F(MusicPlayerTest, BackgroundRampsDownAndBackInProportion) {
    player.setVolume(1.0f);
    player.play("a.ogg", "a", 0.0f, 0);
    player.setBackground(true);
    player.setBackground(true);  // no restart
    // Ducking runs from 1.0 to 0 over 500 ms here, so 100 ms in the gain is 0.8.
    EXPECT_NEAR(currentGainAt(100), 0.8f, 1e-6f);
    clock.set(200);
    player.setBackground(false);  // at 0.4 of the way: back over 200 ms
    // Reversed at 0.6, the ramp climbs from there: 0.8 at 300 and the full 1.0 at 400.
    EXPECT_NEAR(currentGainAt(200), 0.6f, 1e-6f);
    EXPECT_NEAR(currentGainAt(300), 0.8f, 1e-6f);
    EXPECT_EQ(currentGainAt(400), 1.0f);
    player.setBackground(true);
    // Ducked again from 400, the 500 ms ramp reaches silence at 900.
    EXPECT_EQ(currentGainAt(900), 0.0f);
}

TEST_F(MusicPlayerTest, ReplayingKeepsTheFileAndFadingNameComesBack) {
    player.play("a.ogg", "a", 0.0f, 1000);
    clock.set(1000);
    EXPECT_EQ(player.play("a-other.ogg", "a", 5.0f, 1000), MusicStatus::Started);
    EXPECT_EQ(backend.streamPaths.size(), 1u);  // no new stream, loudness unchanged
    // The replay keeps the first call's 0 dB, not the 5 dB passed now.
    EXPECT_EQ(player.currentTrack()->gainDb, 0.0f);

    player.play("b.ogg", "b", 0.0f, 1000);  // a fades out, b fades in
    ASSERT_TRUE(player.fadingTrack());
    EXPECT_EQ(player.fadingTrack()->name, "a");
    clock.set(1500);
    EXPECT_EQ(player.play("a.ogg", "a", 0.0f, 1000), MusicStatus::Started);
    // Bringing a back from fading reuses its stream, so only b's stream was added.
    EXPECT_EQ(backend.streamPaths.size(), 2u);
    EXPECT_EQ(player.currentTrack()->name, "a");
    EXPECT_EQ(player.fadingTrack()->name, "b");
    // Each was half-way, so each needs half the time to turn round.
    EXPECT_EQ(player.currentTrack()->fade.durationMs, 500);
    EXPECT_EQ(player.fadingTrack()->fade.durationMs, 500);
    clock.set(2000);
    player.update(2000);
    EXPECT_FALSE(player.fadingTrack());
    // Only b's stream, id 2, is stopped when its fade ends; a stays on voice 1 at full volume.
    EXPECT_EQ(backend.stopped, (std::vector<int>{2}));
    EXPECT_NEAR(backend.gains[1], 0.7f, 1e-6f);
}

TEST_F(MusicPlayerTest, NeverMoreThanTwoStreams) {
    player.play("a.ogg", "a", 0.0f, 1000);
    clock.set(100);
    player.play("b.ogg", "b", 0.0f, 1000);
    clock.set(200);
    player.play("c.ogg", "c", 0.0f, 1000);
    // A third start stops the track that was already fading, a, so at most two streams play.
    EXPECT_EQ(backend.stopped, (std::vector<int>{1}));
    EXPECT_EQ(backend.playing, (std::set<int>{2, 3}));
    EXPECT_EQ(player.fadingTrack()->name, "b");
    EXPECT_EQ(player.currentTrack()->name, "c");
}

TEST_F(MusicPlayerTest, FailuresAreLoggedOnceAndKeepWhatPlays) {
    backend.streamStatus["broken.ogg"] = StreamStatus::CannotOpen;
    backend.streamStatus["stuck.ogg"] = StreamStatus::CannotStart;
    player.play("a.ogg", "a", 0.0f, 0);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        // Repeated failures on the same file are reported only once.
        EXPECT_EQ(player.play("broken.ogg", "x", 0.0f, 0), MusicStatus::CannotOpen);
        EXPECT_EQ(player.play("stuck.ogg", "y", 0.0f, 0), MusicStatus::CannotStart);
    }
    // The successful start of b lets the next start failure be reported again, while the open
    // failure of broken.ogg stays unreported.
    player.play("b.ogg", "b", 0.0f, 0);  // a start clears the start-failure report
    player.play("stuck.ogg", "y", 0.0f, 0);
    player.play("broken.ogg", "x", 0.0f, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] audio: cannot open music broken.ogg\n"
              "[warn] audio: cannot start music stuck.ogg\n"
              "[warn] audio: cannot start music stuck.ogg\n");
    EXPECT_EQ(player.currentTrack()->name, "b");
}

TEST_F(MusicPlayerTest, FailedStartKeepsTheCurrentTrack) {
    backend.streamStatus["broken.ogg"] = StreamStatus::CannotOpen;
    player.play("a.ogg", "a", 0.0f, 0);
    ::testing::internal::CaptureStderr();
    // The failed start neither replaces a nor starts a fade on it.
    player.play("broken.ogg", "x", 0.0f, 1000);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.currentTrack()->name, "a");
    EXPECT_FALSE(player.fadingTrack());
    EXPECT_NEAR(currentGainAt(500), 0.7f, 1e-6f);
}

TEST_F(MusicPlayerTest, FadeOutAndTracksThatEndByThemselves) {
    player.play("a.ogg", "a", 0.0f, 0);
    player.setLooping(true);
    EXPECT_TRUE(backend.looping[1]);
    player.fadeOut(1000);
    // fadeOut moves the current track into the fading slot.
    EXPECT_FALSE(player.currentTrack());
    player.fadeOut(1000);  // nothing current: nothing happens
    clock.set(500);
    player.update(500);
    // Halfway through the 1000 ms fade-out, the 0.7 gain is at 0.35.
    EXPECT_NEAR(backend.gains[1], 0.35f, 1e-6f);
    player.update(1000);
    EXPECT_FALSE(player.fadingTrack());

    player.play("b.ogg", "b", 0.0f, 0);
    backend.finish(2);
    // A stream the backend reports as ended is dropped from the current slot on update.
    player.update(600);
    EXPECT_FALSE(player.currentTrack());
    player.setLooping(true);  // no track: nothing to loop
    EXPECT_FALSE(backend.looping.contains(2));
}

}  // namespace
}  // namespace talmire::audio
