#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "assets/BundleIndex.h"
#include "assets/MusicCacheConfig.h"
#include "assets/MusicEntry.h"
#include "core/Clock.h"

namespace talmire::net {
class HttpClient;
}

namespace talmire::assets {

// Keeps the zone music track files for the music director, which asks at any moment, without
// waiting, whether a track is ready. One worker makes the wanted tracks ready in the order
// they will play: from the cache folder, the shipped copy or a download, each checked against
// the client manifest's size and SHA-256. Failures are retried with a short back-off and end
// in a skip for the cache's life, logged once.
//
// Threads: every public operation locks the cache's mutex briefly and never waits for the
// network; the worker releases the mutex for every fetch and file check. The destructor
// abandons a request in flight, so it returns promptly.
class MusicCache {
public:
    // Failed lasts for the rest of the cache's life.
    enum class TrackState : int { Pending = 0, Ready = 1, Failed = 2 };

    struct TrackEntry {
        TrackState state = TrackState::Pending;
        bool failedOnce = false;      // the next lasting failure fails the track
        int transientFailures = 0;    // in a row (`isTransientStatus`)
        std::int64_t retryAt = 0;     // clock time before which the track is left alone
        std::string firstError;
        std::filesystem::path file;   // the local file of a ready track
        bool shipped = false;         // `file` is the shipped copy, which is never deleted
    };

    explicit MusicCache(MusicCacheConfig config);
    ~MusicCache();
    MusicCache(const MusicCache&) = delete;
    MusicCache& operator=(const MusicCache&) = delete;

    // The local file of a ready track.
    std::optional<std::filesystem::path> trackPath(const std::string& name);
    // The tracks by manifest path ("audio/music/..."), in the order they will play; that is
    // the order of work. Nothing is fetched, not even the manifest, while the list is empty.
    void setWanted(std::vector<std::string> names);
    // A ready track whose file the player could not open: fetched again (never from the
    // shipped copy), or failed when it went wrong before.
    void markBroken(const std::string& name);
    // True for a track that will not be provided; for every track once zone music is off.
    bool isFailed(const std::string& name);
    // A paused cache does no work. It starts paused.
    void setPaused(bool paused);

    // Does, on the calling thread, all work that is due by the cache's clock until none is;
    // returns how many manifest fetches and track attempts ran. For caches built with
    // startWorker false, so a test with its own clock can step the back-off.
    int runDueWork();

private:
    enum class ManifestState : int { None = 0, Loaded = 1, Failed = 2 };
    enum class ActionKind : int { Wait = 0, FetchManifest = 1, WorkOnTrack = 2 };

    struct Action {
        ActionKind kind = ActionKind::Wait;  // WorkOnTrack works on `name`
        std::string name;
        std::optional<std::int64_t> wakeAt;  // for a wait: when a retry falls due
    };

    // How one attempt at a track went. A transient failure is retried after a pause, a lasting one
    // (any other) once at once; Failed is final.
    enum class TrackOutcome : int { Ready = 0, Transient = 1, Lasting = 2, Failed = 3 };
    struct TrackAttempt {
        TrackOutcome outcome = TrackOutcome::Lasting;
        std::string reason;
        bool notFound = false;
        std::filesystem::path localFile;  // where the track lives in the cache folder
    };

    void run();
    Action nextActionLocked();
    void fetchManifest();
    void ensureTrack(const std::string& name);
    // The shipped copy made the track ready.
    bool useShippedCopy(const std::string& name);
    // The cached file checked, else downloaded; none when the download was abandoned. Runs unlocked.
    std::optional<TrackAttempt> attemptTrack(const std::string& name, const MusicEntry& entry,
                                             const std::string& pattern);
    // False when the download was abandoned.
    bool downloadTrack(const std::string& name, const MusicEntry& entry, const std::string& pattern,
                       TrackAttempt& attempt);
    void recordAttemptLocked(const std::string& name, TrackAttempt attempt);
    std::optional<std::filesystem::path> shippedCopy(const std::string& name);
    void markFailedLocked(const std::string& name, TrackEntry& track, const std::string& reason);

    MusicCacheConfig config;
    std::unique_ptr<core::RealClock> ownClock;
    const core::Clock* clock;
    std::shared_ptr<net::HttpClient> http;
    BundleIndex bundle;

    std::mutex mutex;
    std::condition_variable wake;
    ManifestState manifestState = ManifestState::None;
    bool refreshWanted = false;
    int manifestFailures = 0;
    std::int64_t manifestRetryAt = 0;
    std::string etag;     // of the manifest this cache fetched itself
    std::string fileUrl;  // the manifest's download address pattern
    std::map<std::string, MusicEntry> entries;
    std::unordered_map<std::string, TrackEntry> tracks;
    std::vector<std::string> wanted;
    bool paused = true;
    bool stop = false;

    // Handed to every request; set by the destructor to end one in flight.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
};

}  // namespace talmire::assets
