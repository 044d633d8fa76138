/*
 * Unit tests for AssetStore using FakeHttp and a shared FakeClock instead of a network. Workers
 * are off by default, so most tests queue requests and then run jobs themselves with runDueJobs,
 * moving the clock between retries. The tests cover which requests share an entry (by normalised
 * path, kind and version), immediate failure of invalid paths, failed entries and eviction, the
 * summary log lines, and how worker threads take and wake for jobs. They also cover removal of
 * stale `.part` files at start and the defaults of `AssetStoreConfig::standard`. Entry identity is
 * observed through the address of each handle's path string.
 */
#include "assets/AssetStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "StoreFakes.h"
#include "TestFiles.h"
#include "assets/Sha256.h"
#include "core/Files.h"

namespace talmire::assets {
namespace {

using namespace fixtures;

class AssetStoreTest : public ::testing::Test {
protected:
    AssetStoreConfig config(bool startWorkers = false, int workers = 4) {
        AssetStoreConfig c;
        c.cacheDir = dir / "cache";
        c.baseUrl = "http://h";
        c.token = "t1";
        c.httpClient = http;
        c.clock = &clock;
        c.startWorkers = startWorkers;
        c.workers = workers;
        return c;
    }
    static std::string url(const std::string& path) { return "http://h/client-assets/t1/" + path; }
    // Two handles share an entry exactly when their path texts are one object.
    static bool same(const AssetHandle& a, const AssetHandle& b) { return &a.path() == &b.path(); }

    TempDir dir;
    FakeClock clock{0};
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(clock);
};

// Backslashes, a leading slash, an unrelated query and `?v=` equal to the store's token all
// normalise to one image entry. A different kind or a different version gets its own entry. The
// version query is dropped from the reported path.
TEST_F(AssetStoreTest, RequestsShareAnEntryPerPathKindAndVersion) {
    AssetStore store(config());
    const auto image = store.requestImage("img/a.png");
    EXPECT_TRUE(same(image, store.requestImage("img/a.png")));
    EXPECT_TRUE(same(image, store.requestImage("img\\a.png")));
    EXPECT_TRUE(same(image, store.requestImage("/img/a.png")));
    EXPECT_TRUE(same(image, store.requestImage("img/a.png?x=1")));
    EXPECT_TRUE(same(image, store.requestImage("img/a.png?v=t1"))) << "the store's own token spelled out";

    const auto text = store.requestText("img/a.png");
    const auto bytes = store.requestBytes("img/a.png", nullptr);
    const auto versioned = store.requestImage("img/a.png?v=t2");
    for (const auto* other : {&text, &bytes, &versioned}) EXPECT_FALSE(same(image, *other));
    EXPECT_FALSE(same(text, bytes));
    EXPECT_EQ(versioned.path(), "img/a.png");
    EXPECT_EQ(image.state(), AssetState::Pending) << "no workers, no fetch";
    EXPECT_TRUE(http->recorded().empty());
}

// Each invalid request gets a new Failed entry of its own, even for the same empty path. No job is
// queued, so runDueJobs reports zero.
TEST_F(AssetStoreTest, InvalidPathFailsItsOwnNewEntryAtOnce) {
    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        const auto first = store.requestImage("");
        const auto second = store.requestImage("");
        const auto escaping = store.requestText("a/../../b");
        EXPECT_EQ(first.state(), AssetState::Failed);
        EXPECT_EQ(first.error(), "empty asset path");
        EXPECT_FALSE(same(first, second));
        EXPECT_EQ(escaping.error(), "path escapes root: a/../../b");
        EXPECT_EQ(store.runDueJobs(), 0);
    }
    // The warning format is `[warn] asset <path>: <error>`. An empty path therefore leaves `asset
    // :`.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] asset : empty asset path\n"
              "[warn] asset : empty asset path\n"
              "[warn] asset a/../../b: path escapes root: a/../../b\n")
        << "no outcome counted, so no summary line";
}

// A default-constructed handle has no entry. It reports Failed, null data and empty strings rather
// than Pending.
TEST_F(AssetStoreTest, EmptyHandleAnswersSafely) {
    const AssetHandle handle;
    EXPECT_EQ(handle.state(), AssetState::Failed);
    EXPECT_EQ(handle.image(), nullptr);
    EXPECT_EQ(handle.bytes(), std::nullopt);
    EXPECT_EQ(handle.path(), "");
    EXPECT_EQ(handle.error(), "");
}

