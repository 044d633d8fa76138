// The own character's bag as the server sends it whole (a full bag of 200 stacks and seven
// equipped items), read and applied, beside a plain parse of the same text; and one created
// item added to a full bag and taken away again, the worst case of the merge search.
#include <benchmark/benchmark.h>

#include "core/JsonFields.h"
#include "game/items/ItemMessages.h"

namespace {

using talmire::core::json;
using namespace talmire::game;

json itemDefinition(int i) {
    return {{"id", "item_" + std::to_string(i % 40)},
            {"name", "Item " + std::to_string(i % 40)},
            {"type", i % 5 == 0 ? "consumable" : "material"},
            {"description", "A thing found in the meadow, worth a few coins."},
            {"image_filepath", "img/items/item_" + std::to_string(i % 40) + ".webp"},
            {"value", 10 + i},
            {"is_stackable", true},
            {"bonus_str", i % 3},
            {"armor", i % 2}};
}

const std::string& characterMessage() {
    static const std::string text = [] {
        json items = json::array();
        for (int i = 0; i < 200; ++i) {
            items.push_back({{"id", "entry_" + std::to_string(i)},
                             {"quantity", 1 + i % 20},
                             {"slot_index", i},
                             {"item", itemDefinition(i)}});
        }
        json equipment = json::object();
        for (const char* slot : {"head", "chest", "legs_feet", "main_hand", "off_hand", "accessory_1", "accessory_2"}) {
            json definition = itemDefinition(0);
            definition["equipment_slot"] = slot;
            definition["is_stackable"] = false;
            equipment[slot] = {{"id", std::string("worn_") + slot}, {"uses_remaining", 30}, {"item", definition}};
        }
        return json{{"id", "me"}, {"name", "Ann"}, {"inventory_items", items}, {"equipment", equipment}}.dump();
    }();
    return text;
}

void PlainNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        json value = json::parse(characterMessage());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(characterMessage().size()));
}
BENCHMARK(PlainNlohmannParse);

void ParseAndReplaceInventory(benchmark::State& state) {
    Inventory inventory;
    for (auto _ : state) {
        auto value = talmire::core::parseJson(characterMessage());
        auto read = readCharacterInventory(*value);
        if (!read) {
            state.SkipWithError(read.error().c_str());
            break;
        }
        // As the world model applies it: the read parts move into the own inventory.
        inventory.replace(std::move(*read).items(), std::move(*read).equipment());
        benchmark::DoNotOptimize(inventory);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(characterMessage().size()));
}
BENCHMARK(ParseAndReplaceInventory);

void AddAndRemoveOnFullBag(benchmark::State& state) {
    auto read = readCharacterInventory(*talmire::core::parseJson(characterMessage()));
    Inventory inventory = std::move(*read);
    // A new stack of an item the bag does not hold, in a cell no entry has: every search runs
    // to the end before the entry is appended; taking it away again scans the bag once more.
    InventoryItem added;
    added.id = "new_entry";
    added.item_id = "unknown_item";
    added.slot_index = 199;
    for (auto _ : state) {
        inventory.addItem(added);
        inventory.removeQuantity("new_entry", 1);
        benchmark::DoNotOptimize(inventory);
    }
}
BENCHMARK(AddAndRemoveOnFullBag);

}  // namespace

BENCHMARK_MAIN();
