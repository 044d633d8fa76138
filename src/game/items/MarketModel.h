#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/records/ObjectReader.h"
#include "game/items/PanelWorldView.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// The item definition id of the gold currency.
inline constexpr std::string_view kGoldItemId = "379d4175-cfcd-11ef-942b-0242ac110002";

// One page of the market holds this many listings.
inline constexpr std::int32_t kMarketPageSize = 20;
// A player may keep this many active listings.
inline constexpr std::int32_t kMarketListingLimit = 20;
// The highest price per unit the sell form takes.
inline constexpr std::int64_t kMarketMaxPrice = 999'999'999;
// A fetch whose result has not come back blocks the next one for this long.
inline constexpr std::int64_t kMarketFetchGateMs = 3000;

// One listing: an item for sale at a fixed price per unit.
struct MarketListing {
    std::string id;
    std::string seller_character_id;
    std::optional<std::string> seller_name;  // only when sent; "Unknown" when sent empty or not as text
    std::string item_id;  // the item definition id
    std::string item_name;
    std::string item_image;
    std::int64_t price_per_unit = 0;
    std::int64_t quantity = 0;
    std::int64_t quantity_sold = 0;
    std::int64_t gold_earned = 0;
    std::string status;  // "active" while still for sale

    // The units still for sale, never below 0.
    std::int64_t remaining() const;
};

// resultMyMarketListings.
struct MyMarketListings {
    std::vector<MarketListing> listings;
    std::int64_t uncollected_earnings = 0;
};

// resultMarketAction: the answer to a buy, list, cancel or collect.
struct MarketAction {
    bool success = false;
    std::string action;
    std::int64_t amount = 0;
    std::optional<std::int64_t> item_value;
};

ReadResult<MarketListing> readMarketListing(const json& value);
ReadResult<std::vector<MarketListing>> readMarketListings(const json& payload);
ReadResult<MyMarketListings> readMyMarketListings(const json& payload);
// The gold waiting to be collected.
ReadResult<std::int64_t> readMarketEarningsNotification(const json& payload);
ReadResult<MarketAction> readMarketAction(const json& payload);

// The gold held in a list of inventory entries, held at the int64 range.
std::int64_t goldHeld(const std::vector<InventoryItem>& items);

enum class MarketTab : std::int32_t { Browse = 0, Sell = 1, MyListings = 2 };

// The label of a tab's button.
std::string_view marketTabLabel(MarketTab tab);

// What keeps the sell form from being sent; the panel words every code but None.
enum class MarketSellProblem : std::int32_t {
    None = 0,
    NoItem = 1,
    NoPrice = 2,
    NoQuantity = 3,
    FeeNotCovered = 4,
    ListingLimit = 5,
};

// The panel's text for a sell problem; empty for None and NoItem.
std::string_view sellProblemText(MarketSellProblem problem);

// The market panel's model. Operations that do not apply (closed, unknown id, nothing selected)
// change nothing and answer false, 0 or null. Times are milliseconds of the world scene's clock.
class MarketModel {
public:
    // Keeps list fetches from piling up: one fetch at a time, and a fetch wanted while another is
    // pending is sent once that one has come back or has been waited on for 3000 ms.
    struct RequestGate {
        std::int64_t sentAt = 0;
        bool pending = false;  // sent, and its result has not come back
        bool superseded = false;  // another fetch was wanted while this one was pending

        // Gives up on a superseded fetch that has been waited on for long enough. Answers the
        // refetch flag (true: fetch again) and clears it.
        bool expire(bool& refetch, std::int64_t now);
        void reset() { *this = RequestGate{}; }
    };

    // Lifecycle.
    void open(std::string marketObjectId, Vec2 position, std::string ownCharacterId, std::vector<InventoryItem> ownItems);
    void close();
    // True when the own character is gone, the board is gone from the zone, or the own character is
    // farther than 100 units from where the market was opened.
    bool shouldClose(const PanelWorldView& world) const;
    void setInventory(std::vector<InventoryItem> items);

    // Browsing.
    void setTab(MarketTab tab);
    void setSearch(std::string text);
    void nextPage();
    void previousPage();

    // Selection.
    void selectListing(std::string_view id);
    void selectMyListing(std::string_view id);
    void selectSellItem(std::string_view id);
    const MarketListing* selectedListing() const;
    const MarketListing* selectedMyListing() const;
    const InventoryItem* selectedSellItem() const;
    static const MarketListing* findListing(const std::vector<MarketListing>& listings, std::string_view id);
    static const InventoryItem* findSellItem(const std::vector<InventoryItem>& rows, std::string_view id);

    // Quantities and price.
    void setBuyQuantity(std::int64_t n);
    void stepBuyQuantity(std::int64_t delta);
    void buyAll();
    void setSellQuantity(std::int64_t n);
    void stepSellQuantity(std::int64_t delta);
    void sellAll();
    void setSellPrice(std::int64_t n);
    // The most of the selected sell row that can be listed.
    std::int64_t maxSellQuantity() const;
    std::int64_t buyTotal() const;
    // 5 % of price x quantity, rounded up.
    std::int64_t listingFee() const;

