// The world-scene frame that takes in a text of 15 MB, beside a frame that takes in nothing, in one
// run and in the world of the world-scene frame benchmark (WorldSceneRig.h). A text comes as each
// kind the server may send it in: another player's name and the own one (name plate, radar, target
// frame), a chat line, a war-zone notice, a guild's message of the day (guild window open), and a
// quest's dialogue (its window open); each as a JSON value and as JSON text inside a string. The
// frame is decoded beforehand, as the transport's network thread would; what is timed is the App's
// frame that handles it and draws it: main-thread CPU (`main_cpu_ms`, the goal's measure), and the
// bytes the main thread allocates in it (`main_alloc_mb`; each copy of the text adds 15).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "CpuTime.h"
#include "WorldSceneRig.h"
#include "app/panels/GuildPanel.h"
#include "game/social/ChatLog.h"
#include "game/play/QuestDialogModel.h"
#include "game/world/World.h"
#include "support/AllocationCounter.h"

namespace {

using namespace talmire;
using app::json;
using Bench = talmire::bench::WorldSceneRig;

constexpr std::size_t kTextBytes = 15'000'000;
constexpr const char* kQuestNpc = "npc-quest";

enum Kind : int { None, OtherName, OwnName, ChatLine, WarZoneNotice, GuildMotd, QuestDialogue, KindCount };
const char* const kKindNames[] = {"nothing",          "another player's name", "own name",           "chat line",
                                  "war-zone notice", "message of the day",    "quest dialogue"};

Bench& bench() {
    static Bench instance("Talmire huge text frame");
    return instance;
}

const std::string& hugeText() {
    static const std::string text = [] {
        std::string t;
        t.reserve(kTextBytes);
        while (t.size() + 10 <= kTextBytes) t += "The keep! ";
        t.resize(kTextBytes, '!');
        return t;
    }();
    return text;
}

// The result that carries `text` as `kind`, and whether the scene has taken it in.
struct Result {
    const char* name;
    json payload;
};

Result resultOf(Kind kind, const std::string& text) {
    switch (kind) {
        case OtherName: {
            json other = Bench::character("huge-name", text, Bench::kOwnX + 80, Bench::kOwnY, 2);
            return {"resultAddCharacter", std::move(other)};
        }
        case OwnName:
            return {"resultWorldState_Characters",
                    Bench::characterList(Bench::character("c-1001", text, Bench::kOwnX, Bench::kOwnY, 0))};
        case ChatLine: return {"resultSendMessage", {{"channel", "world"}, {"name", "Bo"}, {"message", text}}};
        case WarZoneNotice: return {"resultWarZoneAnnounce", {{"message", text}}};
        case GuildMotd:
            return {"resultGuildInfo", {{"guild_id", "g-1"}, {"name", "Night Watch"}, {"tag", "NW"}, {"motd", text}, {"rank_id", 1}}};
        case QuestDialogue:
            return {"resultQuestDialogue",
                    {{"npc_id", kQuestNpc}, {"status", "offer"}, {"quest_id", "q-1"}, {"quest_title", "The Keep"},
                     {"quest_type", "kill"}, {"dialogue", text}, {"objectives", json::array()}}};
        default: return {"", nullptr};
    }
}

bool takenIn(Kind kind, Bench& b) {
    game::World& world = b.scene->gameSession().world;
    const auto nameSize = [&](const char* id) {
        const game::Character* c = world.findCharacter(id);
        return c != nullptr ? c->name.size() : 0;
    };
    switch (kind) {
        case OtherName: return nameSize("huge-name") == kTextBytes;
        case OwnName: return nameSize("c-1001") == kTextBytes;
        case ChatLine:
        case WarZoneNotice: return !b.scene->chat().tab(0).empty() && b.scene->chat().tab(0).back().text.size() == kTextBytes;
        case GuildMotd: return world.guild && world.guild->motd.size() == kTextBytes;
        case QuestDialogue:
            return b.scene->questDialogModel().open && b.scene->questDialogModel().dialogue.dialogue.size() == kTextBytes;
        default: return true;
    }
}

// Puts back what the last iteration changed, so that every iteration takes in the text afresh.
void putBack(Kind kind, Bench& b) {
    switch (kind) {
        case OtherName: b.feed->push("resultRemoveCharacter", json{{"character_id", "huge-name"}}); break;
        case OwnName: b.feed->push("resultWorldState_Characters", resultOf(OwnName, "Ayla").payload); break;
        case GuildMotd: b.feed->push("resultGuildInfo", resultOf(GuildMotd, "Hold the gate").payload); break;
        case QuestDialogue: b.scene->questDialogModel().close(); break;
        default: break;
    }
    b.frame();
    b.scene->chat().clear(0);
    if (kind == QuestDialogue) b.scene->questDialogModel().pendingNpcId = kQuestNpc;
    b.frame();
}

void HugeTextFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const auto kind = static_cast<Kind>(state.range(0));
    const bool asText = state.range(1) != 0;
    state.SetLabel(std::string(kKindNames[kind]) + (asText ? ", JSON text" : ", JSON value"));
    // Decoded as the transport's network thread decodes it, before the frame that handles it.
    b.feed->transport().decodesTexts = true;
    if (kind == GuildMotd) {
        b.feed->push("resultGuildInfo", resultOf(GuildMotd, "Hold the gate").payload);
        b.frame();
        b.scene->widgets().guildPanel->visible = true;
    }
    if (kind == QuestDialogue) {
        // A quest giver beside the own character, asked for its quest.
        json npc = Bench::character(kQuestNpc, "Elder", Bench::kOwnX + 40, Bench::kOwnY, 1);
        npc["type"] = "npc";
        b.feed->push("resultAddCharacter", npc);
        b.frame();
        b.frame();
        b.scene->questDialogModel().pendingNpcId = kQuestNpc;
    }

    double cpu = 0;
    std::int64_t allocated = 0;
    bool allTakenIn = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind != None) {
            Result result = resultOf(kind, hugeText());
            b.feed->push(result.name, asText ? json(result.payload.dump()) : std::move(result.payload));
        }
        // The timed frame runs exactly one fixed update (a frame of 16 or 17 ms owes 480 to 510
        // thousandths of a step), the one whose pump handles the result.
        b.app->fixedStep->accumulator = 600;
        const double cpuBefore = talmire::bench::threadCpuSeconds();
        const std::int64_t allocatedBefore = testsupport::threadAllocatedBytes();
        state.ResumeTiming();
        b.frame();
        state.PauseTiming();
        cpu += talmire::bench::threadCpuSeconds() - cpuBefore;
        allocated += testsupport::threadAllocatedBytes() - allocatedBefore;
        allTakenIn = allTakenIn && takenIn(kind, b);
        if (kind != None) putBack(kind, b);
        state.ResumeTiming();
    }
    if (kind == GuildMotd) b.scene->widgets().guildPanel->visible = false;
    if (!allTakenIn) state.SkipWithError("the text was not taken in by the frame");
    const double n = static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] = cpu * 1e3 / n;
    state.counters["main_alloc_mb"] = static_cast<double>(allocated) / 1e6 / n;
}

void kinds(benchmark::internal::Benchmark* b) {
    b->Args({None, 0});
    for (int kind = OtherName; kind < KindCount; ++kind) {
        b->Args({kind, 0});
        b->Args({kind, 1});
    }
}
BENCHMARK(HugeTextFrame)->Apply(kinds)->ArgNames({"kind", "text"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
