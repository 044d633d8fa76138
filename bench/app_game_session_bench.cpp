// One frame's update draining 10,000 small position events (JSON text inside the event, as the
// server sends them) through one listener and the World, beside decoding the same frames alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/SessionFeed.h"
#include "net/SocketIoClient.h"

namespace {

using talmire::app::json;
using talmire::app::testing::SessionFeed;

constexpr int kEvents = 10000;
constexpr int kCharacters = 50;

std::string npc(int i) { return "npc-" + std::to_string(i); }

const std::vector<std::string>& positionFrames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        out.reserve(kEvents);
        for (int i = 0; i < kEvents; ++i) {
            const json position{{"character_id", npc(i % kCharacters)}, {"x", 100 + i % 700}, {"y", 50 + i % 300}};
            out.push_back(SessionFeed::frame("resultUpdateCharacterPositionById", position.dump()));
        }
        return out;
    }();
    return frames;
}

void bootstrap(SessionFeed& feed) {
    json characters = json::array({{{"id", "c-1001"}, {"type", "player"}, {"x", 480}, {"y", 320}}});
    for (int i = 0; i < kCharacters; ++i)
        characters.push_back({{"id", npc(i)}, {"type", "npc_monster"}, {"x", i}, {"y", i}});
    feed.push("resultWorldState_MyCharacter", json{{"character_id", "c-1001"}, {"zone_id", "z"}}.dump());
    feed.push("resultWorldState_Characters", characters.dump());
    feed.session().update();
}

void BM_UpdateDrainsPositionEvents(benchmark::State& state) {
    SessionFeed feed(SessionFeed::Budget::Shipped);
    bootstrap(feed);
    std::int64_t seen = 0;
    feed.session().listeners.push_back([&seen](std::string_view, const json&) { ++seen; });
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& frame : positionFrames()) feed.pushFrame(frame);
        state.ResumeTiming();
        // A pump handles a bounded share of a burst; the rest waits for the next updates.
        do feed.session().update();
        while (feed.session().connection.hasBacklog());
        state.PauseTiming();
        feed.transport().takeSent();
        state.ResumeTiming();
    }
    if (seen != static_cast<std::int64_t>(state.iterations()) * kEvents) state.SkipWithError("events were lost");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UpdateDrainsPositionEvents)->Unit(benchmark::kMillisecond);

// The socket.io decoding of the same frames, and that plus parsing the JSON text inside.
void BM_DecodeFramesAlone(benchmark::State& state) {
    const bool parsePayload = state.range(0) != 0;
    for (auto _ : state) {
        for (const auto& frame : positionFrames()) {
            auto decoded = talmire::net::SocketIoClient::handleEnginePacket(frame);
            if (parsePayload && decoded && decoded->data.is_string())
                benchmark::DoNotOptimize(json::parse(decoded->data.get_ref<const std::string&>()));
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DecodeFramesAlone)->Arg(0)->Arg(1)->ArgName("parse_payload")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
