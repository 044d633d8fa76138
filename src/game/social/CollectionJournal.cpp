/*
 * Reads the collection journal's entries from JSON and builds the chat text announcing a newly
 * unlocked one.
 */
#include "game/social/CollectionJournal.h"

namespace talmire::game {

// Only entry_id is read with requireString; the other members are optional and fall back to empty
// text or 0.
ReadResult<CollectionEntry> readCollectionEntry(const json& value) {
    ObjectReader reader(value, "collection entry");
    CollectionEntry entry;
    entry.entry_type = reader.optionalString("entry_type");
    entry.entry_id = reader.requireString("entry_id");
    entry.entry_name = reader.optionalString("entry_name");
    entry.obtained_count = reader.optionalInt("obtained_count", 0);
    entry.first_obtained_at = reader.optionalString("first_obtained_at");
    return reader.finish(std::move(entry));
}

ReadResult<std::vector<CollectionEntry>> readCollectionJournal(const json& payload) {
    return readArray(payload, "collection journal", readCollectionEntry);
}

// The entry is read first and its error returned as is; a second reader over the same payload then
// takes is_new.
ReadResult<CollectionNewEntry> readCollectionNewEntry(const json& payload) {
    auto entry = readCollectionEntry(payload);
    if (!entry) return std::unexpected(std::move(entry.error()));
    ObjectReader reader(payload, "collection entry");
    CollectionNewEntry result{std::move(*entry), reader.optionalBool("is_new")};
    return reader.finish(std::move(result));
}

// The name falls back to the id, then to "Unknown": type "recipe" with no name and id "r12" gives
// "Recipe unlocked: r12". Any type other than quest or recipe is labelled Item.
std::string collectionUnlockText(const CollectionEntry& entry) {
    const char* label = "Item";
    if (entry.entry_type == "quest") {
        label = "Quest";
    } else if (entry.entry_type == "recipe") {
        label = "Recipe";
    }
    const std::string& name = !entry.entry_name.empty() ? entry.entry_name : entry.entry_id;
    return std::string(label) + " unlocked: " + (name.empty() ? std::string("Unknown") : name);
}

}  // namespace talmire::game
