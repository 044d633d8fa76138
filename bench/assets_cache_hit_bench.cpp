// 5,000 requests served from a warm cache by 4 workers (read, SHA-256, index check), beside
// sha256sum over the same files in the same run: the floor that reading and hashing costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetIndex.h"
#include "assets/AssetStore.h"
#include "assets/Sha256.h"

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

// A cache folder of kFiles files, each listed in the index for the token "t1".
const fs::path& warmCache() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("talmire-bench-cache-" + std::to_string(std::random_device{}()));
        std::mt19937 random(7);
        assets::AssetIndex index(dir, assets::originKey("http://bench"));
        std::string bytes(kFileBytes, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (auto& c : bytes) c = static_cast<char>(random());
            const fs::path file = dir / relativePath(i);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            index.put(relativePath(i), {{"t1"}, "", "", assets::fileSha256(bytes)});
        }
        index.save();
        std::atexit([] {
            std::error_code error;
            fs::remove_all(warmCache(), error);
        });
        return dir;
    }();
    return root;
}

void CacheHitsThroughFourWorkers(benchmark::State& state) {
    const fs::path& dir = warmCache();
    auto http = std::make_shared<NoNetwork>();
    for (auto _ : state) {
        assets::AssetStoreConfig config;
        config.cacheDir = dir;
        config.baseUrl = "http://bench";
        config.token = "t1";
        config.httpClient = http;
        config.workers = 4;
        assets::AssetStore store(std::move(config));
        std::vector<assets::AssetHandle> handles;
        handles.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) handles.push_back(store.requestText(relativePath(i)));
        for (const auto& handle : handles)
            while (handle.state() == assets::kAssetPending) std::this_thread::yield();
        if (handles.back().state() != assets::kAssetReady) state.SkipWithError("a cache hit failed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(CacheHitsThroughFourWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sha256sumOverTheSameFiles(benchmark::State& state) {
    const std::string command = "cd '" + warmCache().string() + "' && find img -type f -print0 | xargs -0 sha256sum > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(Sha256sumOverTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
