// 5,000 requests served from a warm cache (read, SHA-256, index check, bytes handed over) by one
// store worker, beside the floor: one thread reading the same files and hashing them with
// OpenSSL's SHA-256, in the same process. Also with the jobs run on the benchmark's own thread
// (workers 0) and with four workers. The store and its index are made once per benchmark; each
// iteration evicts the entries (untimed) so that the next one fetches every file again. Each is
// repeated, interleaved with the others; the goal compares the medians of `batch_cpu_ms`, the
// CPU of every thread of the process while a batch is served (the store's requesting thread and
// workers; the floor's hashing thread). Evicting is timed on its own, at several sizes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>

#include "assets/AssetIndex.h"
#include "assets/AssetStore.h"
#include "CpuTime.h"
#include "assets/Sha256.h"
#include "net/HttpClient.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace talmire;

constexpr int kFiles = 5000;
constexpr std::size_t kFileBytes = 8 * 1024;
class NoNetwork final : public net::HttpClient {
public:
    net::HttpResponse request(const net::HttpRequest&) override {
        net::HttpResponse response;
        response.error = "offline";
        return response;
    }
};

std::string relativePath(int i) { return "img/set" + std::to_string(i % 50) + "/sprite" + std::to_string(i) + ".bin"; }

// A cache folder of kFiles files, each listed in the index for the token "t1". Made once and
// removed when the program ends.
const fs::path& warmCache() {
    static const testsupport::TempDir dir = [] {
        auto made = testsupport::TempDir::create();
        if (!made) std::abort();
        std::mt19937 random(7);
        assets::AssetIndex index(made->path(), assets::originKey("http://bench"));
        std::string bytes(kFileBytes, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (auto& c : bytes) c = static_cast<char>(random());
            const fs::path file = made->path() / relativePath(i);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            index.put(relativePath(i), {{"t1"}, "", "", assets::fileSha256(bytes)});
        }
        index.save();
        // The files are written back before anything is timed: the kernel's write-back of 40 MB
        // just written would otherwise run beside whichever benchmark comes first.
        if (const int folder = ::open(made->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
        return std::move(*made);
    }();
    return dir.path();
}

// workers 0: a store without workers, whose jobs run on the benchmark's own thread.
std::unique_ptr<assets::AssetStore> makeStore(int workers) {
    assets::AssetStoreConfig config;
    config.cacheDir = warmCache();
    config.baseUrl = "http://bench";
    config.token = "t1";
    config.httpClient = std::make_shared<NoNetwork>();
    config.workers = workers;
    config.startWorkers = workers > 0;
    return std::make_unique<assets::AssetStore>(std::move(config));
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Requests every file and waits until all are served. The time counted runs from the first
// request to the moment the store accepted the last file's bytes, taken on the thread that
// accepted them: the benchmark's thread wakes from its sleeps late on a busy machine, and that
// lateness is not the store's.
//
// Untimed, the entries are then evicted, and the handles of the run before are let go: only
// now, once this run's bytes are allocated, as a client keeps what it loaded and its allocator
// reuses what it frees. Letting each run's 40 MB go before the next hands the memory back to
// the system and makes every run pay 10,000 fresh page faults, a cost of new memory rather
// than of the store.
//
// `batchCpu` gathers the CPU seconds of the whole process from the first request until every
// file is served: the requesting thread's and every worker's, so work moved to another core
// still counts.
void runOnce(benchmark::State& state, assets::AssetStore& store, std::vector<assets::AssetHandle>& held, bool timed,
             bool onThisThread, double& batchCpu) {
    std::atomic<std::int64_t> lastAccepted{0};
    const auto accept = [&lastAccepted](std::string_view) {
        // The latest of all workers' times: a worker may store after another's later time.
        const std::int64_t now = nowNs();
        std::int64_t seen = lastAccepted.load(std::memory_order_relaxed);
        while (seen < now && !lastAccepted.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
        return true;
    };
    const double cpuStart = bench::processCpuSeconds();
    const std::int64_t start = nowNs();
    std::vector<assets::AssetHandle> handles;
    handles.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) handles.push_back(store.requestBytes(relativePath(i), accept));
    if (onThisThread) store.runDueJobs();
    // Sleeps rather than spins, and long, so that it takes no core from the workers.
    for (const auto& handle : handles)
        while (handle.state() == assets::AssetState::Pending) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (timed) {
        state.SetIterationTime(static_cast<double>(lastAccepted.load() - start) * 1e-9);
        batchCpu += bench::processCpuSeconds() - cpuStart;
    }

    bool failed = false;
    for (const auto& handle : handles) failed = failed || handle.state() != assets::AssetState::Ready;
    for (int i = 0; i < kFiles; ++i) store.evict(relativePath(i));
    held = std::move(handles);
    if (failed) state.SkipWithError("a cache hit failed");
}

void CacheHits(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    const auto store = makeStore(workers);
    std::vector<assets::AssetHandle> held;
    // The store's first worker sweeps the cache for stale part files; let that pass untimed. So
    // does a second run: a timed run lets go of the handles of the run before the one it follows,
    // and only from the third run on is there such a run, whose memory the allocator can hand out
    // again. Timed from the second, the first timed run alone would pay 12,500 fresh page faults
    // for its 40 MB, and with few iterations that run weighs heavily in the mean.
    double batchCpu = 0;
    for (int warmUp = 0; warmUp < 2; ++warmUp) runOnce(state, *store, held, false, workers == 0, batchCpu);
    // The process's CPU beside the wall time: steadier on a busy machine, and it includes what
    // the allocator costs the workers (fresh pages) and the benchmark's thread (letting go).
    const bench::CpuCounters cpu;
    for (auto _ : state) runOnce(state, *store, held, true, workers == 0, batchCpu);
    cpu.report(state);
    // The goal's figure: the CPU of every thread while the batch is served, against the floor's.
    state.counters["batch_cpu_ms"] = benchmark::Counter(batchCpu * 1e3, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(CacheHits)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The floor: what reading and hashing the same files costs one thread, with OpenSSL's
// SHA-256 (the CPU's SHA instructions where there are any) and 64 KiB reads. The thread is one
// of its own, started for the run as a store's worker is, and its time is taken on it: on this
// virtual machine one core can run a fifth slower than another for a while, and the floor then
// lands on whichever core is free just as the worker does.
void OpenSslSha256OfTheSameFiles(benchmark::State& state) {
    const fs::path& root = warmCache();
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) files.push_back((root / relativePath(i)).string());
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::vector<char> buffer(64 * 1024);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    const auto hashAll = [&] {
        for (const auto& file : files) {
            const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0) return false;
            EVP_DigestInit_ex(context, sha256, nullptr);
            ssize_t got = 0;
            while ((got = ::read(descriptor, buffer.data(), buffer.size())) > 0)
                EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(got));
            unsigned int size = 0;
            EVP_DigestFinal_ex(context, digest.data(), &size);
            ::close(descriptor);
            benchmark::DoNotOptimize(digest);
        }
        return true;
    };

    std::binary_semaphore go(0), done(0);
    std::atomic<bool> stop{false};
    std::int64_t elapsed = 0;
    bool failed = false;
    std::thread hasher([&] {
        for (;;) {
            go.acquire();
            if (stop.load()) return;
            const std::int64_t start = nowNs();
            failed = !hashAll();
            elapsed = nowNs() - start;
            done.release();
        }
    });
    const bench::CpuCounters cpu;
    double batchCpu = 0;
    for (auto _ : state) {
        const double cpuStart = bench::processCpuSeconds();
        go.release();
        done.acquire();
        batchCpu += bench::processCpuSeconds() - cpuStart;
        if (failed) {
            state.SkipWithError("cannot open a file");
            break;
        }
        state.SetIterationTime(static_cast<double>(elapsed) * 1e-9);
    }
    cpu.report(state);
    state.counters["batch_cpu_ms"] = benchmark::Counter(batchCpu * 1e3, benchmark::Counter::kAvgIterations);
    stop.store(true);
    go.release();
    hasher.join();
    EVP_MD_CTX_free(context);
    EVP_MD_free(sha256);
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(OpenSslSha256OfTheSameFiles)->Unit(benchmark::kMillisecond)->UseManualTime();

// Evicting every path of a store that holds `n` of them, one path at a time, as the cache-hit
// runs do between batches: linear in the paths. The store (no cache folder, no workers, so the
// requests stay queued) is made and filled untimed.
void EvictEveryPath(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(relativePath(i));
    for (auto _ : state) {
        state.PauseTiming();
        assets::AssetStoreConfig config;
        config.baseUrl = "http://bench";
        config.token = "t1";
        config.httpClient = std::make_shared<NoNetwork>();
        config.workers = 0;
        config.startWorkers = false;
        auto store = std::make_unique<assets::AssetStore>(std::move(config));
        for (const auto& path : paths) store->requestBytes(path, nullptr);
        state.ResumeTiming();
        for (const auto& path : paths) store->evict(path);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(EvictEveryPath)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Compare the medians of six repetitions unless told otherwise: a new store's worker thread
    // lands on whichever core is free, and on this virtual machine one core can run a fifth
    // slower than another for a while. The repetitions run interleaved in a random order, so
    // that a slow spell of the machine falls on the store and on the floor alike. Flags given on
    // the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=6";
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleaved});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
