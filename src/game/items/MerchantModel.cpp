/*
 * Holds the state of the merchant trade panel: the two item lists it was given, the rows built
 * from them for the current side and filter, the selected row and the trade quantity. open and
 * setLists replace the lists, and open, setLists, setMode and setFilter rebuild the rows, which
 * also recounts the gold held and fits the selection and quantity to the new rows. Each call that
 * changes state bumps the change counter, so a view can tell when to redraw. Buy prices come from
 * the stock's item values, Sell prices from merchantSellPrice, and merchantTradePayload builds the
 * request text for the chosen row and quantity.
 */
#include "game/items/MerchantModel.h"

#include <algorithm>
#include <array>

#include "game/items/MarketModel.h"
#include "game/records/PayloadText.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

namespace {

// Stores 200 units squared, so shouldClose can compare squared distances and needs no square root.
constexpr double kMaxTradeDistanceSquared = 200.0 * 200.0;

// The types the Materials filter admits; "knowledge" also has its own sort rank below.
constexpr std::array<std::string_view, 8> kMaterialTypes = {
    "seed", "garden_plot", "alchemy_station", "furnace", "anvil", "knowledge", "crop", "forageable"};

bool isMaterial(std::string_view type) {
    return std::find(kMaterialTypes.begin(), kMaterialTypes.end(), type) != kMaterialTypes.end();
}

}  // namespace

std::string_view merchantFilterLabel(std::int32_t filter) {
    switch (filter) {
        case 0: return "All";
        case 1: return "Equipment";
        case 2: return "Consumables";
        case 3: return "Materials";
        default: return "";
    }
}

// Equipment sorts first, then consumables, knowledge and currency; every other type shares rank 99
// and is ordered among its peers by value and name.
std::int32_t merchantCategoryRank(std::string_view type) {
    if (type == "equipment") return 0;
    if (type == "consumable") return 1;
    if (type == "knowledge") return 2;
    if (type == "currency") return 3;
    return 99;
}

std::optional<std::int64_t> merchantSellPrice(const InventoryItem& entry) {
    const ItemDef& def = entry.item;
    if (!def.value) return std::nullopt;
    const std::int64_t value = *def.value;
    // Mount deeds ignore uses: a value of 91 sells for 45, because integer division truncates.
    if (def.type == "mount_deed") return value / 2;
    const std::int64_t maxUses = def.max_uses.value_or(0);
    if (maxUses > 0) {
        // A missing uses count counts as full, and out-of-range counts are clamped; example: value
        // 90, max uses 10, uses 4 gives 4 * 90 / 10 = 36.
        const std::int64_t uses = std::clamp<std::int64_t>(entry.uses_remaining.value_or(maxUses), 0, maxUses);
        // Uses never exceed the maximum, so the quotient lies between 0 and the value; only the
        // product needs the wider type.
        return static_cast<std::int64_t>(static_cast<__int128>(uses) * value / maxUses);
    }
    // Items with no positive use limit sell at their full value.
    return value;
}

// Every open starts on the Buy side with filter 0 and no selection, whatever was shown before.
void MerchantModel::open(std::string merchantId, std::vector<InventoryItem> stock, std::vector<InventoryItem> ownItems) {
    m_open = true;
    m_merchantId = std::move(merchantId);
    m_mode = MerchantTab::Buy;
    m_filter = 0;
    m_selectedRowId.clear();
    m_quantity = 1;
    m_stock = std::move(stock);
    m_ownItems = std::move(ownItems);
    rebuildRows();
    ++m_changeCount;
}

void MerchantModel::close() {
    // A second close leaves the change counter alone.
    if (!m_open) return;
    m_open = false;
    m_merchantId.clear();
    m_stock.clear();
    m_ownItems.clear();
    m_rows.clear();
    m_selectedRowId.clear();
    ++m_changeCount;
    m_quantity = 1;
    m_goldHeld = 0;
}

bool MerchantModel::shouldClose(const PanelWorldView& world) const {
    if (!m_open) return false;
    const std::optional<Vec2> merchant = world.characterAnchor(m_merchantId);
    const std::optional<Vec2> own = world.ownCharacterAnchor();
    // A missing anchor on either side closes the panel.
    if (!merchant || !own) return true;
    return squaredDistance(*merchant, *own) > kMaxTradeDistanceSquared;
}

void MerchantModel::setLists(std::vector<InventoryItem> stock, std::vector<InventoryItem> ownItems) {
    // Lists arriving while closed are dropped, so a late refresh cannot reopen the panel.
    if (!m_open) return;
    m_stock = std::move(stock);
    m_ownItems = std::move(ownItems);
    rebuildRows();
    ++m_changeCount;
}

void MerchantModel::setMode(MerchantTab mode) {
    if (!m_open || mode == m_mode) return;
    m_mode = mode;
    // Switching sides drops the selection, because the row ids now come from the other list.
    m_selectedRowId.clear();
    m_quantity = 1;
    rebuildRows();
    ++m_changeCount;
}

void MerchantModel::setFilter(std::int32_t filter) {
    // The filter only shapes the Sell side; the Buy side lists all stock whatever the filter.
    if (!m_open || filter == m_filter) return;
    m_filter = filter;
    rebuildRows();
    ++m_changeCount;
}

