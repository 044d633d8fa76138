/*
 * Reads quest records (definitions, player quests, quest log, progress, rewards, markers, and the
 * accept and turn-in results) from JSON through ObjectReader. Per-element readers such as
 * readQuestObjective and readObjectiveProgress are passed to optionalArray, and the dialogue
 * reader uses them too. Progress entries share readProgressMembers and differ only in the key that
 * holds the objective id.
 */
#include "game/social/QuestRecords.h"

#include <algorithm>

namespace talmire::game {
namespace {

// Reads one of the definition's fixed reward slots. An empty or absent id adds nothing, and the
// quantity defaults to 1.
void readRewardItemPair(ObjectReader& reader, const char* idKey, const char* qtyKey, std::vector<RewardItem>& items) {
    std::string id = reader.optionalString(idKey);
    const std::int64_t qty = reader.optionalInt(qtyKey, 1);
    if (!id.empty()) items.push_back({std::move(id), qty});
}

// Leaves the error check to the caller's finish.
ObjectiveProgress readProgressMembers(ObjectReader& reader, const char* idKey) {
    ObjectiveProgress progress;
    progress.objective_id = reader.requireString(idKey);
    progress.current_count = reader.optionalInt("current_count", 0);
    progress.is_complete = reader.optionalBool("is_complete");
    return progress;
}

}  // namespace

ReadResult<QuestObjective> readQuestObjective(const json& value) {
    ObjectReader reader(value, "objective");
    QuestObjective objective;
    objective.id = reader.requireString("id");
    objective.type = reader.optionalString("type");
    objective.target_id = reader.optionalString("target_id");
    objective.target_name = reader.optionalString("target_name");
    objective.quantity_required = reader.optionalInt("quantity_required", 0);
    objective.sort_order = reader.optionalInt("sort_order", 0);
    return reader.finish(std::move(objective));
}

ReadResult<ObjectiveProgress> readObjectiveProgress(const json& value) {
    ObjectReader reader(value, "progress");
    return reader.finish(readProgressMembers(reader, "objective_id"));
}

// Quest log objectives carry their objective id under "id" rather than "objective_id".
ReadResult<ObjectiveProgress> readQuestLogObjective(const json& value) {
    ObjectReader reader(value, "quest log objective");
    return reader.finish(readProgressMembers(reader, "id"));
}

ReadResult<QuestDef> readQuestDef(const json& value) {
    ObjectReader reader(value, "quest definition");
    QuestDef def;
    def.id = reader.requireString("id");
    def.title = reader.optionalString("title");
    def.type = reader.optionalString("type");
    def.prerequisite_quest_id = reader.optionalString("prerequisite_quest_id");
    def.giver_npc_id = reader.optionalString("giver_npc_id");
    def.turnin_npc_id = reader.optionalString("turnin_npc_id");
    def.reward_gold = reader.optionalInt("reward_gold", 0);
    def.reward_knowledge_id = reader.optionalString("reward_knowledge_id");
    readRewardItemPair(reader, "reward_item_1_id", "reward_item_1_qty", def.reward_items);
    readRewardItemPair(reader, "reward_item_2_id", "reward_item_2_qty", def.reward_items);
    def.dialogue_offer = reader.optionalString("dialogue_offer");
    def.dialogue_progress = reader.optionalString("dialogue_progress");
    def.dialogue_complete = reader.optionalString("dialogue_complete");
    def.is_repeatable = reader.optionalBool("is_repeatable");
    def.objectives = reader.optionalArray("objectives", readQuestObjective);
    // Sorting waits until the read has succeeded. stable_sort keeps the sent order among
    // objectives with equal sort_order, and absent ones count as 0.
    if (reader.hasError()) return std::unexpected(reader.error());
    std::stable_sort(def.objectives.begin(), def.objectives.end(),
                     [](const QuestObjective& a, const QuestObjective& b) { return a.sort_order < b.sort_order; });
    return def;
}

ReadResult<PlayerQuest> readPlayerQuest(const json& value) {
    ObjectReader reader(value, "player quest");
    PlayerQuest quest;
    quest.id = reader.optionalString("id");
    quest.quest_id = reader.requireString("quest_id");
    quest.status = reader.optionalString("status");
    quest.progress = reader.optionalArray("progress", readObjectiveProgress);
    return reader.finish(std::move(quest));
}

ReadResult<QuestLogEntry> readQuestLogEntry(const json& value) {
    ObjectReader reader(value, "quest log entry");
    QuestLogEntry entry;
    entry.quest_id = reader.requireString("quest_id");
    entry.status = reader.optionalString("status");
    entry.objectives = reader.optionalArray("objectives", readQuestLogObjective);
    return reader.finish(std::move(entry));
}

ReadResult<std::vector<QuestLogEntry>> readQuestLog(const json& payload) {
    return readArray(payload, "quest log", readQuestLogEntry);
}

// An unknown or absent type gives no reward rather than an error, and readTurnInQuest skips it.
// Gold defaults to 0 and items to 1. A knowledge reward's id comes from "id" and an item's from
// "item_id".
ReadResult<std::optional<QuestReward>> readQuestReward(const json& value) {
    ObjectReader reader(value, "reward");
    const std::string type = reader.optionalString("type");
    std::optional<QuestReward> reward;
    if (type == "gold") {
        reward = QuestReward{QuestRewardKind::Gold, reader.optionalInt("amount", 0), {}, {}};
    } else if (type == "knowledge") {
        reward = QuestReward{QuestRewardKind::Knowledge, 0, reader.optionalString("id"), {}};
    } else if (type == "item") {
        QuestReward item{QuestRewardKind::Item, reader.optionalInt("amount", 1), {}, {}};
        item.id = reader.optionalString("item_id");
        item.item_name = reader.optionalString("item_name");
        reward = std::move(item);
    }
    return reader.finish(std::move(reward));
}

ReadResult<QuestMarkerMap> readQuestMarkers(const json* value) {
    QuestMarkerMap markers;
    if (value == nullptr || value->is_null()) return markers;
    // Only a non-object fails. Non-string statuses and unknown status texts below are skipped
    // without error.
    if (!value->is_object()) return std::unexpected(std::string("quest markers is not an object"));
    for (const auto& [npcId, status] : value->items()) {
        if (!status.is_string()) continue;
        if (auto marker = parseQuestMarker(status.get_ref<const std::string&>())) markers.emplace(npcId, *marker);
    }
    return markers;
}

ReadResult<WorldStateQuests> readWorldStateQuests(const json& payload) {
    ObjectReader reader(payload, "quest state");
    WorldStateQuests state;
    state.player_quests = reader.optionalArray("player_quests", readPlayerQuest);
    state.quest_definitions = reader.optionalArray("quest_definitions", readQuestDef);
    // Array errors are reported before the markers are read.
    if (reader.hasError()) return std::unexpected(reader.error());
    auto markers = readQuestMarkers(reader.findOrDefault("quest_markers"));
    if (!markers) return std::unexpected(std::move(markers.error()));
    state.quest_markers = std::move(*markers);
    return state;
}

ReadResult<QuestProgress> readQuestProgress(const json& payload) {
    ObjectReader reader(payload, "quest progress");
    QuestProgress progress;
    progress.quest_id = reader.requireString("quest_id");
    progress.objective_id = reader.requireString("objective_id");
    progress.current_count = reader.optionalInt("current_count", 0);
    progress.is_complete = reader.optionalBool("is_complete");
    return reader.finish(std::move(progress));
}

ReadResult<AcceptQuestResult> readAcceptQuest(const json& payload) {
    ObjectReader reader(payload, "quest accepted");
    AcceptQuestResult result;
    // Both objects are required, so a result missing either fails.
    result.quest_state = reader.requiredObject("quest_state", readPlayerQuest);
    result.quest_def = reader.requiredObject("quest_def", readQuestDef);
    result.message = reader.optionalString("message");
    return reader.finish(std::move(result));
}

ReadResult<TurnInQuestResult> readTurnInQuest(const json& payload) {
    ObjectReader reader(payload, "quest turn-in");
    TurnInQuestResult result;
    result.quest_id = reader.requireString("quest_id");
    result.quest_title = reader.optionalString("quest_title");
    result.is_repeatable = reader.optionalBool("is_repeatable");
    // The optional entries left empty by unknown reward types are dropped.
    for (auto& reward : reader.optionalArray("rewards", readQuestReward))
        if (reward) result.rewards.push_back(std::move(*reward));
    result.inventory_items = reader.optionalInventoryItemArray("inventory_items");
    result.message = reader.optionalString("message");
    return reader.finish(std::move(result));
}

}  // namespace talmire::game
