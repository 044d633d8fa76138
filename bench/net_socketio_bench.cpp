// Decoding event frames (fast path and general path, beside a plain nlohmann parse of the same
// frames) and releasing from a send throttle holding 1,000 messages.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Clock.h"
#include "net/SendThrottle.h"
#include "net/SocketIoClient.h"

namespace {

using talmire::net::SocketIoClient;

// The size of each frame set; every timed iteration decodes all of them.
constexpr int kFrames = 10000;

// Chat lines: the two-string event the fast path takes (about 90 bytes each).
std::vector<std::string> chatFrames() {
    // Each frame is the "42" event prefix and a two-element JSON array. The index is appended so
    // that no two frames are identical.
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back("42[\"resultChatMessage\",\"Brisk: anyone up for the mines near Saltmarsh? bring picks " +
                         std::to_string(i) + "\"]");
    return frames;
}

// Movement updates: an event with an object payload (about 150 bytes each).
std::vector<std::string> movementFrames() {
    // Ids cycle over 50 values, x over 300 and y over 170, and ts rises by one per frame.
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back("42[\"resultCharacterMoved\",{\"id\":\"c-" + std::to_string(1000 + i % 50) +
                         "\",\"x\":" + std::to_string(400 + i % 300) + ".5,\"y\":" + std::to_string(200 + i % 170) +
                         ".25,\"dir\":\"downleft\",\"anim\":\"walk_downleft\",\"speed\":96,\"ts\":" +
                         std::to_string(1715000000123LL + i) + "}]");
    return frames;
}

// The total byte count is summed once, outside the timing. It is then multiplied by the iteration
// count for the bytes-per-second figure.
void decodeAll(benchmark::State& state, const std::vector<std::string>& frames) {
    std::size_t bytes = 0;
    for (const auto& f : frames) bytes += f.size();
    for (auto _ : state) {
        for (const auto& frame : frames) {
            auto decoded = SocketIoClient::handleEnginePacket(frame);
            // Keeps each decode result alive so the decode cannot be optimised away.
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void plainParseAll(benchmark::State& state, const std::vector<std::string>& frames) {
    std::size_t bytes = 0;
    for (const auto& f : frames) bytes += f.size();
    for (auto _ : state) {
        for (const auto& frame : frames) {
            // Starting two characters in skips the "42" prefix, so nlohmann parses only the JSON
            // array. With exceptions off, malformed input yields a discarded value instead of
            // throwing.
            auto value = nlohmann::json::parse(frame.begin() + 2, frame.end(), nullptr, false);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Each wrapper builds its frames once per benchmark, before the timed loop starts.
void DecodeFastPath(benchmark::State& state) { decodeAll(state, chatFrames()); }
void PlainParseChatFrames(benchmark::State& state) { plainParseAll(state, chatFrames()); }
void DecodeGeneralPath(benchmark::State& state) { decodeAll(state, movementFrames()); }
void PlainParseMovementFrames(benchmark::State& state) { plainParseAll(state, movementFrames()); }
BENCHMARK(DecodeFastPath)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParseChatFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeGeneralPath)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParseMovementFrames)->Unit(benchmark::kMillisecond);

// now() returns a time that nothing here advances, so the throttle never sees time pass.
class StillClock final : public talmire::core::Clock {
public:
    std::int64_t now() const override { return time; }
    std::int64_t time = 0;
};

// 1,000 messages of unlimited classes: one call releases them all.
void TakeReadyAllReleased(benchmark::State& state) {
    StillClock clock;
    talmire::net::SendThrottle throttle(clock);
    for (auto _ : state) {
        // Enqueueing is left out of the timing, so only takeReady is measured.
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) throttle.enqueue({"requestEmote", i});
        state.ResumeTiming();
        auto released = throttle.takeReady();
        benchmark::DoNotOptimize(released);
    }
    // Each iteration counts the 1,000 messages released by its one call.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(TakeReadyAllReleased)->Unit(benchmark::kMicrosecond);

// 1,000 chat messages backed up: every frame's call walks them and releases none.
void TakeReadyBackedUp(benchmark::State& state) {
    StillClock clock;
    talmire::net::SendThrottle throttle(clock);
    // Because the clock never moves, the budget freed by the call below never returns. Each timed
    // call therefore walks the same 1,000 waiting messages.
    for (int i = 0; i < 1002; ++i) throttle.enqueue({"requestSendMessage", "line " + std::to_string(i)});
    benchmark::DoNotOptimize(throttle.takeReady());  // the two that fit
    for (auto _ : state) {
        auto released = throttle.takeReady();
        benchmark::DoNotOptimize(released);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(TakeReadyBackedUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
