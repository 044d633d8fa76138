/*
 * Tests the collection journal readers and the unlock text builder. readCollectionJournal takes a
 * JSON array of entries and readCollectionNewEntry takes one entry object that also carries an
 * is_new flag. Both return a value-or-error whose message the tables pin word for word; the
 * journal reader adds a 'collection journal[i]: ' prefix naming the failing index.
 */
#include "game/social/CollectionJournal.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

TEST(CollectionJournal, Readers) {
    // The second entry shows how lenient the reader is: the numeric entry_id 44 is read as the
    // string "44", the string obtained_count "2" becomes the integer 2, and absent fields fall
    // back to empty or zero.
    const auto journal = readCollectionJournal(json::parse(R"([{"entry_type": "quest", "entry_id": "q1",
        "entry_name": "Wolves", "obtained_count": "2", "first_obtained_at": "2026-01-01T00:00:00Z"},
        {"entry_id": 44}])"));
    ASSERT_TRUE(journal.has_value()) << journal.error();
    ASSERT_EQ(journal->size(), 2u);
    EXPECT_EQ(journal->at(0).entry_type, "quest");
    EXPECT_EQ(journal->at(0).entry_name, "Wolves");
    EXPECT_EQ(journal->at(0).obtained_count, 2);
    EXPECT_EQ(journal->at(0).first_obtained_at, "2026-01-01T00:00:00Z");
    EXPECT_EQ(journal->at(1).entry_id, "44");
    EXPECT_EQ(journal->at(1).obtained_count, 0);
    EXPECT_TRUE(readCollectionJournal(json::parse("[]"))->empty());

    // is_new accepts a boolean written as a string or a number. A missing key or null reads as
    // false, but an unrecognised string such as "yes" is an error, as the error table shows.
    struct NewCase {
        const char* json;
        bool isNew;
    } newCases[] = {
        {R"({"entry_id": "x"})", false},
        {R"({"entry_id": "x", "is_new": "true"})", true},
        {R"({"entry_id": "x", "is_new": 1})", true},
        {R"({"entry_id": "x", "is_new": "0"})", false},
        {R"({"entry_id": "x", "is_new": "false"})", false},
        {R"({"entry_id": "x", "is_new": null})", false},
    };
    for (const NewCase& c : newCases) {
        const auto entry = readCollectionNewEntry(json::parse(c.json));
        ASSERT_TRUE(entry.has_value()) << c.json << entry.error();
        EXPECT_EQ(entry->is_new, c.isNew) << c.json;
        EXPECT_EQ(entry->entry.entry_id, "x");
    }

    // journal picks the reader under test, and only the journal reader adds an index prefix. An
    // empty entry_id counts as missing. When both entry_type and is_new are bad, the entry_type
    // error is the one reported.
    struct ErrorCase {
        bool journal;
        const char* json;
        const char* error;
    } errors[] = {
        {true, "{}", "collection journal is not an array"},
        {true, R"([{"entry_id": "a"}, {"entry_name": "b"}])", "collection journal[1]: missing 'entry_id'"},
        {true, R"([{"entry_id": "a", "obtained_count": true}])", "collection journal[0]: field 'obtained_count' has the wrong type"},
        {true, R"([3])", "collection journal[0]: collection entry is not an object"},
        {false, "[]", "collection entry is not an object"},
        {false, R"({"entry_id": ""})", "missing 'entry_id'"},
        {false, R"({"entry_id": "x", "is_new": "yes"})", "field 'is_new' has the wrong type"},
        {false, R"({"entry_id": "x", "entry_type": [], "is_new": "yes"})", "field 'entry_type' has the wrong type"},
    };
    for (const ErrorCase& c : errors) {
        const json payload = json::parse(c.json);
        const std::string error = c.journal ? testsupport::errorOf(readCollectionJournal(payload)) : testsupport::errorOf(readCollectionNewEntry(payload));
        EXPECT_EQ(error, c.error) << c.json;
    }
}

// The type match is case-sensitive: only lowercase "quest" and "recipe" get their own prefix, and
// anything else reads as Item. An empty entry_name falls back to entry_id, and when both are empty
// the text uses "Unknown".
TEST(CollectionJournal, UnlockText) {
    struct Case {
        CollectionEntry entry;
        const char* text;
    } cases[] = {
        {{"quest", "q1", "Wolves", 1, ""}, "Quest unlocked: Wolves"},
        {{"recipe", "R", "", 1, ""}, "Recipe unlocked: R"},
        {{"item", "i", "Pelt", 1, ""}, "Item unlocked: Pelt"},
        {{"Quest", "q", "Q", 1, ""}, "Item unlocked: Q"},
        {{"RECIPE", "r", "", 1, ""}, "Item unlocked: r"},
        {{"", "", "", 0, ""}, "Item unlocked: Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(collectionUnlockText(c.entry), c.text);
}

}  // namespace
}  // namespace talmire::game
