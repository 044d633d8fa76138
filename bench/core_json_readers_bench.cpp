// The lenient readers over a world-sized message, beside a plain parse of the same text.
#include <benchmark/benchmark.h>

#include "core/JsonFields.h"

namespace {

using talmire::core::json;

// Builds the message from the characters' fields; level is written as a string such as "7", while
// id and health are numbers, so the int reader is timed on both forms.
std::string worldMessage(int characters) {
    json list = json::array();
    for (int i = 0; i < characters; ++i) {
        list.push_back({{"id", i},
                        {"name", "Character " + std::to_string(i)},
                        {"x", i * 1.5},
                        {"y", i * 2.25},
                        {"level", std::to_string(i % 60)},
                        {"health", 100 + i},
                        {"is_player", i % 3 == 0},
                        {"zone_id", "meadow"},
                        {"facing", "down"},
                        {"speed", 3.5}});
    }
    // Dumped as compact text, with world_time as an extra top-level field beside the list.
    return json{{"characters", list}, {"world_time", 123456}}.dump();
}

const std::string& message() {
    // Four hundred characters, built once on first use so the JSON building is not timed.
    static const std::string text = worldMessage(400);
    return text;
}

void PlainNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        json value = json::parse(message());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message().size()));
}
BENCHMARK(PlainNlohmannParse);

void ParseJsonAndReadFields(benchmark::State& state) {
    using namespace talmire::core;
    for (auto _ : state) {
        auto value = parseJson(message());
        // Every value read is added into sum and handed to DoNotOptimize, so none of the reads can
        // be dropped as unused.
        std::int64_t sum = 0;
        for (const auto& character : value->at("characters")) {
            sum += readIntField(character, "id", 0).value();
            sum += readIntField(character, "level", 0).value();
            sum += readIntField(character, "health", 0).value();
            sum += static_cast<std::int64_t>(readDoubleField(character, "x", 0).value());
            sum += static_cast<std::int64_t>(readDoubleField(character, "speed", 0).value());
            // The bool read adds 0 or 1.
            sum += readBoolField(character, "is_player", false).value();
            // For strings, only their lengths go into the sum.
            sum += static_cast<std::int64_t>(readStringField(character, "name", "").value().size());
            sum += static_cast<std::int64_t>(readStringField(character, "zone_id", "").value().size());
        }
        benchmark::DoNotOptimize(sum);
    }
    // The same byte count as the plain parse, so the two throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message().size()));
}
BENCHMARK(ParseJsonAndReadFields);

}  // namespace

BENCHMARK_MAIN();
