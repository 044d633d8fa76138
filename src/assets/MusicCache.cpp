/*
 * Runs the music cache's work loop: nextActionLocked scans the wanted list under the mutex and
 * picks one step (fetch the client manifest, work on one track, or wait), and run or runDueWork
 * carries that step out with the mutex released. A track step goes from ensureTrack to the shipped
 * copy, then attemptTrack and downloadTrack, and ends in recordAttemptLocked, which turns the
 * outcome into Ready, a timed retry, an immediate retry or Failed. Public calls only change shared
 * state under the mutex and notify the condition variable so a waiting worker rescans. The cancel
 * flag makes an interrupted request return without recording anything.
 */
#include "assets/MusicCache.h"

#include <chrono>
#include <system_error>

#include "assets/CacheFiles.h"
#include "assets/ClientManifest.h"
#include "assets/HttpFailure.h"
#include "assets/SessionManifest.h"
#include "assets/Sha256.h"
#include "assets/TextReplace.h"
#include "assets/UrlEncoding.h"
#include "core/Log.h"
#include "net/BeastHttpClient.h"

namespace talmire::assets {

namespace {

constexpr std::string_view kMusicPrefix = "audio/music/";
// Shared by tracks and the manifest: the third failure in a row of a track download fails the
// track, and of a manifest fetch ends the fetching.
constexpr int kMaxFailures = 3;

// 1000 ms after the first failure, 2000 ms after the second.
std::int64_t backOff(int failures) { return std::int64_t{1000} << (failures - 1); }

// Size and SHA-256 of a file on disk, checked without holding the whole file in memory.
bool fileMatches(const std::filesystem::path& file, const MusicEntry& entry) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is compared first, so a file of the wrong size is rejected without hashing; a
    // missing file reports an error and counts as no match.
    if (error || static_cast<std::int64_t>(size) != entry.size) return false;
    const auto sha = sha256OfFile(file);
    return sha && *sha == entry.sha256;
}

}  // namespace

// Members are initialised in declaration order, so config has already been moved in when ownClock,
// clock and http read it; ownClock is made only when no clock was supplied.
MusicCache::MusicCache(MusicCacheConfig configIn)
    : config(std::move(configIn)),
      ownClock(config.clock == nullptr ? std::make_unique<core::RealClock>() : nullptr),
      clock(config.clock != nullptr ? config.clock : ownClock.get()),
      http(config.httpClient ? config.httpClient : std::shared_ptr<net::HttpClient>(net::makeHttpClient(net::systemCaFile()))),
      bundle(config.shippedDir) {
    // The worker starts last, after every member it reads is built; with startWorker false nothing
    // runs until runDueWork is called.
    if (config.startWorker) worker = std::thread([this] { run(); });
}

