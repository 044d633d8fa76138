/*
 * Tests the NPC quest dialogue reader, the quest marker update reader, objective line formatting
 * and the small JSON request bodies for an NPC or a quest. readQuestDialogue requires npc_id and
 * status and stops there when status is exactly "none". Otherwise it requires quest_id and reads
 * the objectives, progress and reward_items arrays, whose errors carry a 'name: name[i]: ' prefix.
 * readQuestMarkerUpdate branches on its type field, and objectiveLine combines an objective with
 * the matching progress found by findObjectiveProgress.
 */
#include "game/social/QuestDialogue.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

TEST(QuestDialogue, ReadsAQuestOrTheNoneShortForm) {
    // Objectives keep their array order and are not sorted by sort_order, hence "cab". A reward
    // item with no qty gets 1, and the string "3" is read as 3.
    const auto dialogue = readQuestDialogue(json::parse(R"({"npc_id": "n1", "status": "offer", "quest_id": "q1",
        "quest_title": "Wolves", "quest_type": "kill", "dialogue": "Help me.",
        "objectives": [{"id": "c", "sort_order": 3}, {"id": "a", "sort_order": 1}, {"id": "b", "sort_order": 2}],
        "progress": [{"objective_id": "a", "current_count": 1}], "reward_gold": 25,
        "reward_items": [{"name": "Pelt"}, {"name": "Fang", "qty": "3"}]})"));
    ASSERT_TRUE(dialogue.has_value()) << dialogue.error();
    EXPECT_EQ(dialogue->quest_title, "Wolves");
    EXPECT_EQ(dialogue->quest_type, "kill");
    EXPECT_EQ(dialogue->dialogue, "Help me.");
    ASSERT_EQ(dialogue->objectives.size(), 3u);
    EXPECT_EQ(dialogue->objectives[0].id + dialogue->objectives[1].id + dialogue->objectives[2].id, "cab");
    EXPECT_EQ(dialogue->progress.at(0).current_count, 1);
    EXPECT_EQ(dialogue->reward_gold, 25);
    ASSERT_EQ(dialogue->reward_items.size(), 2u);
    EXPECT_EQ(dialogue->reward_items[0].qty, 1);
    EXPECT_EQ(dialogue->reward_items[1].qty, 3);

    // "none" reads nothing further, so a broken member after it cannot fail the read.
    const auto none = readQuestDialogue(json::parse(R"({"npc_id": "n1", "status": "none", "objectives": 5, "quest_title": "T"})"));
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_EQ(none->status, "none");
    EXPECT_TRUE(none->quest_title.empty());

    // The "none" shortcut is case-sensitive, so "None" goes on to require quest_id. Fields are
    // checked in the order npc_id, status, then quest_id.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"[]", "quest dialogue is not an object"},
        {R"({"npc_id": "n", "status": "None"})", "missing 'quest_id'"},
        {R"({"npc_id": "n"})", "missing 'status'"},
        {"{}", "missing 'npc_id'"},
        {R"({"npc_id": "n", "status": {}})", "field 'status' has the wrong type"},
        {R"({"npc_id": "n", "status": "offer", "quest_id": "q", "objectives": [{}]})",
         "objectives: objectives[0]: missing 'id'"},
        {R"({"npc_id": "n", "status": "offer", "quest_id": "q", "progress": [1]})",
         "progress: progress[0]: progress is not an object"},
        {R"({"npc_id": "n", "status": "offer", "quest_id": "q", "reward_items": [{"qty": "many"}]})",
         "reward_items: reward_items[0]: field 'qty' has the wrong type"},
        {R"({"npc_id": "n", "status": "offer", "quest_id": "q", "reward_items": ["x"]})",
         "reward_items: reward_items[0]: reward item is not an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(testsupport::errorOf(readQuestDialogue(json::parse(c.json))), c.error) << c.json;
}

TEST(QuestDialogue, MarkerUpdateByType) {
    // In a markers update, marker names the reader does not know, such as "bogus", are dropped
    // silently, and quest_id is not read for this type.
    const auto markers = readQuestMarkerUpdate(json::parse(R"({"type": "markers", "markers": {"n1": "available",
        "n2": "bogus"}, "quest_id": "ignored"})"));
    ASSERT_TRUE(markers.has_value()) << markers.error();
    ASSERT_TRUE(markers->markers.has_value());
    EXPECT_EQ(*markers->markers, (QuestMarkerMap{{"n1", QuestMarker::Available}}));
    EXPECT_TRUE(markers->quest_id.empty());

    // A markers update without a markers key still yields a present but empty map. A caller can
    // therefore tell it apart from quest_complete, which leaves markers empty.
    const auto cleared = readQuestMarkerUpdate(json::parse(R"({"type": "markers"})"));
    ASSERT_TRUE(cleared.has_value());
    ASSERT_TRUE(cleared->markers.has_value());
    EXPECT_TRUE(cleared->markers->empty());

    const auto complete = readQuestMarkerUpdate(json::parse(R"({"type": "quest_complete", "quest_id": "q1"})"));
    ASSERT_TRUE(complete.has_value()) << complete.error();
    EXPECT_FALSE(complete->markers.has_value());
    EXPECT_EQ(complete->quest_id, "q1");
    EXPECT_TRUE(complete->quest_title.empty());

    // The type is matched case-sensitively, and a missing type is reported as the unknown type ''.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"1", "quest marker update is not an object"},
        {R"({"type": ["markers"]})", "field 'type' has the wrong type"},
        {R"({"type": "markers", "markers": []})", "quest markers is not an object"},
        {R"({"type": "quest_complete"})", "missing 'quest_id'"},
        {R"({"type": "quest_complete", "quest_id": "q", "quest_title": {}})", "field 'quest_title' has the wrong type"},
        {"{}", "unknown quest marker update type ''"},
        {R"({"type": "Markers"})", "unknown quest marker update type 'Markers'"},
    };
    for (const Case& c : cases) EXPECT_EQ(testsupport::errorOf(readQuestMarkerUpdate(json::parse(c.json))), c.error) << c.json;
}