TEST_F(AssetStoreTest, FailedEntryStaysUntilEvicted) {
    // The three 500 answers are used up by the attempts at 0, 1000 and 3000 ms, after which the
    // entry is Failed.
    for (int i = 0; i < 3; ++i) http->script(response(500));
    AssetStore store(config());
    const auto failed = store.requestText("data/a.json");
    for (const std::int64_t t : {0, 1000, 3000}) {
        clock.set(t);
        store.runDueJobs();
    }
    ASSERT_EQ(failed.state(), AssetState::Failed);

    // Asking again returns the same Failed entry and queues no new job, so FakeHttp still shows
    // only the three calls.
    EXPECT_TRUE(same(failed, store.requestText("data/a.json")));
    EXPECT_EQ(store.runDueJobs(), 0);
    EXPECT_EQ(http->recorded().size(), 3u);

    store.evict("not a path?");  // ignored
    store.evict("");             // ignored
    // After the two ignored inputs, the leading slash is normalised, so this removes the
    // `data/a.json` entry. The next request creates a fresh entry and fetches again.
    store.evict("/data/a.json");
    http->serve(url("data/a.json"), "{}");
    const auto again = store.requestText("data/a.json");
    EXPECT_FALSE(same(failed, again));
    store.runDueJobs();
    EXPECT_EQ(again.state(), AssetState::Ready);
    EXPECT_EQ(failed.state(), AssetState::Failed) << "a handle given out keeps its entry";
}

// Evicting a path removes its entries of every kind and version and leaves other paths alone. A
// job already queued for an evicted entry still runs and completes that entry.
TEST_F(AssetStoreTest, EvictForgetsEveryKindAndVersion) {
    http->serve(url("data/a.json"), "{}");
    AssetStore store(config());
    const auto text = store.requestText("data/a.json");
    const auto versioned = store.requestText("data/a.json?v=t2");
    const auto other = store.requestText("data/b.json");
    store.evict("data/a.json");
    EXPECT_FALSE(same(text, store.requestText("data/a.json")));
    EXPECT_FALSE(same(versioned, store.requestText("data/a.json?v=t2")));
    EXPECT_TRUE(same(other, store.requestText("data/b.json")));
    store.runDueJobs();
    EXPECT_EQ(text.state(), AssetState::Ready) << "a queued job still completes into its evicted entry";
}

// The first run downloads two files and prints one line. The second run has no new outcomes and
// prints nothing. The bytes request is a new entry for an already-cached file, so the last line
// counts it once as cached.
TEST_F(AssetStoreTest, SummaryCountsEachOutcomeOnceSinceTheLastLine) {
    http->serve(url("a.json"), "1");
    http->serve(url("b.json"), "2");
    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        store.requestText("a.json");
        store.requestText("b.json");
        store.runDueJobs();
        store.runDueJobs();  // nothing new: no line
        store.requestBytes("a.json", nullptr);  // served from the cache the first fetch wrote
        store.runDueJobs();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[info] assets: 0 cached, 0 revalidated, 2 downloaded, 0 failed\n"
              "[info] assets: 1 cached, 0 revalidated, 0 downloaded, 0 failed\n");
}

TEST_F(AssetStoreTest, ZeroWorkersStillStartsOne) {
    http->serve(url("a.json"), "1");
    // A worker count of 0 still gets a request served, so at least one worker runs.
    AssetStore store(config(true, 0));
    const auto handle = store.requestText("a.json");
    ASSERT_TRUE(waitUntil([&] { return handle.state() != AssetState::Pending; }));
    EXPECT_EQ(*handle.bytes(), "1");
}

// While one worker downloads a path, other workers take other paths, and the second request
// of the busy path waits for it and is then served from the cache: one download.
TEST_F(AssetStoreTest, BusyPathWaitsWithoutBlockingOthers) {
    http->serve(url("a.json"), "A");
    http->serve(url("b.json"), "B");
    // While the gate is closed, FakeHttp calls are held in flight until `openGate`.
    http->closeGate();
    AssetStore store(config(true, 4));
    const auto first = store.requestText("a.json");
    ASSERT_TRUE(http->waitForCalls(1));
    // The bytes request for `a.json` must not produce a second call. The second recorded call has
    // to be `b.json`, fetched by another worker.
    const auto sameTextOtherKind = store.requestBytes("a.json", nullptr);
    const auto other = store.requestText("b.json");
    ASSERT_TRUE(http->waitForCalls(2));
    const auto calls = http->recorded();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].request.url, url("b.json"));

    http->openGate();
    ASSERT_TRUE(waitUntil([&] {
        return first.state() == AssetState::Ready && sameTextOtherKind.state() == AssetState::Ready && other.state() == AssetState::Ready;
    }));
    EXPECT_EQ(*sameTextOtherKind.bytes(), "A");
    // Still two calls after the gate opens, because the bytes request was answered from what the
    // `a.json` download cached.
    EXPECT_EQ(http->recorded().size(), 2u);
}

