// The quest bootstrap payload and a burst of chat lines, each read beside a plain parse of the
// same bytes in the same run; and the chat log taking lines once its tabs are full.
#include <benchmark/benchmark.h>

#include "game/social/ChatLog.h"
#include "game/social/QuestRecords.h"

namespace {

using talmire::game::json;

// The prefix is followed by i in decimal; for example, ("npc_", 12) gives "npc_12".
std::string named(const char* prefix, int i) { return prefix + std::to_string(i); }

// Builds 500 quest definitions with four kill objectives each, one active player quest per
// definition, and a marker per giver. The text is built once into a static and reused.
const std::string& worldStateQuests() {
    static const std::string text = [] {
        json definitions = json::array();
        json playerQuests = json::array();
        json markers = json::object();
        for (int i = 0; i < 500; ++i) {
            json objectives = json::array();
            json progress = json::array();
            for (int o = 0; o < 4; ++o) {
                // sort_order runs opposite to list order: o = 0 gets 4 and o = 3 gets 1, so a
                // reader that orders by sort_order must reverse the list.
                objectives.push_back({{"id", named("o", o)}, {"type", "kill"}, {"target_id", named("npc_", o)},
                                      {"target_name", "Grey Wolf"}, {"quantity_required", 5}, {"sort_order", 4 - o}});
                // The progress for objective o has count o, so each quest carries counts 0 to 3
                // and none is complete.
                progress.push_back({{"objective_id", named("o", o)}, {"current_count", o}, {"is_complete", false}});
            }
            // The three dialogue fields are 300, 120 and 200 characters long, which puts long
            // strings in every definition.
            definitions.push_back({{"id", named("q", i)}, {"title", "The Wolves of the Northern Meadow"},
                                   {"type", "kill"}, {"giver_npc_id", named("npc_", i)},
                                   {"turnin_npc_id", named("npc_", i + 1)}, {"reward_gold", 150},
                                   {"reward_item_1_id", "pelt"}, {"reward_item_1_qty", 2},
                                   {"dialogue_offer", std::string(300, 'o')},
                                   {"dialogue_progress", std::string(120, 'p')},
                                   {"dialogue_complete", std::string(200, 'c')}, {"is_repeatable", false},
                                   {"objectives", objectives}});
            // Each player quest points at the definition with the same index, and its progress ids
            // match that definition's objective ids.
            playerQuests.push_back({{"id", named("pq", i)}, {"quest_id", named("q", i)}, {"status", "active"},
                                    {"progress", progress}});
            // Markers are keyed by giver id, so 500 distinct keys go into one object.
            markers[named("npc_", i)] = "available";
        }
        return json{{"player_quests", playerQuests}, {"quest_definitions", definitions}, {"quest_markers", markers}}
            .dump();
    }();
    return text;
}

// 1,000 lines in a fixed rotation: i % 3 picks world, local or guild. Names cycle through 40
// players, so Player7 posts 25 lines.
const std::string& chatBurst() {
    static const std::string text = [] {
        json lines = json::array();
        for (int i = 0; i < 1000; ++i) {
            const char* channel = i % 3 == 0 ? "world" : (i % 3 == 1 ? "local" : "guild");
            lines.push_back({{"name", named("Player", i % 40)}, {"message", "Anyone up for the wolf den tonight?"},
                             {"channel", channel}});
        }
        return lines.dump();
    }();
    return text;
}

// The floor for the read below: the same bytes, parsed only.
void PlainParseWorldStateQuests(benchmark::State& state) {
    const std::string& text = worldStateQuests();
    for (auto _ : state) {
        json value = json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Parse and read in one loop; subtracting the plain figure leaves the reader's cost.
void ReadWorldStateQuests(benchmark::State& state) {
    const std::string& text = worldStateQuests();
    for (auto _ : state) {
        json value = json::parse(text);
        auto quests = talmire::game::readWorldStateQuests(value);
        // Reports the reader's own error text if the payload is rejected.
        if (!quests) state.SkipWithError(quests.error().c_str());
        benchmark::DoNotOptimize(quests);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void PlainParseChatBurst(benchmark::State& state) {
    const std::string& text = chatBurst();
    for (auto _ : state) {
        json value = json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    // Counted in lines (1,000 per iteration) rather than bytes, so both chat benchmarks report a
    // per-line rate.
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Parse, read and add: what the world scene does with a chat result.
void ReadChatBurstIntoLog(benchmark::State& state) {
    const std::string& text = chatBurst();
    for (auto _ : state) {
        // A new, empty log each iteration, so every iteration adds the same 1,000 lines from the
        // same state. Constructing the log is part of the time.
        talmire::game::ChatLog log;
        json value = json::parse(text);
        // The result is dereferenced without a check, so a rejected payload here would not be
        // reported the way the quest reader's is.
        auto lines = talmire::game::readChatPayload("resultWorldChat", value, "Me");
        for (auto& line : *lines) log.add(std::move(line));
        benchmark::DoNotOptimize(log);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// One line into a log whose tabs are full: each add drops the oldest line of two tabs.
void ChatLogAddWhenFull(benchmark::State& state) {
    talmire::game::ChatLog log;
    talmire::game::ChatMessage line;
    line.kind = talmire::game::ChatKind::World;
    line.name = "Player";
    line.text = "Anyone up for the wolf den tonight?";
    // The 200 untimed adds fill the log before the loop, so the timed adds all run against a full
    // log.
    for (int i = 0; i < 200; ++i) log.add(line);
    for (auto _ : state) log.add(line);
    // One line per iteration.
    state.SetItemsProcessed(state.iterations());
}

// The quest payloads take milliseconds and the chat payloads microseconds, so each gets its own
// unit.
BENCHMARK(PlainParseWorldStateQuests)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWorldStateQuests)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParseChatBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadChatBurstIntoLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChatLogAddWhenFull);

}  // namespace

BENCHMARK_MAIN();
