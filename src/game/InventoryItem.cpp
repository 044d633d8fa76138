/*
 * Reads one bag entry from a JSON object, filling in defaults for absent fields and keeping only
 * slot indexes that name a bag cell.
 */
#include "game/InventoryItem.h"

namespace talmire::game {
namespace {

constexpr std::uint64_t kBagCells = 200;

}  // namespace

ReadResult<InventoryItem> readInventoryItem(const json& value) {
    ObjectReader reader(value, "inventory item");
    InventoryItem entry;
    entry.id = reader.requireString("id");
    entry.item_id = reader.optionalString("item_id");
    entry.quantity = reader.optionalInt("quantity", 1);
    if (reader.find("uses_remaining") != nullptr) entry.uses_remaining = reader.optionalInt("uses_remaining", 0);
    if (reader.find("slot_index") != nullptr) {
        const std::int64_t slot = reader.optionalInt("slot_index", -1);
        // The unsigned cast turns negatives into huge values, so one comparison rejects both -1
        // and 200 or more; a rejected slot leaves slot_index empty.
        if (static_cast<std::uint64_t>(slot) < kBagCells) entry.slot_index = static_cast<std::int32_t>(slot);
    }
    entry.item = readItemMember(reader);
    // An absent item_id falls back to the embedded definition's id.
    if (entry.item_id.empty()) entry.item_id = entry.item.id;
    return reader.finish(std::move(entry));
}

}  // namespace talmire::game
