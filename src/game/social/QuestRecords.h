#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/records/ObjectReader.h"
#include "game/social/QuestMarker.h"

namespace talmire::game {

// Quests as the own character sees them: what each quest is (QuestDef), how far the character
// got with it (PlayerQuest), and which marker stands over which NPC. Ids match byte for byte.

struct QuestObjective {
    std::string id;
    std::string type;  // shown in place of an empty target_name
    std::string target_id;
    std::string target_name;
    std::int64_t quantity_required = 0;
    std::int64_t sort_order = 0;
};

struct ObjectiveProgress {
    std::string objective_id;
    std::int64_t current_count = 0;
    bool is_complete = false;
};

// In a quest definition `name` holds an item id; in a quest dialogue the item's name.
struct RewardItem {
    std::string name;
    std::int64_t qty = 0;
};

struct QuestDef {
    std::string id;
    std::string title;
    std::string type;
    std::string prerequisite_quest_id;
    std::string giver_npc_id;
    std::string turnin_npc_id;
    std::int64_t reward_gold = 0;
    std::string reward_knowledge_id;
    std::vector<RewardItem> reward_items;
    std::string dialogue_offer;
    std::string dialogue_progress;
    std::string dialogue_complete;
    bool is_repeatable = false;
    std::vector<QuestObjective> objectives;  // in display order
};

struct PlayerQuest {
    std::string id;  // the server's own id; player quests are matched by quest_id
    std::string quest_id;
    std::string status;  // the server's word, or "complete" / "turned_in" written by the world model
    std::vector<ObjectiveProgress> progress;
};

struct QuestLogEntry {
    std::string quest_id;
    std::string status;
    std::vector<ObjectiveProgress> objectives;
};

enum class QuestRewardKind : std::int32_t {
    Gold = 0,
    Knowledge = 1,
    Item = 2,
};

// One reward of a turn-in.
struct QuestReward {
    QuestRewardKind kind = QuestRewardKind::Gold;
    std::int64_t amount = 0;  // gold, or the item quantity; 0 for knowledge
    std::string id;           // knowledge id or item id; empty for gold
    std::string item_name;
};

// NPC id to the marker over that NPC, in byte order of the ids.
using QuestMarkerMap = std::map<std::string, QuestMarker>;

// resultWorldState_Quests.
struct WorldStateQuests {
    std::vector<PlayerQuest> player_quests;
    std::vector<QuestDef> quest_definitions;
    QuestMarkerMap quest_markers;
};

// resultQuestProgress.
struct QuestProgress {
    std::string quest_id;
    std::string objective_id;
    std::int64_t current_count = 0;
    bool is_complete = false;
};

// resultAcceptQuest.
struct AcceptQuestResult {
    PlayerQuest quest_state;
    QuestDef quest_def;
    std::string message;
};

// resultTurnInQuest.
struct TurnInQuestResult {
    std::string quest_id;
    std::string quest_title;
    bool is_repeatable = false;
    std::vector<QuestReward> rewards;  // only the kinds the client knows
    std::vector<InventoryItem> inventory_items;  // the whole bag after the turn-in
    std::string message;
};

ReadResult<QuestObjective> readQuestObjective(const json& value);
ReadResult<ObjectiveProgress> readObjectiveProgress(const json& value);
// A quest log entry names its objective by "id" instead of "objective_id".
ReadResult<ObjectiveProgress> readQuestLogObjective(const json& value);
// The objectives come back sorted stably by sort_order.
ReadResult<QuestDef> readQuestDef(const json& value);
ReadResult<PlayerQuest> readPlayerQuest(const json& value);
ReadResult<QuestLogEntry> readQuestLogEntry(const json& value);
ReadResult<std::vector<QuestLogEntry>> readQuestLog(const json& payload);
// None for a reward type the client does not know; that is not an error.
ReadResult<std::optional<QuestReward>> readQuestReward(const json& value);
// Null stands for a missing or null member and gives an empty map. Members whose value is not
// one of the five status texts are left out.
ReadResult<QuestMarkerMap> readQuestMarkers(const json* value);

ReadResult<WorldStateQuests> readWorldStateQuests(const json& payload);
ReadResult<QuestProgress> readQuestProgress(const json& payload);
ReadResult<AcceptQuestResult> readAcceptQuest(const json& payload);
ReadResult<TurnInQuestResult> readTurnInQuest(const json& payload);

}  // namespace talmire::game
