// Every model result goes through World::apply (see GameWorldInput.h), to a world that already
// holds characters, abilities, stations and quests; a miscounted malformed result stops the run
// like a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameWorldInput.h"
#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/world/World.h"

using namespace talmire::game;

namespace {

// Reports the same time, 1000, on every call, so anything the world times from the clock comes out
// the same for a given input.
class FixedClock final : public talmire::core::Clock {
public:
    std::int64_t now() const override { return 1000; }
};

// Applies these results in the listed order before any input is fed. Later entries name ids set by
// earlier ones: both characters use spritesheet "hero", the station sits in zone "z1", and the
// walk moves "orc".
void bootstrap(World& world) {
    const std::pair<const char*, const char*> results[] = {
        {"resultSpritesheetRegistry", R"([{"id":"hero","colliders":[{"type":"rect","width":10,"height":10}],
            "animations":[{"title":"death","steps":[{},{}]},{"title":"bowshot_right","steps":[{}]}]}])"},
        {"resultWorldState_MyCharacter", R"({"character_id":"me","zone_id":"z1"})"},
        {"resultWorldState_Zones", R"([{"id":"z1"}])"},
        {"resultWorldState_Characters", R"([{"id":"me","type":"player","vital_hp":10,"spritesheet":{"id":"hero"}},
            {"id":"orc","type":"npc_monster","vital_hp":5,"x":30,"spritesheet":{"id":"hero"}}])"},
        {"resultWorldState_Abilities", R"([{"id":"a1","name":"Fire","is_spell":true,"cooldown_ms":5},
            {"id":"m1","name":"Slash","is_melee":true}])"},
        {"resultWorldState_ZoneItems", R"([{"id":"zi1"}])"},
        {"resultWorldState_SmithingStations", R"([{"id":"anvil1","zone_id":"z1"}])"},
        {"resultWorldState_Quests", R"({"player_quests":[{"quest_id":"q1"}]})"},
        {"resultFactionStanding", R"({"scale":{},"factions":[{"id":"f1"}]})"},
        {"resultCharacterWalkTo", R"({"options":{"character_id":"orc","x":500,"y":5}})"},
    };
    // Each payload is parsed into JSON and handed to World::apply under its result name.
    for (const auto& [name, payload] : results) world.apply(name, json::parse(payload));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = splitWorldInput(std::string_view(reinterpret_cast<const char*>(data), size));
    // Input that splitWorldInput cannot split ends the run at once with 0, as a finished run.
    if (!input) return 0;
    FixedClock clock;
    // A fresh world is built for every input, so no state from one run reaches the next.
    World world(&clock);
    bootstrap(world);
    feedWorldInput(world, *input, [](bool holds, std::string_view) {
        // A check that does not hold traps the process, so it is recorded like a crash; the
        // check's text is ignored.
        if (!holds) __builtin_trap();
    });
    return 0;
}
