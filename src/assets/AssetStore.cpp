/*
 * Runs the asset store's queue. The constructor resolves the source folders, opens the origin's
 * index, supplies an HTTP client if none was given, and then either starts workers or sweeps the
 * cache inline. request registers an entry in jobs and queues it under jobMutex. Workers, or
 * runDueJobs, take a due job whose path is not in flight, run fetch unlocked, and requeue it at
 * the returned time unless it finished. When nothing is in flight after some work, one thread
 * saves the index and logs the outcome counts. The destructor stops and joins the workers, then
 * does a last save and summary.
 */
#include "assets/AssetStore.h"

#include <algorithm>
#include <chrono>

#include "assets/CacheFiles.h"
#include "core/AssetPath.h"
#include "core/Log.h"
#include "net/BeastHttpClient.h"

namespace talmire::assets {

namespace {

// A part file this old was left by a writer that was killed; no write takes this long.
constexpr std::chrono::seconds kStalePartAge = std::chrono::hours(24);

}  // namespace

// Members initialise in declaration order: config comes before index, and ownClock before clock,
// so these reads see initialised values.
AssetStore::AssetStore(AssetStoreConfig configIn)
    : config(std::move(configIn)),
      overrideRoot(config.overrideDir),
      cacheRoot(config.cacheDir),
      shippedRoot(config.shippedDir),
      index(config.cacheDir, originKey(config.baseUrl)),
      clock(config.clock != nullptr ? config.clock : &ownClock),
      bundle(config.shippedDir) {
    // Filled before any worker starts, since workers read config.
    if (!config.httpClient) config.httpClient = net::makeHttpClient(net::systemCaFile());
    if (config.startWorkers) {
        // At least one worker runs, even when config.workers is zero or negative.
        const int count = std::max(config.workers, 1);
        threads.reserve(static_cast<std::size_t>(count));
        // The first worker sweeps the cache before taking jobs, off the caller's thread.
        threads.emplace_back([this] {
            removeStaleParts();
            workerLoop();
        });
        for (int i = 1; i < count; ++i) threads.emplace_back([this] { workerLoop(); });
    } else {
        // Without workers, the sweep runs on the constructing thread.
        removeStaleParts();
    }
}

void AssetStore::removeStaleParts() {
    if (!cacheRoot.used() || !cacheRoot.path()) return;
    const int removed = removeStalePartFiles(*cacheRoot.path(), kStalePartAge);
    if (removed > 0)
        core::log(core::kInfo, "assets: removed " + std::to_string(removed) + " unfinished writes from the cache");
}

AssetStore::~AssetStore() {
    {
        std::lock_guard lock(jobMutex);
        // Set under the lock, so a worker between its check and its wait cannot miss the notify.
        stopping = true;
    }
    workReady.notify_all();
    cancel->store(true);
    for (auto& thread : threads) thread.join();
    // After the joins no worker runs, so this last save and summary are alone.
    flushAndSummarize();
}

AssetHandle AssetStore::requestImage(std::string_view path) { return request(path, Kind::Image, nullptr); }

AssetHandle AssetStore::requestText(std::string_view path) { return request(path, Kind::Text, nullptr); }

AssetHandle AssetStore::requestBytes(std::string_view path, std::function<bool(std::string_view)> validator) {
    return request(path, Kind::Bytes, std::move(validator));
}

AssetHandle AssetStore::request(std::string_view path, Kind kind, std::function<bool(std::string_view)> validator) {
    auto checked = core::checkAssetPath(path);
    // A rejected path gets a failed entry of its own, never put in jobs or the queue.
    if (!checked) {
        auto entry = std::make_shared<detail::AssetEntry>();
        entry->path = std::string(path);
        entry->raw = kind != Kind::Image;
        failEntry(*entry, std::move(checked.error()));
        return AssetHandle(std::move(entry));
    }

    // A "?v=" version in the path wins over the store's token.
    std::string version = checked->version.empty() ? config.token : std::move(checked->version);

    // Made before the lock is taken, so that the workers wait on it as briefly as can be; a
    // request that finds its entry already there drops it.
    auto entry = std::make_shared<detail::AssetEntry>();
    entry->path = std::move(checked->path);
    entry->token = std::move(version);
    entry->raw = kind != Kind::Image;
    entry->validator = std::move(validator);
    {
        std::lock_guard lock(jobMutex);
        const auto [first, last] = jobs.equal_range(entry->path);
        for (auto it = first; it != last; ++it)
            if (it->second.kind == kind && it->second.entry->token == entry->token) return AssetHandle(it->second.entry);
        // The key views the entry's own path, which the map's PathEntry keeps alive.
        jobs.emplace(std::string_view(entry->path), PathEntry{kind, entry});
        queue.push_back({entry, kDueAtOnce});
    }
    workReady.notify_one();
    return AssetHandle(std::move(entry));
}

void AssetStore::evict(std::string_view path) {
    const auto checked = core::checkAssetPath(path);
    if (!checked) return;
    std::lock_guard lock(jobMutex);
    // Only the jobs map forgets the path. Jobs already queued stay in the queue and still run.
    jobs.erase(std::string_view(checked->path));
}

void AssetStore::workerLoop() {
    std::unique_lock lock(jobMutex);
    while (!stopping) {
        if (auto job = takeDueJobLocked()) {
            lock.unlock();
            // Fetched without the lock. Listing the path in inFlightPaths keeps other workers off
            // it.
            const std::int64_t due = fetch(*job->entry);
            lock.lock();
            finishJobLocked(std::move(*job), due);
            continue;
        }
        if (inFlight == 0 && active) {
            // Holding the in-flight count keeps the other workers from summarising too.
            active = false;
            ++inFlight;
            lock.unlock();
            flushAndSummarize();
            lock.lock();
            --inFlight;
            continue;
        }
        // Reaches here only when no job can be taken now.
        const auto next = earliestDueLocked();
        const std::int64_t now = next ? clock->now() : 0;
        if (!next) {
            // Nothing can be taken: sleeps until a request or a finished job notifies.
            workReady.wait(lock);
        } else if (*next > now) {
            // Sleeps until the earliest due time: due 1500 at now 1200 waits 300 ms. A timeout or
            // spurious wake just loops and checks again.
            workReady.wait_for(lock, std::chrono::milliseconds(*next - now));
        }
    }
}

int AssetStore::runDueJobs() {
    int ran = 0;
    std::unique_lock lock(jobMutex);
    // Stops at the first scan with nothing due. Future retries are left for a later call.
    while (auto job = takeDueJobLocked()) {
        lock.unlock();
        const std::int64_t due = fetch(*job->entry);
        lock.lock();
        finishJobLocked(std::move(*job), due);
        ++ran;
    }
    // No in-flight guard is taken: with no workers this thread is the only runner.
    if (inFlight == 0 && active) {
        active = false;
        lock.unlock();
        flushAndSummarize();
    }
    return ran;
}

std::optional<AssetStore::Job> AssetStore::takeDueJobLocked() {
    std::optional<std::int64_t> now;
    // The clock is read at most once per scan, and only if a retry's due time must be compared.
    const auto isDue = [&](std::int64_t due) {
        if (due == kDueAtOnce) return true;
        if (!now) now = clock->now();
        return due <= *now;
    };
    const auto it = std::find_if(queue.begin(), queue.end(),
                                 [&](const Job& job) { return isDue(job.due) && !pathInFlightLocked(job.entry->path); });
    if (it == queue.end()) return std::nullopt;
    Job job = std::move(*it);
    queue.erase(it);
    // Recorded before the lock is dropped, so no other thread takes a job of this path.
    inFlightPaths.push_back(job.entry->path);
    ++inFlight;
    active = true;
    // The requesting thread wrote the next entries long ago, and a batch's file data has pushed
    // them out of the cache since: while this job runs, start loading the next one's path (its
    // entry was started on one job before) and every line of the entry after it.
    if (!queue.empty()) {
        __builtin_prefetch(queue.front().entry->path.data());
        if (queue.size() > 1) {
            // Strides of 64 bytes step one cache line per prefetch hint.
            const auto* next = reinterpret_cast<const char*>(queue[1].entry.get());
            for (std::size_t offset = 0; offset < sizeof(detail::AssetEntry); offset += 64)
                __builtin_prefetch(next + offset);
        }
    }
    return job;
}

bool AssetStore::pathInFlightLocked(std::string_view path) const {
    return std::find(inFlightPaths.begin(), inFlightPaths.end(), path) != inFlightPaths.end();
}

void AssetStore::finishJobLocked(Job job, std::int64_t due) {
    // Its own view: another job of the same path cannot be running, so the first equal one is it.
    inFlightPaths.erase(std::find(inFlightPaths.begin(), inFlightPaths.end(), std::string_view(job.entry->path)));
    --inFlight;
    // -1 means finished. Any other value requeues the job at the back with that due time.
    if (due >= 0) {
        job.due = due;
        queue.push_back(std::move(job));
    }
    // Notifies every waiter, since a freed path may unblock its queued job and sleepers must
    // recompute the earliest due time.
    workReady.notify_all();
}

std::optional<std::int64_t> AssetStore::earliestDueLocked() const {
    std::optional<std::int64_t> earliest;
    for (const Job& job : queue) {
        // Jobs of a path in flight cannot be taken, so their due times must not wake anyone.
        if (pathInFlightLocked(job.entry->path)) continue;
        if (!earliest || job.due < *earliest) earliest = job.due;
    }
    return earliest;
}

void AssetStore::countOutcome(Outcome outcome) {
    std::lock_guard lock(counterMutex);
    // Indexed in enum order: Cached, Revalidated, Downloaded, Failed.
    ++counts[static_cast<int>(outcome)];
}

void AssetStore::flushAndSummarize() {
    // Saved on every call; save returns early when nothing changed.
    index.save();
    std::int64_t delta[4];
    {
        std::lock_guard lock(counterMutex);
        // No new outcomes since the last summary, so there is no log line.
        if (std::equal(std::begin(counts), std::end(counts), std::begin(summarized))) return;
        for (int i = 0; i < 4; ++i) {
            delta[i] = counts[i] - summarized[i];
            summarized[i] = counts[i];
        }
    }
    core::log(core::kInfo, "assets: " + std::to_string(delta[0]) + " cached, " + std::to_string(delta[1]) +
                               " revalidated, " + std::to_string(delta[2]) + " downloaded, " +
                               std::to_string(delta[3]) + " failed");
}

}  // namespace talmire::assets
