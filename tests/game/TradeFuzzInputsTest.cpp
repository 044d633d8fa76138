// Replays the trade fuzzer's seeds and every input it ever found failing through the market,
// merchant and station readers and models: each must read or give an error, never crash, and the
// models must keep their limits.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "core/JsonFields.h"
#include "game/MarketModel.h"
#include "game/MerchantModel.h"
#include "game/StationStore.h"

namespace talmire::game {
namespace {

// Drives the market from one payload: it opens on "board" for "me" with the payload's items,
// applies whatever listings it holds, then runs the buy and sell paths. It checks that no
// remaining count, buy quantity or fee goes negative.
void replayMarket(const json& payload, const std::vector<InventoryItem>& items, const std::string& name) {
    MarketModel market;
    market.open("board", {}, "me", items);
    if (auto listings = readMarketListings(payload)) {
        market.markListingsRequested(1000);
        market.applyListings(std::move(*listings));
        for (const MarketListing& listing : market.listings()) EXPECT_GE(listing.remaining(), 0) << name;
        // The first listing is selected so that buyAll has something to act on.
        if (!market.listings().empty()) market.selectListing(market.listings().front().id);
        market.buyAll();
        EXPECT_GE(market.buyQuantity(), 0) << name;
        (void)market.buyTotal();
    }
    if (auto mine = readMyMarketListings(payload)) {
        market.markMyListingsRequested(1000);
        market.applyMyListings(std::move(mine->listings), mine->uncollected_earnings);
    }
    market.setTab(MarketTab::Sell);
    if (!market.sellRows().empty()) market.selectSellItem(market.sellRows().back().id);
    market.sellAll();
    // The highest int64 price pushes the fee calculation to its limit, and the fee must still not
    // come out negative.
    market.setSellPrice(std::numeric_limits<std::int64_t>::max());
    EXPECT_GE(market.listingFee(), 0) << name;
    (void)market.sellProblem();
    (void)readMarketEarningsNotification(payload);
    (void)readMarketAction(payload);
}

// Opens a merchant with the payload's items as both its stock and the own items. For each mode and
// the filters 0 to 3 it picks the last row and takes all, checking the quantity never goes
// negative.
void replayMerchant(const std::vector<InventoryItem>& items, const std::string& name) {
    MerchantModel merchant;
    merchant.open("npc", items, items);
    for (MerchantTab mode : {MerchantTab::Buy, MerchantTab::Sell}) {
        merchant.setMode(mode);
        for (std::int32_t filter = 0; filter < 4; ++filter) {
            merchant.setFilter(filter);
            if (!merchant.rows().empty()) merchant.selectRow(merchant.rows().back().item.id);
            merchant.quantityAll();
            EXPECT_GE(merchant.quantity(), 0) << name;
            (void)merchant.totalPrice();
        }
    }
}

// For each station kind the payload can be read as, replaces that kind in a store. It then feeds
// every station's own fuzzed numbers in as states, times and growth stages, and expires the
// timers.
void replayStations(const json& payload) {
    StationStore store;
    std::int64_t now = 1000;
    for (const StationKindInfo& info : kStationKinds) {
        auto stations = readStationSnapshot(payload, info.kind);
        if (!stations) continue;
        store.replaceKind(info.kind, *stations, "");
        for (const Station& station : *stations) {
            store.setCookingFireState(station.id, station.state, now);
            store.startTimer(station.id, craftBusyUntil(now, station.brew_time_minutes), station.character_id);
            store.finishTimer(station.id, cookCompleteUntil(station.growth_stage));
            store.setPlotGrowthStage(station.id, station.growth_stage);
            store.update(station);
            (void)stationStateName(station, store.findTimer(station.id), now);
            (void)stationFootprint(station, station.x, station.y);
            // now moves on by craftBusyUntil with the zone channel as its second argument, so each
            // station sees a time built from the fuzzed numbers before it.
            now = craftBusyUntil(now, station.zone_channel);
        }
        store.expireTimers(now);
        // After expiry, every timer still held must belong to a station the store knows.
        for (const auto& [id, timer] : store.timers()) EXPECT_TRUE(store.findStation(id) != nullptr) << id;
    }
}

TEST(FuzzInputs, TradeResults) {
    const auto dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "game_trade_fuzz";
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (!file.is_regular_file()) continue;
        const auto bytes = core::readFileBytes(file.path());
        ASSERT_TRUE(bytes.has_value()) << file.path();
        ++replayed;
        const auto payload = core::parseJson(*bytes);
        if (!payload) continue;
        ObjectReader reader(*payload, "trade");
        // One item list from the payload feeds both the market and the merchant replay.
        const std::vector<InventoryItem> items = reader.optionalInventoryItemArray("items");
        replayMarket(*payload, items, file.path().string());
        replayMerchant(items, file.path().string());
        replayStations(*payload);
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::game
