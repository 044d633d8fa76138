/*
 * Reads the market's server results, builds its request payloads, and holds the market panel's
 * state in MarketModel. open fills the model from the own bag and derives the sellable rows. For
 * each list the panel asks mayRequest, sends, calls mark*Requested, then passes the answer to
 * apply*, which keeps it only when the gate shows it is the awaited fetch and no newer one was
 * wanted. Selections and quantities are re-clamped whenever the rows or listings under them
 * change, and state changes bump changeCount so the panel can tell when to redraw.
 */
#include "game/items/MarketModel.h"

#include <algorithm>
#include <limits>

#include "game/records/PayloadText.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

namespace {

// Compared against a squared distance so no square root is taken. For example, standing 60 and 80
// units off on the two axes gives 3600 + 6400 = 10000, which is not above the limit, so the market
// stays open.
constexpr double kMaxOpenDistanceSquared = 100.0 * 100.0;

// A list of listings under "listings"; a failure is the list's own error, without the key before it.
std::vector<MarketListing> readListingsMember(ObjectReader& reader) {
    // A payload without "listings" yields an empty list and no error.
    const json* member = reader.find("listings");
    if (member == nullptr) return {};
    auto listings = readArray(*member, "listings", readMarketListing);
    if (!listings) {
        // The array reader's error already names "listings", so it is passed on without a second
        // key in front.
        reader.fail(std::move(listings.error()));
        return {};
    }
    return std::move(*listings);
}

bool isFullUses(const InventoryItem& entry) {
    // An entry without uses_remaining counts as full. An item without max_uses gives a limit of 0,
    // which any uses_remaining of 0 or more meets.
    const std::int64_t maxUses = entry.item.max_uses.value_or(0);
    return !entry.uses_remaining.has_value() || *entry.uses_remaining >= maxUses;
}

bool isTool(const InventoryItem& entry) { return entry.item.max_uses.value_or(0) > 0; }

// Callers only pass most >= 1, which keeps std::clamp's low bound at or below its high bound.
std::int64_t clampQuantity(std::int64_t n, std::int64_t most) { return std::clamp<std::int64_t>(n, 1, most); }

}  // namespace

// Saturating subtraction, then a floor at 0. For example, quantity 10 with 12 sold gives 0, not
// -2.
std::int64_t MarketListing::remaining() const { return std::max<std::int64_t>(subtractSaturated(quantity, quantity_sold), 0); }

ReadResult<MarketListing> readMarketListing(const json& value) {
    ObjectReader reader(value, "listing");
    MarketListing listing;
    listing.id = reader.requireString("id");
    listing.seller_character_id = reader.optionalString("seller_character_id");
    // seller_name is read from the raw value: absent leaves nullopt, while present but empty or
    // not text becomes "Unknown".
    if (value.is_object() && value.contains("seller_name")) {
        const json& name = value["seller_name"];
        const bool usable = name.is_string() && !name.get_ref<const std::string&>().empty();
        listing.seller_name = usable ? name.get<std::string>() : std::string("Unknown");
    }
    listing.item_id = reader.optionalString("item_id");
    listing.item_name = reader.optionalString("item_name");
    listing.item_image = reader.optionalString("item_image");
    listing.price_per_unit = reader.optionalInt("price_per_unit", 0);
    listing.quantity = reader.optionalInt("quantity", 0);
    listing.quantity_sold = reader.optionalInt("quantity_sold", 0);
    listing.gold_earned = reader.optionalInt("gold_earned", 0);
    listing.status = reader.optionalString("status");
    return reader.finish(std::move(listing));
}

ReadResult<std::vector<MarketListing>> readMarketListings(const json& payload) {
    ObjectReader reader(payload, "market listings");
    std::vector<MarketListing> listings = readListingsMember(reader);
    return reader.finish(std::move(listings));
}

ReadResult<MyMarketListings> readMyMarketListings(const json& payload) {
    ObjectReader reader(payload, "my market listings");
    MyMarketListings mine;
    mine.listings = readListingsMember(reader);
    mine.uncollected_earnings = reader.optionalInt("uncollected_earnings", 0);
    return reader.finish(std::move(mine));
}

ReadResult<std::int64_t> readMarketEarningsNotification(const json& payload) {
    ObjectReader reader(payload, "market earnings notification");
    const std::int64_t earnings = reader.optionalInt("uncollected_earnings", 0);
    return reader.finish(earnings);
}

