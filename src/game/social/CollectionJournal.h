#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// One thing the own character has obtained: a quest, a recipe or an item.
struct CollectionEntry {
    std::string entry_type;  // "quest", "recipe"; anything else counts as an item
    std::string entry_id;
    std::string entry_name;
    std::int64_t obtained_count = 0;
    std::string first_obtained_at;  // as the server writes it
};

// resultCollectionNewEntry: the entry read from the payload's own members.
struct CollectionNewEntry {
    CollectionEntry entry;
    bool is_new = false;  // obtained for the first time
};

ReadResult<CollectionEntry> readCollectionEntry(const json& value);
// resultWorldState_Collection and resultCollectionJournal: the whole journal as an array.
ReadResult<std::vector<CollectionEntry>> readCollectionJournal(const json& payload);
ReadResult<CollectionNewEntry> readCollectionNewEntry(const json& payload);

// "Recipe unlocked: <name>", with the id standing in for a missing name.
std::string collectionUnlockText(const CollectionEntry& entry);

}  // namespace talmire::game
