// The World's quest handler: quests, quest markers and the collection journal.

#include "game/social/QuestDialogue.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {
namespace {

// A linear search that returns the first quest with that id, or null when there is none.
PlayerQuest* findPlayerQuest(std::vector<PlayerQuest>& list, std::string_view questId) {
    for (PlayerQuest& quest : list) {
        if (quest.quest_id == questId) return &quest;
    }
    return nullptr;
}

}  // namespace

// Replaces the whole quest state. A read failure leaves the old state.
ReadResult<ApplyCode> World::onWorldStateQuests(const json& payload) {
    auto record = readWorldStateQuests(payload);
    if (!record) return std::unexpected(record.error());
    quests = std::move(*record);
    ++questsVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onQuestProgress(const json& payload) {
    auto record = readQuestProgress(payload);
    if (!record) return std::unexpected(record.error());
    // Progress for a quest not in the list is dropped. Otherwise the objective's entry is replaced
    // by id, or appended when new.
    PlayerQuest* quest = findPlayerQuest(quests.player_quests, record->quest_id);
    if (quest == nullptr) return kNothing;
    ObjectiveProgress progress{record->objective_id, record->current_count, record->is_complete};
    bool replaced = false;
    for (ObjectiveProgress& entry : quest->progress) {
        if (entry.objective_id != progress.objective_id) continue;
        entry = std::move(progress);
        replaced = true;
        break;
    }
    if (!replaced) quest->progress.push_back(std::move(progress));
    ++questsVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onQuestMarkerUpdate(const json& payload) {
    auto update = readQuestMarkerUpdate(payload);
    if (!update) return std::unexpected(update.error());
    // A full marker list replaces every marker. Without one, the named quest is simply marked
    // complete.
    if (update->markers) {
        quests.quest_markers = std::move(*update->markers);
        ++questsVersion;
        return kApplied;
    }
    PlayerQuest* quest = findPlayerQuest(quests.player_quests, update->quest_id);
    if (quest == nullptr) return kNothing;
    quest->status = "complete";
    ++questsVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onAcceptQuest(const json& payload) {
    auto record = readAcceptQuest(payload);
    if (!record) return std::unexpected(record.error());
    // The quest state and its definition are each replaced by id, or appended when new, so
    // accepting a quest again does not duplicate it.
    if (PlayerQuest* quest = findPlayerQuest(quests.player_quests, record->quest_state.quest_id)) {
        *quest = std::move(record->quest_state);
    } else {
        quests.player_quests.push_back(std::move(record->quest_state));
    }
    bool replaced = false;
    for (QuestDef& definition : quests.quest_definitions) {
        if (definition.id != record->quest_def.id) continue;
        definition = std::move(record->quest_def);
        replaced = true;
        break;
    }
    if (!replaced) quests.quest_definitions.push_back(std::move(record->quest_def));
    ++questsVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onTurnInQuest(const json& payload) {
    auto record = readTurnInQuest(payload);
    if (!record) return std::unexpected(record.error());
    // The inventory is replaced even when the quest is not found, and the result is kApplied
    // either way.
    inventory.setItems(std::move(record->inventory_items));
    auto& list = quests.player_quests;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->quest_id != record->quest_id) continue;
        // A repeatable quest is removed from the list. Otherwise its status becomes turned_in. The
        // break is needed because erase invalidates the iterator.
        if (record->is_repeatable) {
            list.erase(it);
        } else {
            it->status = "turned_in";
        }
        ++questsVersion;
        break;
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onQuestLog(const json& payload) {
    auto log = readQuestLog(payload);
    if (!log) return std::unexpected(log.error());
    bool matched = false;
    // Entries for unknown quests are skipped. When none match, the version is left alone and the
    // result is kNothing.
    for (QuestLogEntry& entry : *log) {
        PlayerQuest* quest = findPlayerQuest(quests.player_quests, entry.quest_id);
        if (quest == nullptr) continue;
        quest->status = std::move(entry.status);
        quest->progress = std::move(entry.objectives);
        matched = true;
    }
    if (!matched) return kNothing;
    ++questsVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onCollectionJournal(const json& payload) {
    auto journal = readCollectionJournal(payload);
    if (!journal) return std::unexpected(journal.error());
    collection = std::move(*journal);
    ++collectionVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onCollectionNewEntry(const json& payload) {
    auto record = readCollectionNewEntry(payload);
    if (!record) return std::unexpected(record.error());
    CollectionEntry& entry = record->entry;
    bool found = false;
    for (CollectionEntry& stored : collection) {
        // Entries match on type and id. The count is overwritten, and an empty name leaves the
        // stored name in place.
        if (stored.entry_type != entry.entry_type || stored.entry_id != entry.entry_id) continue;
        stored.obtained_count = entry.obtained_count;
        if (!entry.entry_name.empty()) stored.entry_name = std::move(entry.entry_name);
        found = true;
        break;
    }
    if (!found) collection.push_back(std::move(entry));
    ++collectionVersion;
    return kApplied;
}

ApplyResult World::applyQuestResult(std::string_view name, const json& payload) {
    static constexpr WorldResultRow kRows[] = {
        {"resultWorldState_Quests", &World::onWorldStateQuests},
        {"resultQuestProgress", &World::onQuestProgress},
        {"resultQuestMarkerUpdate", &World::onQuestMarkerUpdate},
        {"resultAcceptQuest", &World::onAcceptQuest},
        {"resultTurnInQuest", &World::onTurnInQuest},
        {"resultQuestLog", &World::onQuestLog},
        {"resultWorldState_Collection", &World::onCollectionJournal},
        {"resultCollectionJournal", &World::onCollectionJournal},
        {"resultCollectionNewEntry", &World::onCollectionNewEntry},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
