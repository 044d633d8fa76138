/*
 * Feeds one JSON payload through three independent models, in the order market, merchant, station
 * store; the inventory items read from "items" are shared by the market and the merchant. Each
 * part applies what was read, then pushes the model to its extremes (buying and selling
 * everything, the largest price, every filter) before checking that quantities, fees and timers
 * stay within their rules. Readers whose results are not used are still called, so the fuzzer
 * reaches their parsing.
 */
#pragma once
// Market, merchant and station results go through these readers and into the panels' models and
// the station store; whatever they read must leave the models within their rules. check(holds,
// what) is called for each of those rules; shared by the fuzz target and the test that replays its
// kept inputs.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/JsonFields.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/crafting/StationStore.h"

namespace talmire::game {

template <class Check>
void exerciseMarket(const json& payload, const std::vector<InventoryItem>& items, Check& check) {
    MarketModel market;
    market.open("board", {}, "me", items);
    if (auto listings = readMarketListings(payload)) {
        market.markListingsRequested(1000);
        market.applyListings(std::move(*listings));
        for (const MarketListing& listing : market.listings())
            check(listing.remaining() >= 0, "listing remaining not negative");
        // Takes the first listing when there is one, so buyAll and the check after it work on a
        // real selection.
        if (!market.listings().empty()) market.selectListing(market.listings().front().id);
        market.buyAll();
        check(market.buyQuantity() >= 0, "buy quantity not negative");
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
    // The largest int64 price pushes the fee computation to its limit; the check that follows
    // requires the fee to stay non-negative.
    market.setSellPrice(std::numeric_limits<std::int64_t>::max());
    check(market.listingFee() >= 0, "listing fee not negative");
    (void)market.sellProblem();
    (void)readMarketEarningsNotification(payload);
    (void)readMarketAction(payload);
}

template <class Check>
void exerciseMerchant(const std::vector<InventoryItem>& items, Check& check) {
    MerchantModel merchant;
    merchant.open("npc", items, items);
    // Two modes times four filters gives eight rounds, each selecting the last row and the full
    // quantity before the check.
    for (MerchantTab mode : {MerchantTab::Buy, MerchantTab::Sell}) {
        merchant.setMode(mode);
        for (std::int32_t filter = 0; filter < 4; ++filter) {
            merchant.setFilter(filter);
            if (!merchant.rows().empty()) merchant.selectRow(merchant.rows().back().item.id);
            merchant.quantityAll();
            check(merchant.quantity() >= 0, "merchant quantity not negative");
            (void)merchant.totalPrice();
        }
    }
}

template <class Check>
void exerciseStations(const json& payload, Check& check) {
    StationStore store;
    // Starts at 1000 and moves forward after each station by craftBusyUntil with the station's
    // zone_channel, so later stations see a later time and the expiry at the end uses the last
    // one.
    std::int64_t now = 1000;
    for (const StationKindInfo& info : kStationKinds) {
        auto stations = readStationSnapshot(payload, info.kind);
        // Kinds the payload holds no snapshot for are skipped.
        if (!stations) continue;
        store.replaceKind(info.kind, *stations, "");
        for (const Station& station : *stations) {
            // Each station goes through every store setter in this order, then update with its own
            // snapshot data.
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
        for (const auto& [id, timer] : store.timers()) {
            const bool known = store.findStation(id) != nullptr;
            // The message is built only when the timer's station is unknown, so passing timers
            // cost no string concatenation.
            check(known, known ? std::string() : "timer of an unknown station " + id);
        }
    }
}

template <class Check>
void feedTradeInput(std::string_view bytes, Check&& check) {
    const auto parsed = core::parseJson(bytes);
    if (!parsed) return;
    ObjectReader reader(*parsed, "trade");
    // The same item list feeds both the market and the merchant below.
    const std::vector<InventoryItem> items = reader.optionalInventoryItemArray("items");
    exerciseMarket(*parsed, items, check);
    exerciseMerchant(items, check);
    exerciseStations(*parsed, check);
}

}  // namespace talmire::game
