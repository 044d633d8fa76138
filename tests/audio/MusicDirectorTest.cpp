/*
 * Tests MusicDirector driving a MusicPlayer over a RecordingBackend, with a fake track source and
 * a fake clock. Every step of time goes through at(), which sets the clock and then updates the
 * player before the director. The tests cover the looping login theme, the choice and spacing of
 * zone tracks, cross-fades when the playlist changes, and how tracks that are missing, broken or
 * not yet ready and audio output that is absent are handled. The director's random generator has a
 * fixed seed, so shuffled orders and gaps repeat from run to run.
 */
#include "audio/MusicDirector.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace talmire::audio {
namespace {

using testing::FakeClock;
using testing::RecordingBackend;

// Tracks are ready when listed in `ready`; their local path is "/cache/" + file.
class FakeTrackSource final : public TrackSource {
public:
    // The path is the relative folder "cache" joined with the file, so stream paths read
    // "cache/audio/music/a.ogg".
    std::optional<std::filesystem::path> trackPath(const std::string& file) override {
        if (!ready.contains(file)) return std::nullopt;
        return std::filesystem::path("cache") / file;
    }
    // Keeps only the latest list, so tests can check the order the director asks for.
    void setWanted(const std::vector<std::string>& files) override { wanted = files; }
    // Every report is kept, duplicates included.
    void markBroken(const std::string& file) override { broken.push_back(file); }
    bool isFailed(const std::string& file) override { return failed.contains(file); }

    std::set<std::string> ready;
    std::set<std::string> failed;
    std::vector<std::string> wanted;
    std::vector<std::string> broken;
};

ZonePlaylist playlistOf(const std::string& id, std::vector<std::string> trackIds, bool shuffle) {
    // The fixed numbers give no gap between tracks, a 1000 ms fade-in and a 2000 ms fade-out, as
    // the tests below rely on.
    ZonePlaylist playlist{id, shuffle, 0, 0, 1000, 2000, {}};
    for (const auto& track : trackIds) playlist.tracks.push_back({track, "audio/music/" + track + ".ogg", 0.0f});
    return playlist;
}

class MusicDirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every track id the tests use is ready from the start; tests that need otherwise change
        // ready or failed.
        for (const char* id : {"a", "b", "c", "x", "y"}) source.ready.insert(std::string("audio/music/") + id + ".ogg");
        director.setTrackSource(&source);
    }
    // Setting the clock first lets the player and the director read the same time in one step.
    void at(std::int64_t t) {
        clock.set(t);
        player.update(t);
        director.update(t);
    }
    std::string playing() const {
        const auto& current = player.currentTrack();
        return current ? current->name : "";
    }
    // Ends the current track as if its file had played out.
    void endCurrent() { backend.finish(player.currentTrack()->voiceId); }

    FakeClock clock{0};
    RecordingBackend backend;
    MusicPlayer player{&backend, clock};
    // A fixed seed makes the shuffle order and the drawn gaps the same on every run.
    MusicDirector director{player, std::mt19937(7), clock};
    FakeTrackSource source;
};

TEST_F(MusicDirectorTest, LoginThemeLoopsWhileWantedAndEndsAfterLeaving) {
    director.playLoginTheme("assets_ui/audio/login_theme.ogg");
    // The theme plays under the name "@login_theme" whatever its path, fades in over 1500 ms and
    // asks the backend to loop its first play id.
    EXPECT_EQ(playing(), "@login_theme");
    EXPECT_EQ(director.currentState(), MusicDirector::State::LoginTheme);
    EXPECT_EQ(player.currentTrack()->fade.durationMs, 1500);
    EXPECT_TRUE(backend.looping[1]);

    endCurrent();  // a pass ended anyway: it starts again at once, at full level
    at(100);
    EXPECT_EQ(playing(), "@login_theme");
    // A fresh stream, play id 2, replaces the one that ended.
    EXPECT_EQ(player.currentTrack()->voiceId, 2);
    EXPECT_EQ(player.currentTrack()->fade.durationMs, 0);

    director.leaveLoginTheme();
    // Leaving turns looping off, so the theme stops at its next end instead of being cut.
    EXPECT_FALSE(backend.looping[2]);
    endCurrent();
    at(200);
    at(300);
    // With no playlist set, the director is idle and nothing plays once the theme has ended.
    EXPECT_EQ(playing(), "");
    EXPECT_EQ(director.currentState(), MusicDirector::State::Idle);
}

