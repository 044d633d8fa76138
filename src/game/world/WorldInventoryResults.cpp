// The World's inventory handler: the own inventory and merchants' stock, item moves and tool
// uses, and items dropped on or taken from the ground.

#include "game/items/ItemMessages.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {

// Items for the own character go to the player's inventory, even when that character is not in the
// list. Items for an npc_merchant become its stock and bump merchantStockVersion. Any other target
// is ignored.
ReadResult<ApplyCode> World::applyInventoryItems(CharacterInventoryItems record) {
    if (record.character_id == myCharacterId) {
        inventory.setItems(std::move(record.inventory_items));
        return kApplied;
    }
    Character* found = findCharacter(record.character_id);
    if (found != nullptr && found->type == "npc_merchant") {
        found->merchant_items = std::move(record.inventory_items);
        ++merchantStockVersion;
        return kApplied;
    }
    return kNothing;
}

ReadResult<ApplyCode> World::onSetCharacterInventoryItems(const json& payload) {
    auto record = readSetCharacterInventoryItems(payload);
    if (!record) return std::unexpected(record.error());
    return applyInventoryItems(std::move(*record));
}

ReadResult<ApplyCode> World::onResultsV1(const json& payload) {
    auto entries = readResultsV1(payload);
    if (!entries) return std::unexpected(entries.error());
    ApplyCode result = kNothing;
    // Only entries carrying the bag action are read. The first unreadable one returns an error,
    // and entries applied before it stay applied. The result is kApplied when at least one entry
    // changed something.
    for (const ResultsV1Entry& entry : *entries) {
        if (entry.action != kBagResultsV1Action) continue;
        auto record = readSetCharacterInventoryItems(entry.message);
        if (!record) return std::unexpected(record.error());
        auto applied = applyInventoryItems(std::move(*record));
        if (applied && *applied == kApplied) result = kApplied;
    }
    return result;
}

ReadResult<ApplyCode> World::onCreateCharacterInventoryItem(const json& payload) {
    auto item = readCreateCharacterInventoryItem(payload);
    if (!item) return std::unexpected(item.error());
    // New items are added without checking which character they belong to.
    inventory.addItem(std::move(*item));
    return kApplied;
}

ReadResult<ApplyCode> World::onMoveInventoryItem(const json& payload) {
    auto record = readMoveInventoryItem(payload);
    if (!record) return std::unexpected(record.error());
    // A successful move applies its moves list, while a failed one applies the slots list instead.
    inventory.applySlotMoves(record->success ? record->moves : record->slots);
    return kApplied;
}

ReadResult<ApplyCode> World::onDestroyInventoryItem(const json& payload) {
    auto record = readDestroyInventoryItem(payload);
    if (!record) return std::unexpected(record.error());
    // Only the own character's items are destroyed. byChange turns whether anything was removed
    // into the result code.
    if (record->character_id != myCharacterId) return kNothing;
    return byChange(inventory.removeQuantity(record->inventory_item_id, record->quantity));
}

ReadResult<ApplyCode> World::onToolUses(const json& payload) {
    auto record = readToolUses(payload);
    if (!record) return std::unexpected(record.error());
    // Tool uses are only recorded when something is equipped in that slot.
    if (inventory.findEquipped(record->slot) == nullptr) return kNothing;
    inventory.setToolUses(record->slot, record->uses_remaining, record->max_uses);
    return kApplied;
}

ReadResult<ApplyCode> World::onCharacterInventoryItemDrop(const json& payload) {
    auto item = readCharacterInventoryItemDrop(payload);
    if (!item) return std::unexpected(item.error());
    // Ground items are added or removed through zoneItems. byChange reports whether the set
    // changed.
    return byChange(zoneItems.add(std::move(*item)));
}

ReadResult<ApplyCode> World::onDestroyObject(const json& payload) {
    auto id = readDestroyObject(payload);
    if (!id) return std::unexpected(id.error());
    return byChange(zoneItems.remove(*id));
}

ApplyResult World::applyInventoryResult(std::string_view name, const json& payload) {
    // Lists each inventory result name with its handler. Two of the names lack the result prefix.
    static constexpr WorldResultRow kRows[] = {
        {"setCharacterInventoryItems", &World::onSetCharacterInventoryItems},
        {"resultsV1", &World::onResultsV1},
        {"resultCreateCharacterInventoryItem", &World::onCreateCharacterInventoryItem},
        {"resultMoveInventoryItem", &World::onMoveInventoryItem},
        {"resultDestroyInventoryItem", &World::onDestroyInventoryItem},
        {"resultToolUses", &World::onToolUses},
        {"resultCharacterInventoryItemDrop", &World::onCharacterInventoryItemDrop},
        {"resultDestroyObject", &World::onDestroyObject},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
