// Every model result goes through World::apply: the input is a result name, a newline, and the
// payload bytes (JSON text). It is applied as a value when it parses and always as a string, to a
// world that already holds characters, abilities, stations and quests, which then ticks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/World.h"

using namespace talmire::game;

namespace {

class FixedClock final : public talmire::core::Clock {
public:
    std::int64_t now() const override { return 1000; }
};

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
    for (const auto& [name, payload] : results) world.apply(name, json::parse(payload));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const std::string_view name = input.substr(0, newline);
    const std::string text(input.substr(newline + 1));

    FixedClock clock;
    World world(&clock);
    bootstrap(world);
    if (auto parsed = talmire::core::parseJson(text)) world.apply(name, *parsed);
    world.apply(name, json(text));
    world.tick();
    return 0;
}