TEST_F(MusicDirectorTest, LoginThemeThatCannotPlayIsGivenUp) {
    director.setZonePlaylist(playlistOf("p", {"a"}, false));
    at(0);
    at(1000);  // faded in
    ASSERT_EQ(playing(), "a");
    // The theme's path is given to the backend as it is, without the cache folder, so this status
    // makes it fail to open.
    backend.streamStatus["missing.ogg"] = StreamStatus::CannotOpen;
    ::testing::internal::CaptureStderr();
    director.playLoginTheme("missing.ogg");
    ::testing::internal::GetCapturedStderr();
    // The failed theme leaves the director idle, while zone track "a" fades out over the theme's
    // 1500 ms.
    EXPECT_EQ(director.currentState(), MusicDirector::State::Idle);
    ASSERT_TRUE(player.fadingTrack());
    EXPECT_EQ(player.fadingTrack()->fade.durationMs, 1500);
    at(5000);
    EXPECT_EQ(playing(), "");  // not retried
}

TEST_F(MusicDirectorTest, ShuffleNeverRepeatsTheTrackThatJustEnded) {
    director.setZonePlaylist(playlistOf("p", {"a", "b", "c"}, true));
    at(0);
    std::set<std::string> heard;
    std::string last = playing();
    // Sixty ends in a row: each new pick differs from the track that just ended, and all three
    // tracks come up.
    for (int i = 1; i <= 60; ++i) {
        endCurrent();
        at(i * 10);
        ASSERT_NE(playing(), "");
        EXPECT_NE(playing(), last);
        last = playing();
        heard.insert(last);
    }
    EXPECT_EQ(heard.size(), 3u);

    // When only the track that ended can still be served, it plays again.
    source.ready = {"audio/music/" + last + ".ogg"};
    for (const char* id : {"a", "b", "c"})
        if (id != last) source.failed.insert(std::string("audio/music/") + id + ".ogg");
    endCurrent();
    at(1000);
    EXPECT_EQ(playing(), last);
}

TEST_F(MusicDirectorTest, GapBetweenTracksIsDrawnFromItsBounds) {
    auto fixed = playlistOf("p", {"a", "b"}, false);
    fixed.gapMinMs = 5000;
    fixed.gapMaxMs = 2000;  // max below min: always the minimum
    director.setZonePlaylist(fixed);
    at(0);
    EXPECT_EQ(playing(), "a");
    for (int pass = 0; pass < 3; ++pass) {
        // Ends are 10 s apart, so each 5000 ms gap is over before the next end.
        const std::int64_t end = 10000 * (pass + 1);
        endCurrent();
        at(end);
        // One millisecond before the gap is over nothing plays; at 5000 ms the next track in list
        // order starts, so b and a take turns.
        at(end + 4999);
        EXPECT_EQ(playing(), "");
        at(end + 5000);
        EXPECT_EQ(playing(), pass % 2 == 0 ? "b" : "a");
    }

    auto spread = playlistOf("q", {"a", "b"}, false);
    spread.gapMinMs = 1000;
    spread.gapMaxMs = 3000;
    director.setZonePlaylist(spread);
    std::set<std::int64_t> gaps;
    std::int64_t t = 100000;
    for (int i = 0; i < 20; ++i) {
        at(t);
        ASSERT_NE(playing(), "");
        endCurrent();
        // The gap is measured from the first step after the voice ended.
        at(++t);
        const std::int64_t endedAt = t;
        while (playing().empty() && t < endedAt + 4000) at(++t);
        gaps.insert(t - endedAt);
        ASSERT_GE(t - endedAt, 1000);
        ASSERT_LE(t - endedAt, 3000);
    }
    // More than five distinct gaps among 20 draws shows the gap is drawn, not fixed.
    EXPECT_GT(gaps.size(), 5u);
}

TEST_F(MusicDirectorTest, ZoneChangeKeepsASharedTrackAndContinuesAfterIt) {
    director.setZonePlaylist(playlistOf("p", {"x", "b"}, false));
    at(0);
    endCurrent();
    at(10);
    ASSERT_EQ(playing(), "b");

    director.setZonePlaylist(playlistOf("q", {"a", "b", "c"}, false));
    // The new playlist's wanted order starts after the shared track b and wraps round, ending with
    // b itself.
    EXPECT_EQ(source.wanted, (std::vector<std::string>{"audio/music/c.ogg", "audio/music/a.ogg", "audio/music/b.ogg"}));
    at(20);
    EXPECT_EQ(playing(), "b");
    // Only x and b were ever started, so b kept playing across the change.
    EXPECT_EQ(backend.streamPaths.size(), 2u);  // no restart
    endCurrent();
    at(30);
    // The next track is the one after b in the new playlist's order.
    EXPECT_EQ(playing(), "c");
}

TEST_F(MusicDirectorTest, AnotherPlaylistCrossFadesAndSwitchingBackTakesTheOldTrack) {
    director.setZonePlaylist(playlistOf("p", {"a"}, false));
    at(0);
    ASSERT_EQ(playing(), "a");

    auto other = playlistOf("q", {"x", "y"}, false);
    // The new playlist's fadeInMs sets both the fade-in of x and the fade-out of a.
    other.fadeInMs = 3000;
    director.setZonePlaylist(other);
    at(1000);
    EXPECT_EQ(playing(), "x");
    EXPECT_EQ(player.currentTrack()->fade.durationMs, 3000);
    EXPECT_EQ(player.fadingTrack()->name, "a");
    EXPECT_EQ(player.fadingTrack()->fade.durationMs, 3000);

    director.setZonePlaylist(playlistOf("p", {"a"}, false));
    at(2000);
    EXPECT_EQ(playing(), "a");
    EXPECT_EQ(backend.streamPaths.size(), 2u);  // the fading stream came back
    // x becomes the fading track in its turn.
    EXPECT_EQ(player.fadingTrack()->name, "x");
}