MusicCache::~MusicCache() {
    // Cancelling first ends a request in flight, so join does not wait for the network; stop is
    // set under the mutex so the worker cannot miss it between its check and its wait.
    cancel->store(true);
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

std::optional<std::filesystem::path> MusicCache::trackPath(const std::string& name) {
    std::lock_guard lock(mutex);
    const auto it = tracks.find(name);
    // Pending and Failed tracks both give none; isFailed tells them apart.
    if (it == tracks.end() || it->second.state != TrackState::Ready) return std::nullopt;
    return it->second.file;
}

void MusicCache::setWanted(std::vector<std::string> names) {
    {
        std::lock_guard lock(mutex);
        // Replacing the list also changes the order of work, since nextActionLocked takes the
        // first due name in this order.
        wanted = std::move(names);
    }
    wake.notify_all();
}

void MusicCache::markBroken(const std::string& name) {
    {
        std::lock_guard lock(mutex);
        const auto it = tracks.find(name);
        // Only a ready track can be broken; in any other state the call does nothing.
        if (it == tracks.end() || it->second.state != TrackState::Ready) return;
        TrackEntry& track = it->second;
        // A downloaded file is deleted so the next attempt cannot find it in the cache folder and
        // accept it as matching again; the shipped copy is left in place.
        if (!track.shipped) {
            std::error_code ignored;
            std::filesystem::remove(track.file, ignored);
        }
        track.file.clear();
        track.shipped = false;
        const std::string reason = "the file would not open";
        if (track.failedOnce) {
            markFailedLocked(name, track, "failed twice (" + track.firstError + "; " + reason + ")");
        } else {
            track.failedOnce = true;
            track.firstError = reason;
            // Back to Pending with its old retryAt, which has already passed, so the track is due
            // at the next scan; failedOnce also makes ensureTrack skip the shipped copy.
            track.state = TrackState::Pending;
        }
    }
    wake.notify_all();
}

bool MusicCache::isFailed(const std::string& name) {
    std::lock_guard lock(mutex);
    // Once the manifest has failed zone music is off, so every name counts as failed, even one
    // never asked for.
    if (manifestState == ManifestState::Failed) return true;
    const auto it = tracks.find(name);
    return it != tracks.end() && it->second.state == TrackState::Failed;
}

void MusicCache::setPaused(bool value) {
    bool changed = false;
    {
        std::lock_guard lock(mutex);
        // Notifying only on a change avoids waking the worker for a repeated call; an unpause
        // wakes it to rescan.
        changed = paused != value;
        paused = value;
    }
    if (changed) wake.notify_all();
}

int MusicCache::runDueWork() {
    int done = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        const Action action = nextActionLocked();
        // Returns at the first wait, even one whose wakeAt lies in the future; a test advances its
        // clock and calls again to reach a retry.
        if (action.kind == ActionKind::Wait) return done;
        // The step runs without the mutex, so public calls are not held up by the network or file
        // checks.
        lock.unlock();
        if (action.kind == ActionKind::FetchManifest)
            fetchManifest();
        else
            ensureTrack(action.name);
        lock.lock();
        ++done;
    }
}

void MusicCache::run() {
    std::unique_lock lock(mutex);
    while (!stop) {
        const Action action = nextActionLocked();
        if (action.kind == ActionKind::FetchManifest) {
            lock.unlock();
            fetchManifest();
            lock.lock();
        } else if (action.kind == ActionKind::WorkOnTrack) {
            lock.unlock();
            ensureTrack(action.name);
            lock.lock();
        } else if (!action.wakeAt) {
            wake.wait(lock);
        } else {
            const std::int64_t now = clock->now();
            // A wakeAt already passed skips the wait and the loop rescans at once; an early
            // wake-up also just rescans.
            if (*action.wakeAt > now) wake.wait_for(lock, std::chrono::milliseconds(*action.wakeAt - now));
        }
    }
}

MusicCache::Action MusicCache::nextActionLocked() {
    // Paused, stopping or with music off, the result is a Wait with no wakeAt, so the worker
    // sleeps until notified.
    if (stop || paused || manifestState == ManifestState::Failed) return {};
    const std::int64_t now = clock->now();
    std::optional<std::int64_t> earliestRetry;
    const std::string* due = nullptr;
    // Names are scanned in play order and the first due one wins: a name with no entry yet, or a
    // Pending one whose retryAt has passed. Ready and Failed tracks are skipped; the earliest
    // future retry among the rest becomes the wake time. Example: at now 5000 with retries at 6000
    // and 7000 nothing is due and the wait ends at 6000.
    for (const std::string& name : wanted) {
        const auto it = tracks.find(name);
        if (it == tracks.end()) {
            due = &name;
            break;
        }
        const TrackEntry& track = it->second;
        if (track.state != TrackState::Pending) continue;
        if (track.retryAt <= now) {
            due = &name;
            break;
        }
        if (!earliestRetry || track.retryAt < *earliestRetry) earliestRetry = track.retryAt;
    }
    if (due == nullptr) return {ActionKind::Wait, {}, earliestRetry};
    // A track is worked on only with a loaded manifest not marked for revalidation; otherwise the
    // manifest is fetched first, unless its back-off is still running. This is reached only when
    // some track is due, so an empty wanted list fetches nothing.
    if (manifestState != ManifestState::None && !refreshWanted) return {ActionKind::WorkOnTrack, *due, std::nullopt};
    if (now >= manifestRetryAt) return {ActionKind::FetchManifest, {}, std::nullopt};
    return {ActionKind::Wait, {}, manifestRetryAt};
}

