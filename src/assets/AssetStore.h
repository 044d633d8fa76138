#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "assets/AssetHandle.h"
#include "assets/AssetIndex.h"
#include "assets/AssetStoreConfig.h"
#include "assets/BundleIndex.h"
#include "assets/ConditionalGet.h"
#include "assets/RootFolder.h"
#include "core/Clock.h"

namespace talmire::assets {

// Hands asset files to the main thread by relative path without ever blocking it. A request
// returns a pending handle at once; a pool of workers fetches the file from the override
// folder, the cache, the shipped copies or the web service, verifies and decodes it, and
// marks the handle ready or failed. Requests for one path, kind and version share an entry.
//
// Threads: requests, evict and handles from the main thread; fetches on the workers, which
// sleep until the earliest due job (retries are due times, never sleeps). One path is never
// fetched by two workers at once. The destructor abandons a download in flight, so it returns
// promptly; entries still queued stay pending.
class AssetStore {
public:
    enum class Outcome { Cached, Revalidated, Downloaded, Failed };

    explicit AssetStore(AssetStoreConfig config);
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    AssetHandle requestImage(std::string_view path);
    AssetHandle requestText(std::string_view path);
    // Raw bytes, accepted only when `validator` returns true for them.
    AssetHandle requestBytes(std::string_view path, std::function<bool(std::string_view)> validator);

    // Forgets every entry of the path (all kinds and versions) so that a later request fetches
    // it again. Handles already given out keep their entries.
    void evict(std::string_view path);

    // Runs on the calling thread every job that is due by the store's clock, until none is;
    // returns how many attempts ran. For stores built with startWorkers false, where it lets
    // a test with its own clock step the retries and waits deterministically.
    int runDueJobs();

private:
    enum class Kind { Image, Text, Bytes };

    // A new request's due time, earlier than any reading of the clock: it needs no reading.
    static constexpr std::int64_t kDueAtOnce = std::numeric_limits<std::int64_t>::min();

    struct Job {
        std::shared_ptr<detail::AssetEntry> entry;
        std::int64_t due = kDueAtOnce;  // by the store's clock
    };

    // One entry of a path: requests share it when their kind and version (the entry's token)
    // agree.
    struct PathEntry {
        Kind kind;
        std::shared_ptr<detail::AssetEntry> entry;
    };

    AssetHandle request(std::string_view path, Kind kind, std::function<bool(std::string_view)> validator);

    // Worker side (AssetStore.cpp); the job mutex is held where the name says "Locked".
    void workerLoop();
    // The first job in arrival order that is due and whose path is not being fetched; the clock
    // is read only to compare a retry's due time.
    std::optional<Job> takeDueJobLocked();
    bool pathInFlightLocked(std::string_view path) const;
    void finishJobLocked(Job job, std::int64_t due);
    std::optional<std::int64_t> earliestDueLocked() const;
    void flushAndSummarize();
    void removeStaleParts();
    void countOutcome(Outcome outcome);

    // One attempt at one entry (AssetFetch.cpp): -1 when it is finished, else the time of the
    // store's clock at which to try again. Runs without store locks.
    std::int64_t fetch(detail::AssetEntry& entry);
    // The cache's copy of an entry that it did not serve, handed to the download to revalidate.
    struct CachedCopy {
        std::optional<core::ByteBuffer> bytes;
        std::string sha;  // hex
        std::optional<Validators> validators;
    };
    // Each source in turn: the fetch's answer when the source settled the entry or asked for a
    // wait (the cache only settles it, by serving it), else none and the next source is asked.
    std::optional<std::int64_t> fetchOverride(detail::AssetEntry& entry);
    bool fetchCached(detail::AssetEntry& entry, CachedCopy& cached);
    std::optional<std::int64_t> fetchShipped(detail::AssetEntry& entry);
    std::int64_t download(detail::AssetEntry& entry, std::optional<core::ByteBuffer>& cachedBytes,
                          const std::string& cachedSha, const std::optional<Validators>& validators);
    std::int64_t attemptFailed(detail::AssetEntry& entry, const std::string& text);
    // Checks or decodes the bytes for the entry. On success a raw entry takes them over and
    // `bytes` is left empty; on failure they are untouched.
    std::optional<std::string> acceptContent(detail::AssetEntry& entry, core::ByteBuffer& bytes);
    // The image entry's picture decoded from `bytes`; an error when they are no image.
    std::optional<std::string> decodeInto(detail::AssetEntry& entry, std::string_view bytes);
    std::optional<std::string> verifyLocalFile(detail::AssetEntry& entry, const std::filesystem::path& file,
                                               const std::optional<std::string>& expectedSha256);
    void failEntry(detail::AssetEntry& entry, std::string error);
    void markReady(detail::AssetEntry& entry, Outcome outcome);
    std::optional<std::string> expectedShippedSha256(const detail::AssetEntry& entry);
    void reportUnusable(const detail::AssetEntry& entry, const std::filesystem::path& file, const std::string& error);

    AssetStoreConfig config;
    // The source folders, each resolved once, when the store is made.
    RootFolder overrideRoot;
    RootFolder cacheRoot;
    RootFolder shippedRoot;
    AssetIndex index;
    core::RealClock ownClock;
    const core::Clock* clock;
    BundleIndex bundle;
    std::atomic<std::int64_t> manifestWaitDeadline{-1};
    // Set by the destructor: a download in flight gives up instead of running to its time-out.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

    std::mutex jobMutex;
    std::condition_variable workReady;
    // By path, so that evicting a path is one look-up; a path has one entry per kind and version.
    // Each key views the path of the entry it maps to, which that entry keeps unchanged.
    std::unordered_multimap<std::string_view, PathEntry> jobs;
    std::deque<Job> queue;  // in order of arrival
    // The paths of the jobs running now, one per running job: a handful, so a scan beats a hash.
    // Each views the path of an entry that its job keeps alive.
    std::vector<std::string_view> inFlightPaths;
    int inFlight = 0;
    bool active = false;  // something was fetched since the last summary
    bool stopping = false;
    std::vector<std::thread> threads;

    std::mutex counterMutex;  // never held together with jobMutex
    std::int64_t counts[4] = {};
    std::int64_t summarized[4] = {};
};

}  // namespace talmire::assets
