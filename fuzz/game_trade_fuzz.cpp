// Market, merchant and station results go through these readers and into the panels' models
// and the station store; whatever they read must leave the models within their rules.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/JsonFields.h"
#include "game/MarketModel.h"
#include "game/MerchantModel.h"
#include "game/StationStore.h"

using namespace talmire::game;

namespace {

void exerciseMarket(const json& payload, const std::vector<InventoryItem>& items) {
    MarketModel market;
    market.open("board", {}, "me", items);
    if (auto listings = readMarketListings(payload)) {
        market.markListingsRequested(1000);
        market.applyListings(std::move(*listings));
        if (!market.listings().empty()) market.selectListing(market.listings().front().id);
        market.buyAll();
        (void)market.buyTotal();
        (void)market.canBuySelected();
    }
    if (auto mine = readMyMarketListings(payload)) {
        market.markMyListingsRequested(1000);
        market.applyMyListings(std::move(mine->listings), mine->uncollected_earnings);
    }
    market.setTab(MarketTab::Sell);
    if (!market.sellRows().empty()) market.selectSellItem(market.sellRows().back().id);
    market.sellAll();
    market.setSellPrice(std::numeric_limits<std::int64_t>::max());
    (void)market.listingFee();
    (void)market.sellProblem();
    (void)readMarketEarningsNotification(payload);
    (void)readMarketAction(payload);
}

void exerciseMerchant(const std::vector<InventoryItem>& items) {
    MerchantModel merchant;
    merchant.open("npc", items, items);
    for (MerchantTab mode : {MerchantTab::Buy, MerchantTab::Sell}) {
        merchant.setMode(mode);
        for (std::int32_t filter = 0; filter < 4; ++filter) {
            merchant.setFilter(filter);
            if (!merchant.rows().empty()) merchant.selectRow(merchant.rows().back().item.id);
            merchant.quantityAll();
            (void)merchant.totalPrice();
        }
    }
}

void exerciseStations(const json& payload) {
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
            now = craftBusyUntil(now, station.zone_channel);
        }
        store.expireTimers(now);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = talmire::core::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    ObjectReader reader(*parsed, "trade");
    const std::vector<InventoryItem> items = reader.optionalInventoryItemArray("items");
    exerciseMarket(*parsed, items);
    exerciseMerchant(items);
    exerciseStations(*parsed);
    return 0;
}