ReadResult<MarketAction> readMarketAction(const json& payload) {
    ObjectReader reader(payload, "market action");
    MarketAction action;
    action.success = reader.optionalBool("success");
    action.action = reader.optionalString("action");
    action.amount = reader.optionalInt("amount", 0);
    // item_value is set only when the key is present, so an absent value stays distinct from a
    // sent 0.
    if (reader.find("item_value") != nullptr) action.item_value = reader.optionalInt("item_value", 0);
    return reader.finish(std::move(action));
}

std::int64_t goldHeld(const std::vector<InventoryItem>& items) {
    std::int64_t gold = 0;
    for (const InventoryItem& entry : items) {
        // Every gold entry counts, added with saturation so several large stacks cannot overflow.
        if (entry.item_id == kGoldItemId) gold = addSaturated(gold, entry.quantity);
    }
    return gold;
}

std::string_view marketTabLabel(MarketTab tab) {
    switch (tab) {
        case MarketTab::Browse: return "Browse";
        case MarketTab::Sell: return "Sell";
        case MarketTab::MyListings: return "My Listings";
    }
    return "";
}

std::string_view sellProblemText(MarketSellProblem problem) {
    switch (problem) {
        case MarketSellProblem::NoPrice: return "Enter a price.";
        case MarketSellProblem::NoQuantity: return "Enter a quantity.";
        case MarketSellProblem::FeeNotCovered: return "Not enough gold for the fee.";
        case MarketSellProblem::ListingLimit: return "Listing limit reached (20).";
        default: return "";
    }
}

bool MarketModel::RequestGate::expire(bool& refetch, std::int64_t now) {
    // Only a fetch that is both pending and superseded is given up after the gate time. A pending
    // fetch nobody else wanted is left to run.
    if (pending && superseded && subtractSaturated(now, sentAt) >= kMarketFetchGateMs) {
        reset();
        refetch = true;
    }
    // The flag may also have been set by takeResult when it dropped a superseded result; either
    // way it is reported once and then cleared.
    const bool answer = refetch;
    refetch = false;
    return answer;
}

void MarketModel::open(std::string marketObjectId, Vec2 position, std::string ownCharacterId,
                       std::vector<InventoryItem> ownItems) {
    // Starting from a default model clears every selection, list and form value. The gates,
    // refetch flags and change count are carried over so a fetch still in flight keeps blocking
    // duplicates and the count keeps rising instead of restarting at 0.
    MarketModel fresh;
    fresh.m_listingsGate = m_listingsGate;
    fresh.m_myListingsGate = m_myListingsGate;
    fresh.m_refetchListings = m_refetchListings;
    fresh.m_refetchMyListings = m_refetchMyListings;
    fresh.m_changeCount = m_changeCount;
    *this = std::move(fresh);
    m_open = true;
    m_marketObjectId = std::move(marketObjectId);
    m_openPosition = position;
    m_ownCharacterId = std::move(ownCharacterId);
    m_ownItems = std::move(ownItems);
    rebuildSellRows();
    ++m_changeCount;
}

void MarketModel::close() {
    if (!m_open) return;
    MarketModel fresh;
    // The gates are kept so a result that arrives after closing is still matched to its fetch;
    // applyListings and applyMyListings then clear the gate and drop the result because the model
    // is closed.
    fresh.m_listingsGate = m_listingsGate;
    fresh.m_myListingsGate = m_myListingsGate;
    // The change count goes up by one so a view sees the close.
    fresh.m_changeCount = m_changeCount + 1;
    *this = std::move(fresh);
}

bool MarketModel::shouldClose(const PanelWorldView& world) const {
    if (!m_open) return false;
    const std::optional<Vec2> own = world.ownCharacterAnchor();
    if (!own) return true;
    if (m_marketObjectId.empty() || !world.hasZoneObject(m_marketObjectId)) return true;
    return squaredDistance(m_openPosition, *own) > kMaxOpenDistanceSquared;
}

void MarketModel::setInventory(std::vector<InventoryItem> items) {
    if (!m_open) return;
    m_ownItems = std::move(items);
    rebuildSellRows();
    ++m_changeCount;
}