void MusicCache::fetchManifest() {
    // The session's manifest is adopted without a request, but only for the first load: a refresh,
    // with the state already Loaded, goes to the network. It sets no ETag, so that refresh sends
    // no If-None-Match.
    if (config.sessionManifest) {
        if (const auto manifest = config.sessionManifest->manifest()) {
            if (auto music = musicEntries(*manifest)) {
                std::lock_guard lock(mutex);
                if (manifestState == ManifestState::None) {
                    entries = std::move(*music);
                    fileUrl = manifest->fileUrl;
                    manifestState = ManifestState::Loaded;
                    refreshWanted = false;
                    return;
                }
            }
        }
    }

    net::HttpRequest request;
    request.method = "GET";
    request.url = config.baseUrl + "/client-manifest.json";
    request.cancel = cancel;
    request.maxBodyBytes = net::kManifestBodyLimit;
    {
        std::lock_guard lock(mutex);
        // The conditional header is sent only for a loaded manifest with a stored ETag, so a 304
        // can answer only a refresh.
        if (manifestState == ManifestState::Loaded && !etag.empty()) request.headers.emplace_back("If-None-Match", etag);
    }
    const net::HttpResponse response = http->request(request);
    // On cancel nothing is recorded and the state stays as it was before the fetch.
    if (cancel->load()) return;

    struct Fetched {
        std::map<std::string, MusicEntry> entries;
        std::string fileUrl;
        std::string etag;
    };
    std::optional<Fetched> fetched;
    // The error text is kept for the log line on the third failure; a 200 whose body does not
    // parse, or whose address pattern musicEntries rejects, counts as malformed.
    std::string error = describeHttpFailure(response);
    if (response.status == 200) {
        error = "the manifest is malformed";
        if (auto manifest = parseClientManifest(response.body))
            if (auto music = musicEntries(*manifest))
                fetched = Fetched{std::move(*music), std::move(manifest->fileUrl), response.header("ETag")};
    }

    std::lock_guard lock(mutex);
    // A 404 turns zone music off for the session at once, without retries, even when a manifest
    // was already loaded.
    if (response.status == 404) {
        manifestState = ManifestState::Failed;
        core::log(core::kWarn, "music: the server has no client manifest (HTTP 404); zone music is off this session");
        return;
    }
    if (fetched) {
        entries = std::move(fetched->entries);
        fileUrl = std::move(fetched->fileUrl);
        etag = std::move(fetched->etag);
        manifestState = ManifestState::Loaded;
        refreshWanted = false;
        manifestFailures = 0;
        return;
    }
    // A 304 confirms the loaded manifest and clears the refresh request, so the waiting track is
    // attempted again against unchanged entries.
    if (response.status == 304 && manifestState == ManifestState::Loaded) {
        refreshWanted = false;
        manifestFailures = 0;
        return;
    }
    // Example: failures one and two set retries 1000 ms and 2000 ms ahead; the third resets the
    // count to zero and either turns music off, when nothing was ever loaded, or drops the refresh
    // and keeps the old manifest.
    ++manifestFailures;
    if (manifestFailures < kMaxFailures) {
        manifestRetryAt = clock->now() + backOff(manifestFailures);
        return;
    }
    manifestFailures = 0;
    if (manifestState == ManifestState::None) {
        manifestState = ManifestState::Failed;
        core::log(core::kWarn, "music: cannot fetch the client manifest (" + error + "); zone music is off this session");
    } else {
        refreshWanted = false;
        core::log(core::kWarn, "music: cannot refresh the client manifest (" + error + "); keeping the one loaded");
    }
}

