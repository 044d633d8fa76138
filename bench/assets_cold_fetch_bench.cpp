// A cold fetch: 500 small assets downloaded from the development server by 4 workers into an
// empty cache (written through ".part" files, indexed, index saved).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "assets/AssetStore.h"
#include "net/BeastHttpClient.h"
#include "support/DevServer.h"

namespace {

namespace fs = std::filesystem;
using namespace talmire;

constexpr int kFiles = 500;
constexpr std::size_t kFileBytes = 4 * 1024;

// The same name is used both to publish a file and to request it, across 20 folders; for example,
// i = 37 gives img/set17/sprite37.bin.
std::string relativePath(int i) { return "img/set" + std::to_string(i % 20) + "/sprite" + std::to_string(i) + ".bin"; }

void ColdFetchFromDevServer(benchmark::State& state) {
    // A random suffix keeps separate runs from sharing a directory.
    const fs::path root = fs::temp_directory_path() / ("talmire-bench-fetch-" + std::to_string(std::random_device{}()));
    std::mt19937 random(11);
    std::string bytes(kFileBytes, '\0');
    for (int i = 0; i < kFiles; ++i) {
        // Every file gets fresh bytes from the generator seeded with 11, so all 500 files of 4 KiB
        // differ but are the same from run to run.
        for (auto& c : bytes) c = static_cast<char>(random());
        const fs::path file = root / "published" / relativePath(i);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    testsupport::DevServerOptions options;
    options.extraArgs = {"--assets", (root / "published").string()};
    auto server = testsupport::DevServer::start(options);
    // If the server cannot start, its error text marks the run and nothing is measured.
    if (!server) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::shared_ptr<net::HttpClient> http = net::makeHttpClient(net::systemCaFile());

    for (auto _ : state) {
        // The cache is deleted with timing paused, so every iteration fetches into an empty cache
        // while building the store is still timed.
        state.PauseTiming();
        fs::remove_all(root / "cache");
        state.ResumeTiming();
        assets::AssetStoreConfig config;
        config.cacheDir = root / "cache";
        config.baseUrl = (*server)->baseUrl();
        config.token = "t1";
        config.httpClient = http;
        config.workers = 4;
        assets::AssetStore store(std::move(config));
        std::vector<assets::AssetHandle> handles;
        handles.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) handles.push_back(store.requestText(relativePath(i)));
        // Polls each handle until it leaves Pending, sleeping 200 microseconds between checks, so
        // a measured time can include up to one poll interval after the last download finishes.
        for (const auto& handle : handles)
            while (handle.state() == assets::AssetState::Pending) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Any handle that ends in a state other than Ready marks the whole run as failed.
        for (const auto& handle : handles)
            if (handle.state() != assets::AssetState::Ready) state.SkipWithError("a download failed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    // The server is stopped before its directory is removed, and the error_code overload keeps a
    // cleanup failure from throwing.
    server->reset();
    std::error_code error;
    fs::remove_all(root, error);
}
// Real time is used because the work runs on the store's workers and in the server, which the main
// thread's CPU time would miss.
BENCHMARK(ColdFetchFromDevServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