bool MerchantModel::admits(const InventoryItem& entry) const {
    const std::string& type = entry.item.type;
    switch (m_filter) {
        case 0: return true;
        case 1: return type == "equipment";
        case 2: return type == "consumable";
        case 3: return isMaterial(type);
        default: return false;
    }
}

void MerchantModel::rebuildRows() {
    // Gold is recounted from the own items on every rebuild, so maxQuantity's Buy bound follows
    // the latest lists.
    m_goldHeld = game::goldHeld(m_ownItems);
    m_rows.clear();
    if (m_mode == MerchantTab::Buy) {
        for (const InventoryItem& entry : m_stock) {
            // A stock entry without a value becomes an unavailable row instead of being hidden.
            m_rows.push_back(MerchantRow{entry, entry.item.value, !entry.item.value.has_value()});
        }
    } else {
        for (const InventoryItem& entry : m_ownItems) {
            // Currency is never offered for sale, whatever the filter.
            if (entry.item.type == "currency" || !admits(entry)) continue;
            const std::optional<std::int64_t> price = merchantSellPrice(entry);
            m_rows.push_back(MerchantRow{entry, price, !price.has_value()});
        }
    }
    // Sorts by the definition's value, not the row's price, so Sell rows keep value order even
    // when uses lower their price; missing values sort as 0, and stable_sort keeps list order
    // among full ties.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const MerchantRow& a, const MerchantRow& b) {
        const std::int32_t rankA = merchantCategoryRank(a.item.item.type);
        const std::int32_t rankB = merchantCategoryRank(b.item.item.type);
        if (rankA != rankB) return rankA < rankB;
        const std::int64_t valueA = a.item.item.value.value_or(0);
        const std::int64_t valueB = b.item.item.value.value_or(0);
        if (valueA != valueB) return valueA < valueB;
        return a.item.item.name < b.item.item.name;
    });
    // A selection that survives the rebuild keeps its quantity, fitted to the new maximum;
    // example: quantity 5 with a new maximum of 3 becomes 3, and a maximum of 0 forces 0.
    if (findRow(m_selectedRowId) != nullptr) {
        const std::int64_t most = maxQuantity();
        m_quantity = most > 0 ? std::clamp<std::int64_t>(m_quantity, 1, most) : 0;
    } else {
        m_selectedRowId.clear();
        m_quantity = 1;
    }
}

const MerchantRow* MerchantModel::findRow(std::string_view id) const {
    for (const MerchantRow& row : m_rows) {
        if (row.item.id == id) return &row;
    }
    return nullptr;
}

const MerchantRow* MerchantModel::selectedRow() const { return findRow(m_selectedRowId); }

void MerchantModel::selectRow(std::string_view id) {
    // Reselecting the current row keeps its quantity; an unknown id changes nothing.
    if (id == m_selectedRowId || findRow(id) == nullptr) return;
    m_selectedRowId = std::string(id);
    // Quantity 0 marks a selection that cannot be traded, which canTradeSelected then refuses.
    m_quantity = maxQuantity() > 0 ? 1 : 0;
    ++m_changeCount;
}

std::int64_t MerchantModel::maxQuantity() const {
    const MerchantRow* row = selectedRow();
    if (row == nullptr || row->unavailable) return 0;
    std::int64_t most = row->item.quantity;
    // Buy example: 10 in stock at 30 gold with 100 gold held allows min(10, 100 / 30) = 3; a price
    // of 0 leaves only the stock bound.
    if (m_mode == MerchantTab::Buy && row->price && *row->price > 0) most = std::min(most, m_goldHeld / *row->price);
    if (!row->item.item.is_stackable) most = std::min<std::int64_t>(most, 1);
    return std::max<std::int64_t>(most, 0);
}

void MerchantModel::stepQuantity(std::int64_t delta) {
    const std::int64_t most = maxQuantity();
    if (most <= 0) return;
    // Saturating addition keeps a huge delta from wrapping before the clamp to 1 through most.
    m_quantity = std::clamp<std::int64_t>(addSaturated(m_quantity, delta), 1, most);
    ++m_changeCount;
}

void MerchantModel::quantityAll() {
    const std::int64_t most = maxQuantity();
    if (most <= 0) return;
    m_quantity = most;
    ++m_changeCount;
}

std::int64_t MerchantModel::totalPrice() const {
    const MerchantRow* row = selectedRow();
    if (row == nullptr || !row->price) return 0;
    // Saturates instead of overflowing on an extreme price or quantity.
    return multiplySaturated(*row->price, m_quantity);
}

bool MerchantModel::canTradeSelected() const {
    const MerchantRow* row = selectedRow();
    return row != nullptr && !row->unavailable && m_quantity >= 1;
}

std::string merchantTradePayload(const std::string& characterId, const std::string& targetId,
                                 const std::string& inventoryItemId, std::int64_t quantity) {
    return payloadText({{"character_id", characterId},
                        {"target_id", targetId},
                        {"inventory_item_id", inventoryItemId},
                        {"quantity", quantity}});
}

}  // namespace talmire::game
