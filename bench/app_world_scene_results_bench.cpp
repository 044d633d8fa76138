// The world scene's result listener under a mixed stream of 10,000 results (positions, chat,
// vitals batches of 200 records, resultsV1 batches of 100 entries, item gains; every payload JSON
// text inside the event, as the server sends it): through GameSession::update with the scene
// listening, through the session alone, and through World::apply alone, in one run. The results
// come in 500 updates of 20, each 1.5 s after the last, so that one update's floating texts are
// gone by the next as they are in play. Beside them, a burst of 1,000 floating texts at one point.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/SessionFeed.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"
#include "game/hud/FloatingTexts.h"
#include "game/world/World.h"
#include "net/FakeTransport.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"

namespace {

using talmire::app::json;
using talmire::app::testing::SessionFeed;
namespace app = talmire::app;
namespace game = talmire::game;

constexpr int kUpdates = 500;
constexpr int kPerUpdate = 20;
constexpr int kNpcs = 200;
constexpr std::int64_t kUpdateGapMs = 1500;

std::string npc(int i) { return "npc-" + std::to_string(i); }

struct Result {
    std::string name;
    json payload;  // JSON text
};

// One update's results: 12 positions, 4 chat lines, one vitals batch, one resultsV1, two gains.
// The vitals alternate between two values, so every record changes its character's hp.
std::vector<Result> updateResults(int update) {
    std::vector<Result> out;
    for (int i = 0; i < 12; ++i) {
        const int who = (update * 12 + i) % kNpcs;
        out.push_back({"resultUpdateCharacterPositionById",
                       json{{"character_id", npc(who)}, {"x", 100 + (update + i) % 700}, {"y", 50 + i}}.dump()});
    }
    for (int i = 0; i < 4; ++i)
        out.push_back({"resultWorldChat", json{{"channel", "world"}, {"name", "Bo"}, {"message", "hello " + std::to_string(i)}}.dump()});
    json vitals = json::array();
    for (int i = 0; i < kNpcs; ++i)
        vitals.push_back({{"character_id", npc(i)}, {"vital_hp", update % 2 == 0 ? 60 : 70}, {"vital_mp", 10}});
    out.push_back({"resultUpdateCharacterVitalsById", vitals.dump()});
    json batch = json::array();
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0) {
            batch.push_back({{"action", "noticeMessage"}, {"message", "notice " + std::to_string(i)}});
        } else {
            batch.push_back({{"action", "uiViewLastTargetCharacterSell"}, {"message", {{"goldEarned", 0}}}});
        }
    }
    out.push_back({"resultsV1", batch.dump()});
    for (int i = 0; i < 2; ++i) {
        const json item = {{"id", "inv-" + std::to_string(i)}, {"item_id", "ore"}, {"quantity", 2}, {"slot_index", 3 + i},
                           {"item", {{"id", "ore"}, {"name", "Copper Ore"}, {"type", "material"}, {"value", 5}}}};
        out.push_back({"resultCreateCharacterInventoryItem", json::array({{{"inventory_item", item}}}).dump()});
    }
    return out;
}

const std::vector<std::vector<Result>>& allResults() {
    static const std::vector<std::vector<Result>> results = [] {
        std::vector<std::vector<Result>> out;
        for (int u = 0; u < kUpdates; ++u) out.push_back(updateResults(u));
        return out;
    }();
    return results;
}

const std::vector<std::vector<std::string>>& allFrames() {
    static const std::vector<std::vector<std::string>> frames = [] {
        std::vector<std::vector<std::string>> out;
        for (const auto& update : allResults()) {
            auto& framesOfUpdate = out.emplace_back();
            for (const Result& r : update) framesOfUpdate.push_back(SessionFeed::frame(r.name, r.payload));
        }
        return out;
    }();
    return frames;
}

std::vector<Result> bootstrapResults() {
    json characters = json::array({{{"id", "c-1001"}, {"name", "Ayla"}, {"type", "player"}, {"x", 480}, {"y", 320},
                                    {"vital_hp", 100}, {"vital_hp_max", 100}}});
    for (int i = 0; i < kNpcs; ++i)
        characters.push_back({{"id", npc(i)}, {"type", "npc_monster"}, {"x", (i % 20) * 50}, {"y", (i / 20) * 50},
                              {"vital_hp", 80}, {"vital_hp_max", 100}});
    return {{"resultWorldState_MyCharacter", json{{"character_id", "c-1001"}, {"zone_id", "z"}}.dump()},
            {"resultWorldState_Characters", characters.dump()}};
}

