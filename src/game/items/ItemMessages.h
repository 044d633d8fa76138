#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/Inventory.h"
#include "game/items/InventoryItem.h"
#include "game/records/ObjectReader.h"

namespace talmire::game {

// The records of the item results. Each reader takes the payload as a JSON value (already through
// readPayloadJson) and gives the record or its first error.

// setCharacterInventoryItems: a character's whole bag.
struct CharacterInventoryItems {
    std::string character_id;
    std::vector<InventoryItem> inventory_items;
};

// resultDestroyInventoryItem: quantity taken off an entry.
struct DestroyInventoryItemResult {
    std::string character_id;
    std::string inventory_item_id;
    std::int64_t quantity = 0;
};

// An equip or unequip answer inside resultsV1.
struct EquipmentActionResult {
    std::string status;  // "slot_occupied" asks the player to confirm; "error" failed
    std::string action;
    std::string slot_name;
    std::string message;
    std::string item_name;
    std::string swapped_item_name;
    std::string current_item_name;
    std::string new_item_name;
    std::string inventory_item_id;
};

// resultMoveInventoryItem: `moves` apply on success, `slots` (the server's own view) otherwise.
struct MoveInventoryItemResult {
    bool success = false;
    std::string reason;
    std::string message;
    std::vector<SlotMove> moves;
    std::vector<SlotMove> slots;
};

struct StudyItemResult {
    bool success = false;
    std::string message;
};

// resultUseConsumable: the cooldown ends are milliseconds since 1970 on the server's clock.
struct UseConsumableResult {
    bool success = false;
    std::string message;
    std::optional<std::int64_t> potion_cooldown_until;
    std::optional<std::int64_t> food_cooldown_until;
};

// resultToolUses: the uses left on the tool equipped under `slot`.
struct ToolUsesResult {
    std::string slot;
    std::int64_t uses_remaining = 0;
    std::optional<std::int64_t> max_uses;
};

// One action of resultsV1 with its message, whatever JSON it is (null when missing).
struct ResultsV1Entry {
    std::string action;
    json message;
};

ReadResult<CharacterInventoryItems> readSetCharacterInventoryItems(const json& payload);
// The one new entry of a payload that comes as a one-element array.
ReadResult<InventoryItem> readCreateCharacterInventoryItem(const json& payload);
ReadResult<DestroyInventoryItemResult> readDestroyInventoryItem(const json& payload);
// Unreadable "current_item" and "new_item" objects leave their names empty.
ReadResult<EquipmentActionResult> readEquipmentAction(const json& payload);
// resultCharacterEquipmentUpdate: the slot to store for the action "set" when it names an item,
// otherwise none. Only a malformed slot_data is an error.
ReadResult<std::optional<EquipmentSlot>> readEquipmentSlotUpdate(const json& payload);
ReadResult<MoveInventoryItemResult> readMoveInventoryItem(const json& payload);
// The moves of the member; the first bad element is recorded as "<member>: <error>" and ends the list.
std::vector<SlotMove> readSlotMoves(ObjectReader& reader, const char* member);
ReadResult<StudyItemResult> readStudyItem(const json& payload);
ReadResult<UseConsumableResult> readUseConsumable(const json& payload);
ReadResult<ToolUsesResult> readToolUses(const json& payload);
// The resultsV1 action the world model applies (a bag, as setCharacterInventoryItems carries it);
// the world scene reads the others it knows.
inline constexpr std::string_view kBagResultsV1Action = "setCharacterInventoryItems";

ReadResult<ResultsV1Entry> readResultsV1Entry(const json& value);
ReadResult<std::vector<ResultsV1Entry>> readResultsV1(const json& payload);
// The own character's element of resultWorldState_Characters: its bag and equipment, counter 0.
ReadResult<Inventory> readCharacterInventory(const json& value);

// Item request payloads, as compact JSON text.
std::string dropItemPayload(const std::string& inventoryItemId, std::int64_t quantity);
// force is set only after the player agreed to replace what the slot holds.
std::string equipItemPayload(const std::string& inventoryItemId, bool force);
std::string unequipItemPayload(const std::string& slotName);
std::string moveInventoryItemPayload(const std::string& inventoryItemId, std::int32_t toSlot);
// Using a consumable, studying an item and summoning a mount.
std::string inventoryItemIdPayload(const std::string& inventoryItemId);
std::string mountPayload(const std::string& horseId);
// The only item payload that is an array: one object inside.
std::string pickupZoneItemPayload(const std::string& zoneItemId);
// Harvesting forage and mining nodes.
std::string zoneItemIdPayload(const std::string& zoneItemId);
std::string sprintPayload(bool on);
std::string setHideHelmPayload(bool hide);

}  // namespace talmire::game
