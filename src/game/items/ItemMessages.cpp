/*
 * Turns server messages about items into plain structs and builds the payload texts the client
 * sends. Each reader collects member errors in an ObjectReader and hands its result to finish.
 * Messages wrapped as a one-element payload first go through singlePayloadObject, whose error is
 * passed on unchanged. The builders pass a JSON object, or for pickup a one-element array, to
 * payloadText.
 */
#include "game/items/ItemMessages.h"

#include "game/records/PayloadText.h"

namespace talmire::game {

ReadResult<CharacterInventoryItems> readSetCharacterInventoryItems(const json& payload) {
    ObjectReader reader(payload, "setCharacterInventoryItems");
    CharacterInventoryItems result;
    result.character_id = reader.requireString("character_id");
    result.inventory_items = reader.optionalInventoryItemArray("inventory_items");
    return reader.finish(std::move(result));
}

ReadResult<InventoryItem> readCreateCharacterInventoryItem(const json& payload) {
    // The payload's single object is unwrapped before its "inventory_item" member is looked up.
    auto element = singlePayloadObject(payload, "CreateCharacterInventoryItem");
    if (!element) return std::unexpected(std::move(element.error()));
    const json* item = core::findField(**element, "inventory_item");
    // A null "inventory_item" counts as missing.
    if (item == nullptr || item->is_null()) return std::unexpected(std::string("missing 'inventory_item'"));
    return readInventoryItem(*item);
}

ReadResult<DestroyInventoryItemResult> readDestroyInventoryItem(const json& payload) {
    auto element = singlePayloadObject(payload, "DestroyInventoryItem");
    if (!element) return std::unexpected(std::move(element.error()));
    ObjectReader reader(**element, "DestroyInventoryItem");
    DestroyInventoryItemResult result;
    result.character_id = reader.requireString("character_id");
    result.inventory_item_id = reader.requireString("inventory_item_id");
    // An absent quantity reads as 0.
    result.quantity = reader.optionalInt("quantity", 0);
    return reader.finish(std::move(result));
}

namespace {

// The "name" of a nested object; anything unreadable gives the empty text.
std::string nestedName(const ObjectReader& reader, const char* key) {
    const json* member = reader.find(key);
    if (member == nullptr) return {};
    ObjectReader nested(*member, key);
    std::string name = nested.optionalString("name");
    // The nested reader's errors stay in it, so a malformed current_item or new_item never fails
    // the whole result.
    return nested.hasError() ? std::string() : name;
}

}  // namespace

ReadResult<EquipmentActionResult> readEquipmentAction(const json& payload) {
    ObjectReader reader(payload, "resultEquipmentAction");
    EquipmentActionResult result;
    // Only status is required; every other member may be missing.
    result.status = reader.requireString("status");
    result.action = reader.optionalString("action");
    result.slot_name = reader.optionalString("slot_name");
    result.message = reader.optionalString("message");
    result.item_name = reader.optionalString("item_name");
    result.swapped_item_name = reader.optionalString("swapped_item_name");
    result.current_item_name = nestedName(reader, "current_item");
    result.new_item_name = nestedName(reader, "new_item");
    result.inventory_item_id = reader.optionalString("inventory_item_id");
    return reader.finish(std::move(result));
}

ReadResult<std::optional<EquipmentSlot>> readEquipmentSlotUpdate(const json& payload) {
    ObjectReader reader(payload, "CharacterEquipmentUpdate");
    const std::string action = reader.optionalString("action");
    const json* data = reader.find("slot_data");
    // Any action other than "set", or a missing slot_data, reads as success with no slot. A slot
    // without an item id is treated the same way below.
    if (action != "set" || data == nullptr) return std::optional<EquipmentSlot>();
    auto slot = readEquipmentSlot(*data);
    // A bad slot fails the whole message, with its error prefixed by "slot_data: ".
    if (!slot) return std::unexpected("slot_data: " + slot.error());
    if (slot->item_id.empty()) return std::optional<EquipmentSlot>();
    return std::optional<EquipmentSlot>(std::move(*slot));
}

std::vector<SlotMove> readSlotMoves(ObjectReader& reader, const char* member) {
    std::vector<SlotMove> moves;
    const json* list = reader.find(member);
    // A missing member gives no moves and records no error.
    if (list == nullptr) return moves;
    if (!list->is_array()) {
        // A non-array member is recorded in the outer reader.
        reader.fail(std::string(member) + " is not an array");
        return moves;
    }
    moves.reserve(list->size());
    for (const json& element : *list) {
        ObjectReader entry(element, member);
        SlotMove move;
        move.inventory_item_id = entry.requireString("inventory_item_id");
        move.slot_index = readBagPosition(entry, "slot_index");
        // The first bad element is recorded under the member's name and ends the loop. Moves read
        // before it stay in the list.
        if (entry.hasError()) {
            reader.fail(std::string(member) + ": " + entry.error());
            break;
        }
        moves.push_back(std::move(move));
    }
    return moves;
}

ReadResult<MoveInventoryItemResult> readMoveInventoryItem(const json& payload) {
    // A non-object payload is rejected with its own message before a reader is built.
    if (!payload.is_object()) return std::unexpected(std::string("resultMoveInventoryItem: not an object"));
    ObjectReader reader(payload, "resultMoveInventoryItem");
    MoveInventoryItemResult result;
    result.success = reader.optionalBool("success");
    result.reason = reader.optionalString("reason");
    result.message = reader.optionalString("message");
    // Both members are read the same way into separate lists.
    result.moves = readSlotMoves(reader, "moves");
    result.slots = readSlotMoves(reader, "slots");
    return reader.finish(std::move(result));
}

ReadResult<StudyItemResult> readStudyItem(const json& payload) {
    if (!payload.is_object()) return std::unexpected(std::string("resultStudyItem: not an object"));
    ObjectReader reader(payload, "resultStudyItem");
    StudyItemResult result;
    result.success = reader.optionalBool("success");
    // A wrongly typed "success" ends the read before "message" is looked at.
    if (reader.hasError()) return std::unexpected(reader.error());
    result.message = reader.optionalString("message");
    return reader.finish(std::move(result));
}

ReadResult<UseConsumableResult> readUseConsumable(const json& payload) {
    if (!payload.is_object()) return std::unexpected(std::string("resultUseConsumable is not an object"));
    ObjectReader reader(payload, "resultUseConsumable");
    UseConsumableResult result;
    result.success = reader.optionalBool("success");
    result.message = reader.optionalString("message");
    // Each cooldown is set only when its member exists, so an absent cooldown stays distinct from
    // 0.
    if (reader.find("potion_cooldown_until") != nullptr)
        result.potion_cooldown_until = reader.optionalInt("potion_cooldown_until", 0);
    if (reader.find("food_cooldown_until") != nullptr)
        result.food_cooldown_until = reader.optionalInt("food_cooldown_until", 0);
    return reader.finish(std::move(result));
}

ReadResult<ToolUsesResult> readToolUses(const json& payload) {
    ObjectReader reader(payload, "ToolUses");
    ToolUsesResult result;
    result.slot = reader.requireString("slot");
    result.uses_remaining = reader.optionalInt("uses_remaining", 0);
    // max_uses likewise stays absent when the member is missing; Inventory::setToolUses treats an
    // absent maximum as keeping the current one.
    if (reader.find("max_uses") != nullptr) result.max_uses = reader.optionalInt("max_uses", 0);
    return reader.finish(std::move(result));
}

ReadResult<ResultsV1Entry> readResultsV1Entry(const json& value) {
    ObjectReader reader(value, "resultsV1 entry");
    ResultsV1Entry entry;
    entry.action = reader.requireString("action");
    // The message is kept as raw JSON, whatever its type.
    if (const json* message = reader.find("message")) entry.message = *message;
    return reader.finish(std::move(entry));
}

ReadResult<std::vector<ResultsV1Entry>> readResultsV1(const json& payload) {
    return readArray(payload, "resultsV1", readResultsV1Entry);
}

ReadResult<Inventory> readCharacterInventory(const json& value) {
    ObjectReader reader(value, "character");
    std::vector<InventoryItem> items = reader.optionalInventoryItemArray("inventory_items");
    EquipmentMap equipment;
    // A missing "equipment" gives no equipped slots; when present, it must be an object keyed by
    // slot name.
    if (const json* slots = reader.find("equipment")) {
        if (!slots->is_object()) return std::unexpected(std::string("equipment is not an object"));
        for (const auto& [name, data] : slots->items()) {
            // A null slot is skipped rather than read, so that slot stays empty.
            if (data.is_null()) continue;
            auto slot = readEquipmentSlot(data);
            // The first bad slot fails the whole inventory, and the error is named as
            // "equipment.<slot>".
            if (!slot) return std::unexpected("equipment." + name + ": " + slot.error());
            equipment.emplace(name, std::move(*slot));
        }
    }
    // An error from inventory_items surfaces only here, after the equipment has been read.
    if (reader.hasError()) return std::unexpected(reader.error());
    return Inventory(std::move(items), std::move(equipment));
}

std::string dropItemPayload(const std::string& inventoryItemId, std::int64_t quantity) {
    return payloadText({{"inventory_item_id", inventoryItemId}, {"quantity", quantity}});
}

std::string equipItemPayload(const std::string& inventoryItemId, bool force) {
    return payloadText({{"force", force}, {"inventory_item_id", inventoryItemId}});
}

std::string unequipItemPayload(const std::string& slotName) { return payloadText({{"slot_name", slotName}}); }

// toSlot is sent as given; nothing here checks it against kBagCells.
std::string moveInventoryItemPayload(const std::string& inventoryItemId, std::int32_t toSlot) {
    return payloadText({{"inventory_item_id", inventoryItemId}, {"to_slot", toSlot}});
}

std::string inventoryItemIdPayload(const std::string& inventoryItemId) {
    return payloadText({{"inventory_item_id", inventoryItemId}});
}

std::string mountPayload(const std::string& horseId) { return payloadText({{"horse_id", horseId}}); }

std::string pickupZoneItemPayload(const std::string& zoneItemId) {
    // The triple braces make an array holding one object, unlike the plain objects of the other
    // builders.
    return payloadText(json::array({{{"zone_item_id", zoneItemId}}}));
}

std::string zoneItemIdPayload(const std::string& zoneItemId) { return payloadText({{"zone_item_id", zoneItemId}}); }

std::string sprintPayload(bool on) { return payloadText({{"on", on}}); }

std::string setHideHelmPayload(bool hide) { return payloadText({{"hide", hide}}); }

}  // namespace talmire::game