TEST_F(MusicDirectorTest, NoMusicFadesOutOverThePlaylistsTime) {
    director.playLoginTheme("theme.ogg");
    at(1500);  // faded in: a full fade-out takes the whole time
    director.setZonePlaylist(std::nullopt);  // no playlist before: 1500 ms
    EXPECT_EQ(player.fadingTrack()->fade.durationMs, 1500);

    director.setZonePlaylist(playlistOf("p", {"a"}, false));  // fadeOutMs 2000
    // Steps until "a" has fully faded in.
    at(3000);
    at(4000);
    director.setZonePlaylist(std::nullopt);
    EXPECT_EQ(player.fadingTrack()->name, "a");
    // The fade-out takes the playlist's fadeOutMs, 2000 ms.
    EXPECT_EQ(player.fadingTrack()->fade.durationMs, 2000);
    at(4100);
    // The director is idle soon after the fade starts, and by 9000 ms the fade has ended and
    // nothing plays.
    EXPECT_EQ(director.currentState(), MusicDirector::State::Idle);
    at(9000);
    EXPECT_EQ(playing(), "");
}

TEST_F(MusicDirectorTest, BrokenFilesAreReportedAndStartFailuresWait) {
    // Zone tracks reach the backend with the cache folder in their path, so this makes "a" unable
    // to open.
    backend.streamStatus["cache/audio/music/a.ogg"] = StreamStatus::CannotOpen;
    ::testing::internal::CaptureStderr();
    director.setZonePlaylist(playlistOf("p", {"a", "b"}, false));
    at(0);
    // The track that could not open is reported to the source as broken, and b starts in the same
    // update.
    EXPECT_EQ(source.broken, (std::vector<std::string>{"audio/music/a.ogg"}));
    EXPECT_EQ(playing(), "b");  // the next candidate in the same frame

    // x cannot start, so b keeps playing and x is tried again 1000 ms after the failed start at
    // 100.
    backend.streamStatus["cache/audio/music/x.ogg"] = StreamStatus::CannotStart;
    director.setZonePlaylist(playlistOf("q", {"x"}, false));
    at(100);
    EXPECT_EQ(playing(), "b");
    backend.streamStatus.clear();
    // Even with the status cleared, the retry waits until 1100.
    at(1099);
    EXPECT_EQ(playing(), "b");
    at(1100);
    EXPECT_EQ(playing(), "x");
    ::testing::internal::GetCapturedStderr();
}

TEST_F(MusicDirectorTest, WaitsForTheSourceAndForOutput) {
    // With no track ready nothing starts; each update checks again, so a plays once its file
    // becomes ready.
    source.ready.clear();
    director.setZonePlaylist(playlistOf("p", {"a"}, false));
    at(0);
    at(50);
    EXPECT_EQ(playing(), "");
    source.ready.insert("audio/music/a.ogg");
    at(60);
    EXPECT_EQ(playing(), "a");

    RecordingBackend silent;
    silent.isAvailable = false;
    MusicPlayer quietPlayer(&silent, clock);
    MusicDirector idle(quietPlayer, std::mt19937(1), clock);
    idle.setTrackSource(&source);
    idle.playLoginTheme("theme.ogg");
    idle.setZonePlaylist(playlistOf("p", {"a"}, false));
    idle.update(0);
    // With no output available, neither the login theme nor the zone playlist starts any stream.
    EXPECT_TRUE(silent.streamPaths.empty());

    // Output that comes later plays the login theme still wanted, not a zone's music.
    RecordingBackend late;
    late.isAvailable = false;
    MusicPlayer latePlayer(&late, clock);
    MusicDirector opening(latePlayer, std::mt19937(1), clock);
    opening.playLoginTheme("theme.ogg");
    opening.update(0);
    late.isAvailable = true;
    opening.update(10);
    EXPECT_EQ(opening.currentState(), MusicDirector::State::LoginTheme);
    ASSERT_EQ(late.streamPaths.size(), 1u);
    EXPECT_EQ(late.streamPaths.begin()->second, "theme.ogg");
    silent.isAvailable = true;
    idle.update(10);
    // Here the playlist was set after the login theme: once output comes the zone track plays and
    // the theme is never streamed.
    EXPECT_EQ(idle.currentState(), MusicDirector::State::ZoneTrack);
    for (const auto& [id, path] : silent.streamPaths) EXPECT_NE(path, "theme.ogg");
}

}  // namespace
}  // namespace talmire::audio
