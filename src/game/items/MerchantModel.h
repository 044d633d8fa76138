#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/items/PanelWorldView.h"

namespace talmire::game {

// The side of a trade: Buy shows the merchant's stock, Sell the player's own items.
enum class MerchantTab : std::int32_t { Buy = 0, Sell = 1 };

// The Sell side's item filters, as the panel labels them.
enum class MerchantFilter : std::int32_t { All = 0, Equipment = 1, Consumables = 2, Materials = 3 };

// The panel's label of a filter value; empty for a value outside 0 to 3.
std::string_view merchantFilterLabel(std::int32_t filter);

// One row of the merchant grid. Its id is the item entry's id.
struct MerchantRow {
    InventoryItem item;
    std::optional<std::int64_t> price;  // gold per unit
    bool unavailable = false;  // no price: the row cannot be traded
};

// The sort rank of an item type in the merchant grid.
std::int32_t merchantCategoryRank(std::string_view type);

// What the merchant pays per unit for an own entry: half a mount deed's value, a tool's value in
// proportion to its uses left; none when the definition has no value.
std::optional<std::int64_t> merchantSellPrice(const InventoryItem& entry);

// The merchant panel's model. Operations that do not apply (closed, unknown row, unavailable row)
// change nothing and answer false or 0.
class MerchantModel {
public:
    void open(std::string merchantId, std::vector<InventoryItem> stock, std::vector<InventoryItem> ownItems);
    void close();
    // True when the merchant or the own character is gone, or they are farther than 200 units apart.
    bool shouldClose(const PanelWorldView& world) const;
    void setLists(std::vector<InventoryItem> stock, std::vector<InventoryItem> ownItems);

    void setMode(MerchantTab mode);
    // Any value; one outside 0 to 3 shows nothing.
    void setFilter(std::int32_t filter);

    void selectRow(std::string_view id);
    const MerchantRow* selectedRow() const;
    const MerchantRow* findRow(std::string_view id) const;

    // The most of the selected row that can be traded: the count held, bounded on the Buy side by
    // the gold held, and 1 for an item that does not stack.
    std::int64_t maxQuantity() const;
    void stepQuantity(std::int64_t delta);
    void quantityAll();
    std::int64_t totalPrice() const;
    bool canTradeSelected() const;

    bool isOpen() const { return m_open; }
    const std::string& merchantId() const { return m_merchantId; }
    MerchantTab mode() const { return m_mode; }
    std::int32_t filter() const { return m_filter; }
    const std::vector<InventoryItem>& stock() const { return m_stock; }
    const std::vector<InventoryItem>& ownItems() const { return m_ownItems; }
    const std::vector<MerchantRow>& rows() const { return m_rows; }
    const std::string& selectedRowId() const { return m_selectedRowId; }
    std::int64_t quantity() const { return m_quantity; }
    std::int64_t goldHeld() const { return m_goldHeld; }
    std::int32_t changeCount() const { return m_changeCount; }

private:
    void rebuildRows();
    bool admits(const InventoryItem& entry) const;

    bool m_open = false;
    std::string m_merchantId;
    MerchantTab m_mode = MerchantTab::Buy;
    std::int32_t m_filter = 0;
    std::vector<InventoryItem> m_stock;
    std::vector<InventoryItem> m_ownItems;
    std::vector<MerchantRow> m_rows;
    std::string m_selectedRowId;
    std::int64_t m_quantity = 1;
    std::int64_t m_goldHeld = 0;
    std::int32_t m_changeCount = 0;
};

// One payload for both trade requests: the own character buys from or sells to the merchant.
std::string merchantTradePayload(const std::string& characterId, const std::string& targetId,
                                 const std::string& inventoryItemId, std::int64_t quantity);

}  // namespace talmire::game