void MarketModel::rebuildSellRows() {
    m_goldHeld = game::goldHeld(m_ownItems);
    m_sellRows.clear();
    for (const InventoryItem& entry : m_ownItems) {
        // Currency is never offered for sale, and a tool is offered only at full uses.
        if (entry.item.type == "currency") continue;
        if (isTool(entry) && !isFullUses(entry)) continue;
        m_sellRows.push_back(entry);
    }
    // The rows just changed, so the selection and sell quantity are checked against them again.
    refreshSellSelection();
}

std::int64_t MarketModel::maxSellQuantity() const {
    const InventoryItem* row = selectedSellItem();
    if (row == nullptr) return 0;
    // Each full-use entry of the same definition counts as one unit, while worn copies are left
    // out.
    if (isTool(*row)) {
        std::int64_t count = 0;
        for (const InventoryItem& entry : m_ownItems) {
            if (entry.item_id == row->item_id && isFullUses(entry)) ++count;
        }
        return count;
    }
    for (const InventoryItem& entry : m_ownItems) {
        // For other items, the quantity of the first entry with the same definition id is the
        // limit, floored at 0.
        if (entry.item_id == row->item_id) return std::max<std::int64_t>(entry.quantity, 0);
    }
    return 0;
}

void MarketModel::refreshSellSelection() {
    // A selection whose row is gone is cleared, and maxSellQuantity is then 0.
    if (findSellItem(m_sellRows, m_selectedSellItemId) == nullptr) m_selectedSellItemId.clear();
    const std::int64_t most = maxSellQuantity();
    // Quantity becomes 0 when nothing can be sold; otherwise it is clamped into 1..most. For
    // example, 5 with most 3 becomes 3.
    m_sellQuantity = most < 1 ? 0 : clampQuantity(m_sellQuantity, most);
}

void MarketModel::refreshBuySelection() {
    const MarketListing* listing = findListing(m_listings, m_selectedListingId);
    if (listing == nullptr) m_selectedListingId.clear();
    const std::int64_t remaining = listing != nullptr ? listing->remaining() : 0;
    // Same rule for buying: a vanished listing or one with 0 units left gives quantity 0.
    m_buyQuantity = remaining > 0 ? clampQuantity(m_buyQuantity, remaining) : 0;
}

void MarketModel::setTab(MarketTab tab) {
    if (!m_open || tab == m_tab) return;
    m_tab = tab;
    // Changing tab clears every selection and the buy, sell and price fields.
    m_selectedListingId.clear();
    m_selectedMyListingId.clear();
    m_selectedSellItemId.clear();
    m_buyQuantity = 0;
    m_sellQuantity = 0;
    m_sellPrice = 0;
    ++m_changeCount;
}

void MarketModel::setSearch(std::string text) {
    if (!m_open) return;
    m_search = std::move(text);
    // A new search starts from the first page.
    m_page = 1;
    ++m_changeCount;
}

void MarketModel::nextPage() {
    // A page shorter than kMarketPageSize is the last one, so paging forward needs a full page
    // already loaded. The second check stops the page number from overflowing.
    if (!m_open || !m_listingsLoaded || m_listings.size() < static_cast<std::size_t>(kMarketPageSize)) return;
    if (m_page == std::numeric_limits<std::int32_t>::max()) return;
    ++m_page;
    ++m_changeCount;
}

void MarketModel::previousPage() {
    if (!m_open || m_page <= 1) return;
    --m_page;
    ++m_changeCount;
}

const MarketListing* MarketModel::findListing(const std::vector<MarketListing>& listings, std::string_view id) {
    for (const MarketListing& listing : listings) {
        if (listing.id == id) return &listing;
    }
    return nullptr;
}

