/*
 * Reads bag entries and equipped slots from JSON through ObjectReader. Both fill item_id from the
 * nested definition when the message leaves it out, and the errors gathered in the reader decide
 * what finish returns.
 */
#include "game/items/InventoryItem.h"

namespace talmire::game {
std::optional<std::int32_t> readBagPosition(ObjectReader& reader, const char* key) {
    if (reader.find(key) == nullptr) return std::nullopt;
    const std::int64_t slot = reader.optionalInt(key, -1);
    // Cast to unsigned, a negative value becomes huge, so one comparison rejects both ends: -1
    // (the default) and 200 are dropped, while 199 is kept.
    if (static_cast<std::uint64_t>(slot) >= static_cast<std::uint64_t>(kBagCells)) return std::nullopt;
    return static_cast<std::int32_t>(slot);
}

ReadResult<InventoryItem> readInventoryItem(const json& value) {
    ObjectReader reader(value, "inventory item");
    InventoryItem entry;
    entry.id = reader.requireString("id");
    entry.item_id = reader.optionalString("item_id");
    // A missing quantity means one item.
    entry.quantity = reader.optionalInt("quantity", 1);
    entry.uses_remaining = reader.presentInt("uses_remaining");
    entry.slot_index = readBagPosition(reader, "slot_index");
    entry.item = readItemMember(reader);
    // This runs after the definition is read, because it copies that definition's id.
    if (entry.item_id.empty()) entry.item_id = entry.item.id;
    return reader.finish(std::move(entry));
}

ReadResult<std::vector<InventoryItem>> readInventoryItemArray(const json& value, std::string_view name) {
    return readArray(value, name, readInventoryItem);
}

std::vector<InventoryItem> ObjectReader::optionalInventoryItemArray(const char* key) {
    return optionalArray(key, readInventoryItem);
}

ReadResult<EquipmentSlot> readEquipmentSlot(const json& value) {
    ObjectReader reader(value, "equipment slot");
    EquipmentSlot slot;
    slot.id = reader.optionalString("id");
    slot.item_id = reader.optionalString("item_id");
    slot.uses_remaining = reader.presentInt("uses_remaining");
    slot.item = readItemMember(reader);
    if (slot.item_id.empty()) slot.item_id = slot.item.id;
    return reader.finish(std::move(slot));
}

}  // namespace talmire::game