void MusicCache::ensureTrack(const std::string& name) {
    MusicEntry entry;
    std::string pattern;
    bool failedOnce = false;
    {
        std::lock_guard lock(mutex);
        // operator[] creates a Pending entry for a name seen for the first time, so later scans no
        // longer treat it as new.
        TrackEntry& track = tracks[name];
        const auto it = entries.find(name);
        // A name missing from the manifest fails at once, with no retry.
        if (it == entries.end()) {
            markFailedLocked(name, track, "is not a music file in the client manifest");
            return;
        }
        // Copies are taken under the lock because a manifest fetch may replace entries and fileUrl
        // while the track is worked on unlocked.
        entry = it->second;
        pattern = fileUrl;
        failedOnce = track.failedOnce;
    }

    // After a first lasting failure or a broken file the shipped copy is skipped, so the retry
    // must come from the cache folder or a download.
    if (!failedOnce && useShippedCopy(name)) return;
    std::optional<TrackAttempt> attempt = attemptTrack(name, entry, pattern);
    // A cancelled request leaves the track entry untouched.
    if (!attempt) return;
    std::lock_guard lock(mutex);
    recordAttemptLocked(name, std::move(*attempt));
}

bool MusicCache::useShippedCopy(const std::string& name) {
    // The shipped copy is checked without the lock because it hashes a whole file; only the result
    // is stored under the lock.
    auto shipped = shippedCopy(name);
    if (!shipped) return false;
    std::lock_guard lock(mutex);
    TrackEntry& track = tracks[name];
    track.transientFailures = 0;
    track.state = TrackState::Ready;
    track.file = std::move(*shipped);
    track.shipped = true;
    return true;
}

std::optional<MusicCache::TrackAttempt> MusicCache::attemptTrack(const std::string& name, const MusicEntry& entry,
                                                                 const std::string& pattern) {
    TrackAttempt attempt;
    // A name outside the music prefix, or one that resolveUnderRoot rejects, is Failed at once,
    // with no retry.
    if (!std::string_view(name).starts_with(kMusicPrefix)) {
        attempt.outcome = TrackOutcome::Failed;
        attempt.reason = "is not under " + std::string(kMusicPrefix);
    } else if (auto resolved = resolveUnderRoot(config.cacheDir / "audio" / "music", std::string_view(name).substr(kMusicPrefix.size()));
               !resolved) {
        attempt.outcome = TrackOutcome::Failed;
        attempt.reason = resolved.error();
    } else {
        // The cache path drops the prefix: "audio/music/zone/a.ogg" lives at
        // cacheDir/audio/music/zone/a.ogg.
        attempt.localFile = std::move(*resolved);
        // A cached file that already matches size and hash is used without any request.
        if (fileMatches(attempt.localFile, entry)) {
            attempt.outcome = TrackOutcome::Ready;
        } else if (!downloadTrack(name, entry, pattern, attempt)) {
            return std::nullopt;
        }
    }
    return attempt;
}

bool MusicCache::downloadTrack(const std::string& name, const MusicEntry& entry, const std::string& pattern,
                               TrackAttempt& attempt) {
    std::string address = pattern;
    // The first "{sha256}" and "{path}" of the pattern are filled; the path takes the full
    // manifest name, prefix included, through encodeUrlPath. musicEntries ensures both
    // placeholders and a leading "/", so appending to baseUrl gives a complete address.
    replaceFirst(address, "{sha256}", entry.sha256);
    replaceFirst(address, "{path}", encodeUrlPath(name));
    net::HttpRequest request;
    request.method = "GET";
    request.url = config.baseUrl + address;
    request.cancel = cancel;
    request.maxBodyBytes = net::kMusicBodyLimit;
    const net::HttpResponse response = http->request(request);
    if (cancel->load()) return false;
    if (response.status == 200) {
        // A body that fails the size and hash check, or cannot be written, leaves the outcome
        // Lasting, so nothing unchecked reaches the cache folder.
        if (!entryMatches(entry, response.body)) {
            attempt.reason = "the download does not match the manifest's SHA-256 and size";
        } else if (writeCachedFile(attempt.localFile, response.body)) {
            attempt.outcome = TrackOutcome::Ready;
        } else {
            attempt.reason = "cannot write " + attempt.localFile.string();
        }
    } else {
        attempt.reason = describeHttpFailure(response);
        // Statuses that isTransientStatus accepts are retried after a back-off; every other status
        // stays Lasting, and a 404 is flagged so the manifest is revalidated.
        if (isTransientStatus(response.status)) attempt.outcome = TrackOutcome::Transient;
        attempt.notFound = response.status == 404;
    }
    return true;
}

