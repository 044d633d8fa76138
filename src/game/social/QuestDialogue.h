#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/social/QuestRecords.h"

namespace talmire::game {

// What a quest NPC says about one quest (resultQuestDialogue). A dialogue whose status is "none"
// holds only the NPC id and the status: the NPC has nothing to say.
struct QuestDialogue {
    std::string npc_id;
    std::string status;
    std::string quest_id;
    std::string quest_title;
    std::string quest_type;
    std::string dialogue;
    std::vector<QuestObjective> objectives;  // as sent, not sorted
    std::vector<ObjectiveProgress> progress;
    std::int64_t reward_gold = 0;
    std::vector<RewardItem> reward_items;  // item names with quantities
};

// resultQuestMarkerUpdate: either a new marker map for every NPC (type "markers"), or, without
// markers, the news that all objectives of one quest are done (type "quest_complete").
struct QuestMarkerUpdate {
    std::optional<QuestMarkerMap> markers;
    std::string quest_id;
    std::string quest_title;
};

ReadResult<QuestDialogue> readQuestDialogue(const json& payload);
// As readQuestDialogue, from a payload its caller hands over: the dialogue is moved out of it.
ReadResult<QuestDialogue> takeQuestDialogue(json& payload);
ReadResult<RewardItem> readRewardItem(const json& value);
ReadResult<QuestMarkerUpdate> readQuestMarkerUpdate(const json& payload);

// The first entry counting for the objective, or null. The pointer stays valid while the list
// is not changed.
const ObjectiveProgress* findObjectiveProgress(const std::vector<ObjectiveProgress>& progress,
                                               std::string_view objectiveId);

// One objective as the journal and the quest dialog show it: "• <target> (3/5) √".
std::string objectiveLine(const QuestObjective& objective, const ObjectiveProgress* progress);

// requestInteractQuestNPC.
std::string npcPayload(const std::string& npcId);
// requestAcceptQuest and requestTurnInQuest.
std::string questPayload(const std::string& questId, const std::string& npcId);

}  // namespace talmire::game
