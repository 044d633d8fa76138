// The merchant and market panels take the lists again on every panel refresh. Each refresh is
// timed beside its floor: copying the same lists, which every refresh does anyway.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"

namespace {

using talmire::game::InventoryItem;

// entries picks an item type by i % 8, with 8 strings in the list.
constexpr const char* kTypes[] = {"equipment", "consumable", "seed", "crop", "knowledge", "tool", "mount_deed", "junk"};

// A full bag of 200 entries (gold and partly used tools among them), or a merchant's stock of 60.
std::vector<InventoryItem> entries(int count, const char* prefix) {
    std::vector<InventoryItem> items;
    for (int i = 0; i < count; ++i) {
        InventoryItem item;
        item.id = prefix + std::to_string(i);
        // The other entries share 40 definitions, so def-1 appears at i = 1, 41, 81 and so on.
        item.item_id = i % 50 == 0 ? std::string(talmire::game::kGoldItemId) : "def-" + std::to_string(i % 40);
        item.quantity = 1 + i % 20;
        item.item.id = item.item_id;
        item.item.name = "Item name " + std::to_string((i * 37) % 101);
        item.item.type = i % 50 == 0 ? "currency" : kTypes[i % 8];
        item.item.description = "A description long enough to need its own allocation, as real ones do.";
        item.item.image_filepath = "img/items/" + item.item.id + ".webp";
        // Every ninth entry (0, 9, 18 ...) has no value set.
        if (i % 9 != 0) item.item.value = 5 + (i * 13) % 300;
        // Entries with i % 3 == 0 are not stackable.
        item.item.is_stackable = i % 3 != 0;
        if (item.item.type == "tool") {
            item.item.max_uses = 50;
            if (i % 2 == 0) item.uses_remaining = i % 50;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The floor for both merchant runs: copying the 60-entry stock and the 200-entry bag.
void CopyLists(benchmark::State& state) {
    const auto stock = entries(60, "s");
    const auto own = entries(200, "o");
    for (auto _ : state) {
        std::vector<InventoryItem> a = stock;
        std::vector<InventoryItem> b = own;
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(CopyLists);

void MerchantSetLists(benchmark::State& state) {
    const auto stock = entries(60, "s");
    const auto own = entries(200, "o");
    talmire::game::MerchantModel merchant;
    // The model is opened and given a selection once, outside the timing, so each timed refresh
    // runs with a row already selected.
    merchant.open("npc", stock, own);
    // Argument 0 runs the Buy tab and argument 1 the Sell tab.
    merchant.setMode(state.range(0) == 0 ? talmire::game::MerchantTab::Buy : talmire::game::MerchantTab::Sell);
    merchant.selectRow(merchant.rows().front().item.id);
    for (auto _ : state) {
        merchant.setLists(stock, own);
        benchmark::DoNotOptimize(merchant.rows().data());
    }
}
BENCHMARK(MerchantSetLists)->Arg(0)->Arg(1)->ArgName("sell");

// The floor for the market run, which takes only the bag.
void CopyBag(benchmark::State& state) {
    const auto own = entries(200, "o");
    for (auto _ : state) {
        std::vector<InventoryItem> b = own;
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(CopyBag);

void MarketSetInventory(benchmark::State& state) {
    const auto own = entries(200, "o");
    talmire::game::MarketModel market;
    // The market is opened with an empty second argument, and the Sell tab and the last sell row
    // are chosen before timing, so each refresh runs with that selection set.
    market.open("board", {}, "me", own);
    market.setTab(talmire::game::MarketTab::Sell);
    market.selectSellItem(market.sellRows().back().id);
    for (auto _ : state) {
        market.setInventory(own);
        benchmark::DoNotOptimize(market.sellRows().data());
    }
}
BENCHMARK(MarketSetInventory);

}  // namespace

BENCHMARK_MAIN();
