// The client manifest reader on 20,000 files, beside a plain parse of the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "assets/ClientManifest.h"

namespace {

// Builds the manifest text with one entry per file: paths spread over 40 zone folders, a 64-digit
// hex hash, a size that starts at 1000 and grows by 7 per entry, and an extra "type" field on
// every 50th entry (i = 0, 50, 100, ...).
std::string makeManifest(int files) {
    std::string text = R"({"version": "20240611.3", "file_url": "/client-assets/{sha256}/{path}", "files": [)";
    std::uint32_t state = 99;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < files; ++i) {
        std::string sha;
        for (int k = 0; k < 64; ++k) {
            // A fixed-seed generator step, so the text is identical on every run.
            state = state * 1103515245u + 12345u;
            sha += hex[(state >> 16) & 15];
        }
        // A separator only between entries, which keeps the array valid.
        if (i > 0) text += ",\n";
        text += R"({"path": "img/zone)" + std::to_string(i % 40) + "/object_" + std::to_string(i) + R"(.webp", "sha256": ")" +
                sha + R"(", "size": )" + std::to_string(1000 + i * 7) + (i % 50 == 0 ? R"(, "type": "music"})" : "}");
    }
    return text + "]}";
}

const std::string& manifestText() {
    // Built once on first use, so generating the text stays out of the timed loops.
    static const std::string text = makeManifest(20000);
    return text;
}

void PlainNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(manifestText());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(manifestText().size()));
}
BENCHMARK(PlainNlohmannParse)->Unit(benchmark::kMillisecond);

void ParseClientManifest(benchmark::State& state) {
    for (auto _ : state) {
        auto manifest = talmire::assets::parseClientManifest(manifestText());
        // Checking the count means a partial read is reported as an error instead of being timed.
        if (!manifest || manifest->files.size() != 20000) state.SkipWithError("manifest not read");
        benchmark::DoNotOptimize(manifest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(manifestText().size()));
}
BENCHMARK(ParseClientManifest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