TEST(QuestDialogue, ObjectiveLines) {
    // The lookup returns a pointer to the first exact, case-sensitive match inside the vector, or
    // nullptr. That pointer is only valid while the vector lives unchanged.
    const std::vector<ObjectiveProgress> progress{{"o1", 3, false}, {"o2", 1, true}, {"o1", 9, true}};
    EXPECT_EQ(findObjectiveProgress(progress, "o1"), &progress[0]);
    EXPECT_EQ(findObjectiveProgress(progress, "o2"), &progress[1]);
    EXPECT_EQ(findObjectiveProgress(progress, "O1"), nullptr);
    EXPECT_EQ(findObjectiveProgress({}, "o1"), nullptr);

    const ObjectiveProgress threeOfFive{"o", 3, false};
    const ObjectiveProgress threeDone{"o", 3, true};
    const ObjectiveProgress oneDone{"o", 1, true};
    const ObjectiveProgress negative{"o", -2, false};
    // Objective fields in order: id, type, an unused-here field, display name, required count and
    // sort order. A line shows current/required and adds a completion mark when done. With a
    // required count of 1 and done, the count is dropped. No progress counts as 0. A required
    // count of zero or less omits the count. An empty name falls back to the type, and negative
    // current counts print as they are.
    struct Case {
        QuestObjective objective;
        const ObjectiveProgress* progress;
        const char* line;
    } cases[] = {
        {{"o", "kill", "", "Wolf", 5, 0}, &threeOfFive, "\xE2\x80\xA2 Wolf (3/5)"},
        {{"o", "kill", "", "Wolf", 5, 0}, &threeDone, "\xE2\x80\xA2 Wolf (3/5) \xE2\x88\x9A"},
        {{"o", "kill", "", "Wolf", 1, 0}, &oneDone, "\xE2\x80\xA2 Wolf \xE2\x88\x9A"},
        {{"o", "kill", "", "Wolf", 2, 0}, nullptr, "\xE2\x80\xA2 Wolf (0/2)"},
        {{"o", "gather", "", "", 0, 0}, &threeOfFive, "\xE2\x80\xA2 gather"},
        {{"o", "", "", "", -3, 0}, nullptr, "\xE2\x80\xA2 "},
        {{"o", "", "", "Bjørn", 4, 0}, &negative, "\xE2\x80\xA2 Bjørn (-2/4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(objectiveLine(c.objective, c.progress), c.line) << c.line;
}

TEST(QuestDialogue, Payloads) {
    // The body always lists npc_id before quest_id, although questPayload takes the quest id
    // first. Quotes are escaped and non-ASCII passes through.
    EXPECT_EQ(npcPayload("n1"), R"({"npc_id":"n1"})");
    EXPECT_EQ(questPayload("q1", "n1"), R"({"npc_id":"n1","quest_id":"q1"})");
    EXPECT_EQ(questPayload("q\"1", "Ørn"), R"({"npc_id":"Ørn","quest_id":"q\"1"})");
    // Bytes that are not UTF-8 go out replaced, never thrown on.
    EXPECT_EQ(npcPayload("a\xff"), "{\"npc_id\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace talmire::game