const InventoryItem* MarketModel::findSellItem(const std::vector<InventoryItem>& rows, std::string_view id) {
    for (const InventoryItem& row : rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

const MarketListing* MarketModel::selectedListing() const { return findListing(m_listings, m_selectedListingId); }

const MarketListing* MarketModel::selectedMyListing() const { return findListing(m_myListings, m_selectedMyListingId); }

const InventoryItem* MarketModel::selectedSellItem() const { return findSellItem(m_sellRows, m_selectedSellItemId); }

void MarketModel::selectListing(std::string_view id) {
    if (id == m_selectedListingId || findListing(m_listings, id) == nullptr) return;
    m_selectedListingId = std::string(id);
    // Starts at 1; refreshBuySelection lowers it to 0 if the listing has nothing left.
    m_buyQuantity = 1;
    refreshBuySelection();
    ++m_changeCount;
}

void MarketModel::selectMyListing(std::string_view id) {
    if (id == m_selectedMyListingId || findListing(m_myListings, id) == nullptr) return;
    m_selectedMyListingId = std::string(id);
    ++m_changeCount;
}

void MarketModel::selectSellItem(std::string_view id) {
    if (id == m_selectedSellItemId || findSellItem(m_sellRows, id) == nullptr) return;
    m_selectedSellItemId = std::string(id);
    m_sellQuantity = 1;
    refreshSellSelection();
    ++m_changeCount;
}

void MarketModel::setBuyQuantity(std::int64_t n) {
    const MarketListing* listing = selectedListing();
    const std::int64_t remaining = listing != nullptr ? listing->remaining() : 0;
    if (remaining <= 0) return;
    // The value is clamped into 1..remaining. For example, 50 with 12 left gives 12, and 0 gives
    // 1.
    m_buyQuantity = clampQuantity(n, remaining);
    ++m_changeCount;
}

// Saturating addition keeps a large step from wrapping before setBuyQuantity clamps it.
void MarketModel::stepBuyQuantity(std::int64_t delta) { setBuyQuantity(addSaturated(m_buyQuantity, delta)); }

void MarketModel::buyAll() {
    const MarketListing* listing = selectedListing();
    if (listing != nullptr) setBuyQuantity(listing->remaining());
}

void MarketModel::setSellQuantity(std::int64_t n) {
    const std::int64_t most = maxSellQuantity();
    if (most <= 0) return;
    m_sellQuantity = clampQuantity(n, most);
    ++m_changeCount;
}

void MarketModel::stepSellQuantity(std::int64_t delta) { setSellQuantity(addSaturated(m_sellQuantity, delta)); }

void MarketModel::sellAll() { setSellQuantity(maxSellQuantity()); }

void MarketModel::setSellPrice(std::int64_t n) {
    if (!m_open) return;
    // The price may be 0 here; sellProblem reports NoPrice until it is at least 1.
    m_sellPrice = std::clamp<std::int64_t>(n, 0, kMarketMaxPrice);
    ++m_changeCount;
}

std::int64_t MarketModel::buyTotal() const {
    const MarketListing* listing = selectedListing();
    if (listing == nullptr) return 0;
    // Saturating, so a huge price times quantity tops out instead of wrapping.
    return multiplySaturated(m_buyQuantity, listing->price_per_unit);
}

std::int64_t MarketModel::listingFee() const {
    if (m_sellPrice < 1 || m_sellQuantity < 1) return 0;
    // Whole-number division: a double loses the last units of a product above 2^53.
    const std::int64_t product = multiplySaturated(m_sellPrice, m_sellQuantity);
    // Ceiling of product / 20. For example, price 7 and quantity 3 give 21, and 21 / 20 = 1 plus 1
    // for the remainder, so the fee is 2.
    return product / 20 + (product % 20 != 0 ? 1 : 0);
}

MarketSellProblem MarketModel::sellProblem() const {
    // The checks run in order and the first one that fails is reported.
    if (!m_open || selectedSellItem() == nullptr) return MarketSellProblem::NoItem;
    if (m_sellPrice < 1) return MarketSellProblem::NoPrice;
    if (m_sellQuantity < 1) return MarketSellProblem::NoQuantity;
    if (m_goldHeld < listingFee()) return MarketSellProblem::FeeNotCovered;
    const std::optional<std::int32_t> active = activeListingCount();
    // The limit is only checked once the own listings are loaded; before that it cannot block a
    // sale.
    if (active && *active >= kMarketListingLimit) return MarketSellProblem::ListingLimit;
    return MarketSellProblem::None;
}

bool MarketModel::canBuySelected() const {
    const MarketListing* listing = selectedListing();
    // The own listings can never be bought.
    return m_open && listing != nullptr && !isMine(*listing) && m_buyQuantity > 0;
}

bool MarketModel::canCancelSelected() const {
    const MarketListing* listing = selectedMyListing();
    return m_open && listing != nullptr && listing->status == "active";
}

bool MarketModel::isMine(const MarketListing& listing) const {
    // An empty own id matches nothing, so a listing with an empty seller id is not taken as the
    // player's own.
    return !m_ownCharacterId.empty() && m_ownCharacterId == listing.seller_character_id;
}

std::optional<std::int32_t> MarketModel::activeListingCount() const {
    if (!m_myListingsLoaded) return std::nullopt;
    std::int32_t count = 0;
    for (const MarketListing& listing : m_myListings) {
        if (listing.status == "active") ++count;
    }
    return count;
}

bool MarketModel::mayRequest(RequestGate& gate, std::int64_t now) {
    // A pending fetch older than the gate time no longer blocks. A blocked request marks the gate
    // superseded so the wanted fetch is sent later.
    if (!gate.pending || subtractSaturated(now, gate.sentAt) >= kMarketFetchGateMs) return true;
    gate.superseded = true;
    return false;
}

bool MarketModel::isPending(const RequestGate& gate, std::int64_t now) {
    return gate.pending && subtractSaturated(now, gate.sentAt) < kMarketFetchGateMs;
}

bool MarketModel::takeResult(RequestGate& gate, bool& refetch) {
    // A result with no fetch pending (the gate was reset or expired) is dropped.
    if (!gate.pending) return false;
    const bool superseded = gate.superseded;
    gate.reset();
    // A newer fetch was wanted while this one ran, so its result is stale: it is dropped and a
    // refetch is flagged.
    if (superseded) {
        refetch = true;
        return false;
    }
    return true;
}

bool MarketModel::mayRequestListings(std::int64_t now) { return mayRequest(m_listingsGate, now); }

bool MarketModel::mayRequestMyListings(std::int64_t now) { return mayRequest(m_myListingsGate, now); }

void MarketModel::markListingsRequested(std::int64_t now) {
    if (!m_open) return;
    ++m_changeCount;
    // A fresh pending gate, not superseded, replaces whatever was there.
    m_listingsGate = RequestGate{now, true, false};
}

void MarketModel::markMyListingsRequested(std::int64_t now) {
    if (!m_open) return;
    ++m_changeCount;
    m_myListingsGate = RequestGate{now, true, false};
}

bool MarketModel::listingsPending(std::int64_t now) const { return isPending(m_listingsGate, now); }

bool MarketModel::myListingsPending(std::int64_t now) const { return isPending(m_myListingsGate, now); }

bool MarketModel::expireListingsGate(std::int64_t now) { return m_listingsGate.expire(m_refetchListings, now); }

bool MarketModel::expireMyListingsGate(std::int64_t now) { return m_myListingsGate.expire(m_refetchMyListings, now); }

void MarketModel::resetRequestGates() {
    m_listingsGate.reset();
    m_myListingsGate.reset();
    m_refetchListings = false;
    m_refetchMyListings = false;
}

bool MarketModel::applyListings(std::vector<MarketListing> listings) {
    // takeResult runs first so the gate is cleared even when the model is closed and the result is
    // dropped.
    if (!takeResult(m_listingsGate, m_refetchListings) || !m_open) return false;
    m_listings = std::move(listings);
    m_listingsLoaded = true;
    // New listings may no longer hold the selection or enough units, so the buy selection is
    // re-clamped.
    refreshBuySelection();
    ++m_changeCount;
    return true;
}

bool MarketModel::applyMyListings(std::vector<MarketListing> listings, std::int64_t uncollectedEarnings) {
    if (!takeResult(m_myListingsGate, m_refetchMyListings) || !m_open) return false;
    m_myListings = std::move(listings);
    m_uncollectedEarnings = uncollectedEarnings;
    m_myListingsLoaded = true;
    // Clears the own-listing selection when the new list no longer holds it.
    if (findListing(m_myListings, m_selectedMyListingId) == nullptr) m_selectedMyListingId.clear();
    ++m_changeCount;
    return true;
}

std::string buyMarketItemPayload(const std::string& listingId, std::int64_t quantity) {
    return payloadText({{"listing_id", listingId}, {"buy_quantity", quantity}});
}

std::string cancelMarketListingPayload(const std::string& listingId) { return payloadText({{"listing_id", listingId}}); }

std::string listMarketItemPayload(const std::string& itemId, std::int64_t quantity, std::int64_t pricePerUnit) {
    return payloadText({{"item_id", itemId}, {"quantity", quantity}, {"price_per_unit", pricePerUnit}});
}

std::string getMarketListingsPayload(const std::string& search, std::int32_t page) {
    // per_page always sends kMarketPageSize, which nextPage's full-page test relies on.
    return payloadText({{"search", search}, {"page", page}, {"per_page", kMarketPageSize}});
}

}  // namespace talmire::game