// One worker takes a long queue of cache hits to the end, then sleeps, and is woken again by
// each later batch: no request is left pending.
TEST_F(AssetStoreTest, OneWorkerServesEveryQueuedHitAndWakesForLaterBatches) {
    // The 300 files are spread over seven subfolders. Each is cached on disk and recorded in the
    // index for token t1 with its SHA-256, so every request can be served without HTTP.
    constexpr int kFiles = 300;
    const auto name = [](int i) { return "img/set" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin"; };
    {
        // The index is written and saved in its own scope, before the store opens the same cache.
        AssetIndex index(dir / "cache", originKey("http://h"));
        for (int i = 0; i < kFiles; ++i) {
            const std::string bytes = "bytes of " + std::to_string(i);
            writeFile(dir / "cache" / name(i), bytes);
            index.put(name(i), {{"t1"}, "", "", fileSha256(bytes)});
        }
        ASSERT_TRUE(index.save());
    }
    AssetStore store(config(true, 1));
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<AssetHandle> handles;
        for (int i = 0; i < kFiles; ++i) handles.push_back(store.requestBytes(name(i), nullptr));
        ASSERT_TRUE(waitUntil([&] {
            return std::ranges::none_of(handles, [](const AssetHandle& h) { return h.state() == AssetState::Pending; });
        })) << "batch " << batch;
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_EQ(handles[i].state(), AssetState::Ready) << name(i);
            EXPECT_EQ(*handles[i].bytes(), "bytes of " + std::to_string(i));
        }
        // Let the worker fall asleep on an empty queue before the next batch.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Eviction makes the next batch create new entries and queue new jobs, instead of reusing
        // Ready ones.
        for (int i = 0; i < kFiles; ++i) store.evict(name(i));
    }
    EXPECT_TRUE(http->recorded().empty()) << "every file came from the cache";
}

TEST_F(AssetStoreTest, WithoutStartWorkersRequestsStayPending) {
    http->serve(url("a.json"), "1");
    AssetStoreConfig c = config(false);
    // The store is destroyed at the end of the lambda. The returned handle must still answer
    // afterwards.
    const auto handle = [&] {
        AssetStore store(std::move(c));
        return store.requestText("a.json");
    }();
    EXPECT_EQ(handle.state(), AssetState::Pending) << "a handle outlives its store";
    EXPECT_EQ(handle.path(), "a.json");
    EXPECT_TRUE(http->recorded().empty());
}

}  // namespace
}  // namespace talmire::assets

namespace talmire::assets {
namespace {

// What a killed writer left in the cache goes when a store starts, on its first worker or, for
// a store without workers, in the constructor; a write in progress stays.
TEST_F(AssetStoreTest, StartRemovesStalePartFiles) {
    // Twenty-five hours in the past, which ages one `.part` file. The other `.part` file keeps its
    // fresh write time and must survive. The loop runs once without workers and once with one
    // worker, rewriting the files each round.
    const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    for (const bool startWorkers : {false, true}) {
        writeFile(dir / "cache/img/a.png", "cached");
        writeFile(dir / "cache/img/a.png.0123456789abcdef.part", "cut short");
        std::filesystem::last_write_time(dir / "cache/img/a.png.0123456789abcdef.part", stale);
        writeFile(dir / "cache/img/a.png.fedcba9876543210.part", "being written");
        // A file in the override folder gives the worker a job that finishes without HTTP.
        writeFile(dir / "override/ready.txt", "here");

        AssetStoreConfig c = config(startWorkers, 1);
        c.overrideDir = dir / "override";
        AssetStore store(std::move(c));
        if (startWorkers) {
            // The one worker sweeps before its first job, so a finished job means a finished sweep.
            const auto handle = store.requestText("ready.txt");
            waitUntil([&] { return handle.state() != AssetState::Pending; });
            ASSERT_EQ(handle.state(), AssetState::Ready);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "cache/img/a.png.0123456789abcdef.part")) << startWorkers;
        EXPECT_TRUE(std::filesystem::exists(dir / "cache/img/a.png.fedcba9876543210.part")) << startWorkers;
        EXPECT_EQ(readFile(dir / "cache/img/a.png"), "cached");
    }
}

// `standard` takes the override folder from `TM_ASSET_DIR`, and an empty value leaves it empty.
// The cache goes under the data directory and the shipped folder under `<install>/assets`. Network
// fields stay empty, workers are on and the worker count is four. The variable's previous value is
// saved and restored around the test.
TEST(AssetStoreConfig, StandardFolders) {
    const char* saved = std::getenv("TM_ASSET_DIR");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    ::setenv("TM_ASSET_DIR", "/some/override", 1);
    auto config = AssetStoreConfig::standard("/opt/game");
    EXPECT_EQ(config.overrideDir, "/some/override");
    EXPECT_EQ(config.cacheDir, core::dataDirectory() / "assets");
    EXPECT_EQ(config.shippedDir, std::filesystem::path("/opt/game/assets"));
    EXPECT_TRUE(config.baseUrl.empty() && config.token.empty());
    EXPECT_TRUE(!config.sessionManifest && !config.httpClient && config.clock == nullptr);
    EXPECT_TRUE(config.startWorkers);
    EXPECT_EQ(config.workers, 4);

    ::setenv("TM_ASSET_DIR", "", 1);
    EXPECT_TRUE(AssetStoreConfig::standard("/opt/game").overrideDir.empty());

    if (previous) {
        ::setenv("TM_ASSET_DIR", previous->c_str(), 1);
    } else {
        ::unsetenv("TM_ASSET_DIR");
    }
}

}  // namespace
}  // namespace talmire::assets