    // Checks.
    MarketSellProblem sellProblem() const;
    bool canBuySelected() const;
    bool canCancelSelected() const;
    bool isMine(const MarketListing& listing) const;
    // None until the own listings are loaded.
    std::optional<std::int32_t> activeListingCount() const;

    // Fetch gates. Ask before sending; mark after a successful send.
    bool mayRequestListings(std::int64_t now);
    bool mayRequestMyListings(std::int64_t now);
    void markListingsRequested(std::int64_t now);
    void markMyListingsRequested(std::int64_t now);
    // The panel shows "Loading..." while these hold.
    bool listingsPending(std::int64_t now) const;
    bool myListingsPending(std::int64_t now) const;
    // RequestGate::expire on each gate with its refetch flag: true means fetch again.
    bool expireListingsGate(std::int64_t now);
    bool expireMyListingsGate(std::int64_t now);
    void resetRequestGates();

    // Results; false when the result was dropped.
    bool applyListings(std::vector<MarketListing> listings);
    bool applyMyListings(std::vector<MarketListing> listings, std::int64_t uncollectedEarnings);

    bool isOpen() const { return m_open; }
    const std::string& marketObjectId() const { return m_marketObjectId; }
    Vec2 openPosition() const { return m_openPosition; }
    const std::string& ownCharacterId() const { return m_ownCharacterId; }
    MarketTab tab() const { return m_tab; }
    const std::vector<InventoryItem>& ownItems() const { return m_ownItems; }
    std::int64_t goldHeld() const { return m_goldHeld; }
    std::int32_t changeCount() const { return m_changeCount; }
    const std::string& search() const { return m_search; }
    std::int32_t page() const { return m_page; }
    const std::vector<MarketListing>& listings() const { return m_listings; }
    bool listingsLoaded() const { return m_listingsLoaded; }
    const std::string& selectedListingId() const { return m_selectedListingId; }
    std::int64_t buyQuantity() const { return m_buyQuantity; }
    const std::vector<InventoryItem>& sellRows() const { return m_sellRows; }
    const std::string& selectedSellItemId() const { return m_selectedSellItemId; }
    std::int64_t sellQuantity() const { return m_sellQuantity; }
    std::int64_t sellPrice() const { return m_sellPrice; }
    const std::vector<MarketListing>& myListings() const { return m_myListings; }
    std::int64_t uncollectedEarnings() const { return m_uncollectedEarnings; }
    bool myListingsLoaded() const { return m_myListingsLoaded; }
    const std::string& selectedMyListingId() const { return m_selectedMyListingId; }
    const RequestGate& listingsGate() const { return m_listingsGate; }
    const RequestGate& myListingsGate() const { return m_myListingsGate; }
    bool refetchListings() const { return m_refetchListings; }
    bool refetchMyListings() const { return m_refetchMyListings; }

private:
    void rebuildSellRows();
    void refreshSellSelection();
    void refreshBuySelection();
    static bool mayRequest(RequestGate& gate, std::int64_t now);
    static bool isPending(const RequestGate& gate, std::int64_t now);
    // Clears the gate; answers whether the result it waited for may be applied.
    static bool takeResult(RequestGate& gate, bool& refetch);

    bool m_open = false;
    std::string m_marketObjectId;
    Vec2 m_openPosition;
    std::string m_ownCharacterId;
    MarketTab m_tab = MarketTab::Browse;
    std::vector<InventoryItem> m_ownItems;
    std::int64_t m_goldHeld = 0;
    std::int32_t m_changeCount = 0;
    std::string m_search;
    std::int32_t m_page = 1;
    std::vector<MarketListing> m_listings;
    bool m_listingsLoaded = false;
    std::string m_selectedListingId;
    std::int64_t m_buyQuantity = 0;
    std::vector<InventoryItem> m_sellRows;
    std::string m_selectedSellItemId;
    std::int64_t m_sellQuantity = 0;
    std::int64_t m_sellPrice = 0;
    std::vector<MarketListing> m_myListings;
    std::int64_t m_uncollectedEarnings = 0;
    bool m_myListingsLoaded = false;
    std::string m_selectedMyListingId;
    RequestGate m_listingsGate;
    RequestGate m_myListingsGate;
    bool m_refetchListings = false;
    bool m_refetchMyListings = false;
};

std::string buyMarketItemPayload(const std::string& listingId, std::int64_t quantity);
std::string cancelMarketListingPayload(const std::string& listingId);
// The item id is the definition id of the selected sell row.
std::string listMarketItemPayload(const std::string& itemId, std::int64_t quantity, std::int64_t pricePerUnit);
std::string getMarketListingsPayload(const std::string& search, std::int32_t page);

}  // namespace talmire::game
