// The ground tilemap reader on a 1024 x 1024 map, beside a plain parse of the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "assets/GroundTilemapReader.h"

namespace {

// Builds a version 3 map with 256 atlas entries, side * side cells and 1000 animated entries.
std::string makeMap(int side) {
    std::string text = R"({"version": 3, "width": )" + std::to_string(side) + R"(, "height": )" + std::to_string(side) +
                       R"(, "tile_size": 32, "frame_ms": 250, "frames": 4, "origin": {"x": 0, "y": 0},)"
                       R"( "atlas": "img/ground/atlas.webp", "manifest_hash": "abc", "tile_xy": {)";
    for (int id = 1; id <= 256; ++id) {
        if (id > 1) text += ", ";
        text += '"';
        text += std::to_string(id);
        text += "\": [";
        // Atlas coordinates come from id % 16 and id / 16, in steps of 32; for example, id 17
        // gives [32, 32] and id 16 gives [0, 32].
        text += std::to_string((id % 16) * 32);
        text += ", ";
        text += std::to_string((id / 16) * 32);
        text += ']';
    }
    text += R"(}, "cells": [)";
    std::uint32_t state = 12345;
    for (int i = 0; i < side * side; ++i) {
        state = state * 1103515245u + 12345u;
        if (i > 0) text += ',';
        // Cell values run from 0 to 256, so 0 also appears, which has no tile_xy entry.
        text += std::to_string((state >> 16) % 257);
    }
    text += R"(], "animated": [)";
    for (int i = 0; i < 1000; ++i) {
        if (i > 0) text += ", ";
        text += '[';
        // Animated entries name every 1000th cell from 0 to 999000, all within the 1,048,576 cells
        // of a 1024 map.
        text += std::to_string(i * 1000);
        text += ", [1, 2, 3, 4]]";
    }
    return text + "]}";
}

const std::string& mapText() {
    // Built once on first use, so generating the text is never timed.
    static const std::string text = makeMap(1024);
    return text;
}

void PlainNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(mapText());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mapText().size()));
}
BENCHMARK(PlainNlohmannParse)->Unit(benchmark::kMillisecond);

void GroundTilemapReaderLoad(benchmark::State& state) {
    // One reader is created outside the loop and reused for every load, so its construction is not
    // timed.
    talmire::assets::GroundTilemapReader reader;
    for (auto _ : state) {
        auto map = reader.load(mapText());
        // A failed load marks the run as an error with the reader's message.
        if (!map) state.SkipWithError(map.error().c_str());
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mapText().size()));
}
BENCHMARK(GroundTilemapReaderLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
