/*
 * Reads quest NPC dialogue and quest marker updates from JSON, formats objective lines, and builds
 * the request payloads sent when talking to quest NPCs. readQuestDialogue and takeQuestDialogue
 * share readQuestDialogueWith through readRecord; the take form lets the dialogue text be moved. A
 * marker update is either a full marker map, read by readQuestMarkers, or a quest-complete notice.
 */
#include "game/social/QuestDialogue.h"

#include "game/records/PayloadText.h"

namespace talmire::game {

namespace {

ReadResult<QuestDialogue> readQuestDialogueWith(ObjectReader& reader) {
    QuestDialogue dialogue;
    dialogue.npc_id = reader.requireString("npc_id");
    dialogue.status = reader.requireString("status");
    // Checked before the early return below, which skips finish.
    if (reader.hasError()) return std::unexpected(reader.error());
    // An NPC with nothing to say needs no quest_id, so the rest is read only for other statuses.
    if (dialogue.status == "none") return dialogue;
    dialogue.quest_id = reader.requireString("quest_id");
    dialogue.quest_title = reader.optionalString("quest_title");
    dialogue.quest_type = reader.optionalString("quest_type");
    dialogue.dialogue = reader.takeString("dialogue");
    // Each array element goes through its own reader.
    dialogue.objectives = reader.optionalArray("objectives", readQuestObjective);
    dialogue.progress = reader.optionalArray("progress", readObjectiveProgress);
    dialogue.reward_gold = reader.optionalInt("reward_gold", 0);
    dialogue.reward_items = reader.optionalArray("reward_items", readRewardItem);
    return reader.finish(std::move(dialogue));
}

}  // namespace

ReadResult<QuestDialogue> readQuestDialogue(const json& payload) {
    return readRecord(payload, "quest dialogue", readQuestDialogueWith);
}

ReadResult<QuestDialogue> takeQuestDialogue(json& payload) {
    return readRecord(payload, "quest dialogue", readQuestDialogueWith);
}

ReadResult<RewardItem> readRewardItem(const json& value) {
    ObjectReader reader(value, "reward item");
    RewardItem item;
    item.name = reader.optionalString("name");
    item.qty = reader.optionalInt("qty", 1);
    return reader.finish(std::move(item));
}

ReadResult<QuestMarkerUpdate> readQuestMarkerUpdate(const json& payload) {
    ObjectReader reader(payload, "quest marker update");
    // The type selects the shape. Anything other than the two known types is an error, unlike
    // guild updates.
    const std::string type = reader.optionalString("type");
    if (reader.hasError()) return std::unexpected(reader.error());
    QuestMarkerUpdate update;
    if (type == "markers") {
        // readQuestMarkers gives an empty map for a null pointer or a JSON null, so an update
        // without markers clears them rather than failing.
        auto markers = readQuestMarkers(reader.findOrDefault("markers"));
        if (!markers) return std::unexpected(std::move(markers.error()));
        update.markers = std::move(*markers);
        return update;
    }
    if (type == "quest_complete") {
        update.quest_id = reader.requireString("quest_id");
        update.quest_title = reader.optionalString("quest_title");
        return reader.finish(std::move(update));
    }
    return std::unexpected("unknown quest marker update type '" + type + "'");
}

const ObjectiveProgress* findObjectiveProgress(const std::vector<ObjectiveProgress>& progress,
                                               std::string_view objectiveId) {
    for (const ObjectiveProgress& entry : progress)
        if (entry.objective_id == objectiveId) return &entry;
    return nullptr;
}

std::string objectiveLine(const QuestObjective& objective, const ObjectiveProgress* progress) {
    std::string line = "\u2022 ";
    // Falls back to the objective type when no target name was sent.
    line += objective.target_name.empty() ? objective.type : objective.target_name;
    // The count is shown only when two or more are required. Example: 5 required with
    // current_count 3 gives "• Wolf (3/5)". Without a progress entry the count reads 0.
    if (objective.quantity_required >= 2) {
        const std::int64_t current = progress != nullptr ? progress->current_count : 0;
        line += " (" + std::to_string(current) + "/" + std::to_string(objective.quantity_required) + ")";
    }
    if (progress != nullptr && progress->is_complete) line += " \u221A";
    return line;
}

// Builds the text payload for a request from the id members alone.
std::string npcPayload(const std::string& npcId) { return payloadText({{"npc_id", npcId}}); }

std::string questPayload(const std::string& questId, const std::string& npcId) {
    return payloadText({{"npc_id", npcId}, {"quest_id", questId}});
}

}  // namespace talmire::game