// A game session on a scripted transport, past the handshake, with or without a world scene
// listening. The scene is built as the loading scene hands it over, but never entered: only its
// result listener runs.
class ListenedSession {
public:
    explicit ListenedSession(bool withScene) {
        auto owned = std::make_unique<talmire::net::testing::FakeTransport>();
        fake = owned.get();
        auto game = std::make_unique<app::GameSession>(std::move(owned), clock, "ayla", "c-1001",
                                                       talmire::net::AccountSession{"sid=x"},
                                                       talmire::net::Session{"sid=x", "http://127.0.0.1:9", "dev"});
        game->connect();
        fake->text(R"(0{"sid":"s","pingInterval":25000,"pingTimeout":20000})");
        fake->text("40");
        game->update();
        session = game.get();
        if (withScene && window.ok()) {
            services.clock = &clock;
            services.wallClock = &clock;
            talmire::assets::AssetStoreConfig store;
            store.cacheDir = folder.path() / "cache";
            store.shippedDir = folder.path() / "shipped";
            store.clock = &clock;
            store.startWorkers = false;
            auto art = std::make_unique<app::ZoneArt>(*window.renderer, store);
            scene = std::make_unique<app::WorldScene>(services, std::move(game), std::move(art));
        } else {
            ownedSession = std::move(game);
        }
        for (const Result& r : bootstrapResults()) fake->text(SessionFeed::frame(r.name, r.payload));
        session->update();
        fake->takeSent();
    }

    // One pass over every result; false when the connection did not stay up.
    bool run(benchmark::State& state) {
        for (const auto& frames : allFrames()) {
            state.PauseTiming();
            for (const std::string& frame : frames) fake->text(frame);
            fake->text("2");  // the server's engine.io ping keeps the connection alive
            clock.advance(kUpdateGapMs);
            state.ResumeTiming();
            do session->update();
            while (session->connection.hasBacklog());
        }
        state.PauseTiming();
        fake->takeSent();
        state.ResumeTiming();
        return session->connection.state() == talmire::net::GameConnection::State::Bootstrapping ||
               session->connection.state() == talmire::net::GameConnection::State::InWorld;
    }

    talmire::testing::TestWindow window{320, 240};
    talmire::testsupport::FakeClock clock{1000};
    talmire::testsupport::TempDir folder;
    app::Services services;
    talmire::net::testing::FakeTransport* fake = nullptr;
    app::GameSession* session = nullptr;
    std::unique_ptr<app::GameSession> ownedSession;
    std::unique_ptr<app::WorldScene> scene;
};

void BM_SessionWithSceneListener(benchmark::State& state) {
    ListenedSession listened(true);
    if (!listened.scene) {
        state.SkipWithError("no window for the scene (run under Xvfb or with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    for (auto _ : state)
        if (!listened.run(state)) state.SkipWithError("the connection was lost");
    state.SetItemsProcessed(state.iterations() * kUpdates * kPerUpdate);
}
BENCHMARK(BM_SessionWithSceneListener)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SessionAlone(benchmark::State& state) {
    ListenedSession listened(false);
    for (auto _ : state)
        if (!listened.run(state)) state.SkipWithError("the connection was lost");
    state.SetItemsProcessed(state.iterations() * kUpdates * kPerUpdate);
}
BENCHMARK(BM_SessionAlone)->Unit(benchmark::kMillisecond)->MinTime(3);

// The World applying the same payloads (JSON text) without the session or any listener.
void BM_WorldAlone(benchmark::State& state) {
    talmire::testsupport::FakeClock clock{1000};
    game::World world(&clock);
    for (const Result& r : bootstrapResults()) world.apply(r.name, json(r.payload));
    for (auto _ : state) {
        for (const auto& update : allResults()) {
            clock.advance(kUpdateGapMs);
            for (const Result& r : update) benchmark::DoNotOptimize(world.apply(r.name, r.payload));
        }
    }
    state.SetItemsProcessed(state.iterations() * kUpdates * kPerUpdate);
}
BENCHMARK(BM_WorldAlone)->Unit(benchmark::kMillisecond)->MinTime(3);

// 1,000 texts added at one point in one moment (each add counts the texts already rising there),
// then one frame's prune and the motion of every text.
void BM_FloatingTextsBurst(benchmark::State& state) {
    const std::string text = "123";
    for (auto _ : state) {
        game::FloatingTexts texts(1);
        for (int i = 0; i < 1000; ++i) texts.add(0, text, {480, 320}, 5000);
        benchmark::DoNotOptimize(texts.prune(5016));
        double rise = 0;
        for (const auto& entry : texts.entries()) rise += game::FloatingTexts::motion(entry, 5016).rise;
        benchmark::DoNotOptimize(rise);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FloatingTextsBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a display the scene's renderer runs on SDL's offscreen driver.
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
