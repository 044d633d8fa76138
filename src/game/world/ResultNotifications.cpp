/*
 * Turns result messages into the floating lines shown over the own character. A static table pairs
 * each result name with a rule that reads the payload and appends zero or more lines.
 * notificationLinesFor finds the row and runs it, and isNotificationResult asks the same table.
 * Crafting, harvest, mining and forage outputs share one templated rule built on quantityLine,
 * while created and looted items go through pickupLine. combatText stands apart, giving one text
 * for an evade.
 */
#include "game/crafting/CraftRecords.h"
#include "game/world/ResultNotifications.h"

#include <algorithm>
#include <cstdio>

#include "game/items/ItemMessages.h"
#include "game/items/LootState.h"
#include "game/world/MessageRecords.h"
#include "game/social/QuestRecords.h"

namespace talmire::game {
namespace {

using Lines = std::vector<NotificationLine>;

// "+" amount tail, built by appending (g++ 12 warns falsely on "+" + std::string in release builds).
std::string gain(std::string_view amount, std::string_view tail) {
    std::string text = "+";
    text.append(amount).append(tail);
    return text;
}

// Gold and quest lines share kind 7, so currency from a pickup shows in the same kind as a quest's
// gold reward.
constexpr std::int32_t kPickupKind = 6;
constexpr std::int32_t kGoldOrQuestKind = 7;
constexpr std::int32_t kCraftedKind = 8;
constexpr std::int32_t kCancelledKind = 9;
constexpr std::int32_t kSkillKind = 10;
constexpr std::int32_t kEvadeKind = 11;

void createdItem(const core::json& payload, std::string_view, Lines& lines) {
    const auto item = readCreateCharacterInventoryItem(payload);
    if (!item) return;
    // An item without a name is shown as "item", and a payload that fails to read shows nothing.
    lines.push_back(pickupLine(item->quantity, item->item.type, item->item.name.empty() ? "item" : item->item.name));
}

void lootTaken(const core::json& payload, std::string_view, Lines& lines) {
    const auto taken = readLootCorpseItemTaken(payload);
    // A take without an item name shows nothing, unlike a created item, which falls back to
    // "item".
    if (!taken || taken->item_name.empty()) return;
    lines.push_back(pickupLine(taken->quantity, taken->item_type, taken->item_name));
}

void questAccepted(const core::json& payload, std::string_view, Lines& lines) {
    const auto accepted = readAcceptQuest(payload);
    if (!accepted) return;
    lines.push_back({kGoldOrQuestKind, "Quest accepted: " + accepted->quest_def.title});
}

void questTurnedIn(const core::json& payload, std::string_view, Lines& lines) {
    const auto turnIn = readTurnInQuest(payload);
    if (!turnIn) return;
    // The title line comes first, then one "+<n>g" line per gold reward in reward order; a reward
    // of 50 gold gives "+50g", and other reward kinds show nothing.
    if (!turnIn->quest_title.empty()) lines.push_back({kGoldOrQuestKind, "Quest complete: " + turnIn->quest_title});
    for (const QuestReward& reward : turnIn->rewards) {
        if (reward.kind == QuestRewardKind::Gold)
            lines.push_back({kGoldOrQuestKind, gain(std::to_string(reward.amount), "g")});
    }
}

// The name key, default name and kind are template arguments, so each table row gets its own plain
// function with the signature the table's function pointer needs.
template <const char* NameKey, const char* DefaultName, std::int32_t Kind = kCraftedKind>
void quantityRow(const core::json& payload, std::string_view, Lines& lines) {
    if (!payload.is_object()) return;
    NotificationLine line = quantityLine(payload, NameKey, DefaultName);
    // quantityLine always gives the crafted kind; the mining and forage rows pass the pickup kind
    // to replace it.
    line.kind = Kind;
    lines.push_back(std::move(line));
}

constexpr char kOutputName[] = "output_name";
constexpr char kItemName[] = "item_name";
constexpr char kItem[] = "item";
constexpr char kPotion[] = "potion";

// Fixed text; the payload is not read.
void cropMatured(const core::json&, std::string_view, Lines& lines) { lines.push_back({kCraftedKind, "Crop Ready"}); }

void craftCancelled(const core::json& payload, std::string_view ownCharacterId, Lines& lines) {
    const auto cancelled = readCraftCancelled(payload);
    // Only the own character's cancel shows, and a payload that fails to read shows nothing.
    if (!cancelled || cancelled->character_id != ownCharacterId) return;
    lines.push_back({kCancelledKind, "Cancelled"});
}

// skill_value counts hundredths of a level: a line for every tenth gained.
void skillGain(const core::json& payload, std::string_view, Lines& lines) {
    const auto gain = readSkillGain(payload);
    // Traced: "skill_wood_cutting" with 1250 becomes "Wood cutting" and "12.5", giving "+0.1 Wood
    // cutting (12.5)"; 1255 is skipped as not a multiple of 10.
    if (!gain || gain->skill_value <= 0 || gain->skill_value % 10 != 0) return;
    std::string label = gain->skill_name;
    if (label.starts_with("skill_")) label.erase(0, 6);
    std::ranges::replace(label, '_', ' ');
    // Only an ASCII lower-case first letter is raised.
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    char level[64];
    std::snprintf(level, sizeof level, "%.1f", static_cast<double>(gain->skill_value) / 100);
    lines.push_back({kSkillKind, "+0.1 " + label + " (" + level + ")"});
}

}  // namespace

const std::vector<ResultNotification>& resultNotifications() {
    // Built once on the first call; the row order is the order in which notificationLinesFor
    // searches.
    static const std::vector<ResultNotification> kTable = {
        {"resultCreateCharacterInventoryItem", createdItem},
        {"resultLootCorpseItemTaken", lootTaken},
        {"resultAcceptQuest", questAccepted},
        {"resultTurnInQuest", questTurnedIn},
        {"resultSmeltComplete", quantityRow<kOutputName, kItem>},
        {"resultSmithComplete", quantityRow<kOutputName, kItem>},
        {"resultCookComplete", quantityRow<kOutputName, kItem>},
        {"resultAlchemyBrewCollected", quantityRow<kOutputName, kPotion>},
        {"resultFarmCropHarvested", quantityRow<kItemName, kItem>},
        {"resultFarmCropMatured", cropMatured},
        {"resultCraftCancelled", craftCancelled},
        {"resultSkillGain", skillGain},
        {"resultMineHit", quantityRow<kItemName, kItem, kPickupKind>},
        {"resultForageComplete", quantityRow<kItemName, kItem, kPickupKind>},
    };
    return kTable;
}

bool isNotificationResult(std::string_view name) {
    return std::ranges::any_of(resultNotifications(), [&](const ResultNotification& row) { return row.name == name; });
}

std::vector<NotificationLine> notificationLinesFor(std::string_view name, const core::json& payload,
                                                   std::string_view ownCharacterId) {
    std::vector<NotificationLine> lines;
    for (const ResultNotification& row : resultNotifications()) {
        if (row.name != name) continue;
        // Only the first row with the name runs.
        row.rule(payload, ownCharacterId, lines);
        break;
    }
    return lines;
}

std::optional<CombatText> combatText(const core::json& payload) {
    if (!payload.is_object()) return std::nullopt;
    const auto characterId = core::readStringField(payload, "character_id", {});
    const auto kind = core::readStringField(payload, "kind", {});
    // A failed read, an empty character id or any kind other than "evade" gives no text.
    if (!characterId || !kind || characterId->empty() || *kind != "evade") return std::nullopt;
    return CombatText{*characterId, kEvadeKind, "Evade"};
}

NotificationLine pickupLine(std::int64_t quantity, std::string_view itemType, const std::string& itemName) {
    // Traced: quantity 0 of currency gives "+1g", and 3 of an item named "Iron Ore" gives "+3 Iron
    // Ore".
    const std::string count = std::to_string(quantity > 0 ? quantity : 1);
    if (itemType == "currency") return {kGoldOrQuestKind, gain(count, "g")};
    return {kPickupKind, gain(count, " " + itemName)};
}

NotificationLine quantityLine(const core::json& payload, const char* nameKey, const char* defaultName) {
    const auto read = core::readIntField(payload, "quantity", 0);
    // A read that fails or gives 0 counts as 1, so {"quantity": 0, "output_name": ""} with the
    // default "item" gives "+1 item".
    const std::int64_t quantity = read && *read != 0 ? *read : 1;
    auto name = core::readStringField(payload, nameKey, {});
    const std::string shown = name && !name->empty() ? std::move(*name) : std::string(defaultName);
    return {kCraftedKind, gain(std::to_string(quantity), " " + shown)};
}

}  // namespace talmire::game