void MusicCache::recordAttemptLocked(const std::string& name, TrackAttempt attempt) {
    TrackEntry& track = tracks[name];
    // Any other outcome ends the run of transient failures, so only failures in a row count toward
    // the limit.
    if (attempt.outcome != TrackOutcome::Transient) track.transientFailures = 0;
    switch (attempt.outcome) {
        case TrackOutcome::Ready:
            track.state = TrackState::Ready;
            track.file = std::move(attempt.localFile);
            track.shipped = false;
            break;
        case TrackOutcome::Failed:
            markFailedLocked(name, track, attempt.reason);
            break;
        case TrackOutcome::Transient:
            // Example: the first transient failure sets retryAt 1000 ms ahead, the second 2000 ms,
            // and the third fails the track.
            if (++track.transientFailures >= kMaxFailures)
                markFailedLocked(name, track, "cannot be downloaded (" + attempt.reason + ")");
            else
                track.retryAt = clock->now() + backOff(track.transientFailures);
            break;
        case TrackOutcome::Lasting:
            if (track.failedOnce) {
                markFailedLocked(name, track, "failed twice (" + track.firstError + "; " + attempt.reason + ")");
            } else {
                // Tried again at once; after a 404 the manifest may be stale, so it is
                // revalidated first.
                track.failedOnce = true;
                track.firstError = attempt.reason;
                // Trace: a 404 sets refreshWanted, the next scan fetches the manifest, a 304 or a
                // new manifest clears the flag, the track is due at once because retryAt is
                // unchanged, and a second lasting failure fails it.
                if (attempt.notFound) refreshWanted = true;
            }
            break;
    }
}

std::optional<std::filesystem::path> MusicCache::shippedCopy(const std::string& name) {
    // Without a shipped folder or a session manifest there is nothing to check a copy against, so
    // the track is downloaded.
    if (config.shippedDir.empty() || !config.sessionManifest) return std::nullopt;
    const auto manifest = config.sessionManifest->manifest();
    if (!manifest) return std::nullopt;
    // The expected hash and size come from the entry that shippedSha256 returns; a null entry
    // means no shipped copy.
    const ClientManifest::File* listed = bundle.shippedSha256(*manifest, name);
    if (listed == nullptr) return std::nullopt;
    const MusicEntry expected{listed->sha256, listed->size};

    // Unlike the cache folder, the shipped folder is addressed by the full manifest name, prefix
    // included.
    auto path = resolveUnderRoot(config.shippedDir, name);
    if (!path) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(*path, error);
    // A missing file or one of the wrong size falls back to a download silently; only a hash that
    // differs or cannot be computed is logged.
    if (error || static_cast<std::int64_t>(size) != expected.size) return std::nullopt;
    const auto sha = sha256OfFile(*path);
    if (sha && *sha == expected.sha256) return std::move(*path);
    core::log(core::kWarn, "music " + name + ": the bundled copy doesn't match the manifest's SHA-256; downloading it");
    return std::nullopt;
}

// The scan and markBroken both skip Failed tracks, so this line is logged once per track.
void MusicCache::markFailedLocked(const std::string& name, TrackEntry& track, const std::string& reason) {
    track.state = TrackState::Failed;
    core::log(core::kWarn, "music " + name + ": " + reason + "; skipping it this session");
}

}  // namespace talmire::assets
