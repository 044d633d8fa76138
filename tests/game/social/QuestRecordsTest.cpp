/*
 * Exercises the JSON readers for quest records: definitions, world-state quests, the quest log,
 * accept, turn-in and progress messages, and quest markers. Each reader returns a value or an
 * error text that names the first fault, with a "name: name[i]: " prefix for each array it passed
 * through. The readers coerce between types: numbers become string ids, numeric strings become
 * integers, 1 or "true" become true, and 2.9 is cut to 2. Objectives are stable-sorted by
 * sort_order. Reward and marker entries of unknown kinds are dropped without failing.
 */
#include "game/social/QuestRecords.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// Joins the ids in vector order so that one string comparison checks an objective order, e.g.
// "bca".
std::string objectiveIds(const std::vector<QuestObjective>& objectives) {
    std::string ids;
    for (const QuestObjective& objective : objectives) ids += objective.id;
    return ids;
}

TEST(QuestRecords, DefinitionReadsEveryMemberAndSortsObjectivesStably) {
    // Several members come in the other type: id 7 reads as "7", reward_gold "15" as 15 and
    // is_repeatable "true" as true. The unknown key order is irrelevant.
    const auto def = readQuestDef(json::parse(R"({"id": 7, "title": "Wolves", "type": "kill",
        "prerequisite_quest_id": "q0", "giver_npc_id": "n1", "turnin_npc_id": "n2",
        "reward_gold": "15", "reward_knowledge_id": "k1",
        "reward_item_1_id": "", "reward_item_1_qty": 5, "reward_item_2_id": "pelt",
        "dialogue_offer": "Help?", "dialogue_progress": "Well?", "dialogue_complete": "Thanks",
        "is_repeatable": "true",
        "objectives": [{"id": "a", "sort_order": 2}, {"id": "b", "sort_order": 1},
                       {"id": "c", "sort_order": 1, "quantity_required": 3, "target_name": "Wolf"}]})"));
    ASSERT_TRUE(def.has_value()) << def.error();
    EXPECT_EQ(def->id, "7");
    EXPECT_EQ(def->title, "Wolves");
    EXPECT_EQ(def->type, "kill");
    EXPECT_EQ(def->prerequisite_quest_id, "q0");
    EXPECT_EQ(def->giver_npc_id, "n1");
    EXPECT_EQ(def->turnin_npc_id, "n2");
    EXPECT_EQ(def->reward_gold, 15);
    EXPECT_EQ(def->reward_knowledge_id, "k1");
    ASSERT_EQ(def->reward_items.size(), 1u);  // an empty id adds nothing
    EXPECT_EQ(def->reward_items[0].name, "pelt");
    // The item-2 entry gives no qty, so it reads as 1. The qty 5 of item 1 is lost with that
    // item's empty id.
    EXPECT_EQ(def->reward_items[0].qty, 1);
    EXPECT_EQ(def->dialogue_offer, "Help?");
    EXPECT_EQ(def->dialogue_progress, "Well?");
    EXPECT_EQ(def->dialogue_complete, "Thanks");
    EXPECT_TRUE(def->is_repeatable);
    // b and c share sort_order 1 and keep their input order ahead of a (2), which a stable sort
    // gives. objectives[1] is therefore c.
    EXPECT_EQ(objectiveIds(def->objectives), "bca");
    EXPECT_EQ(def->objectives[1].quantity_required, 3);
    EXPECT_EQ(def->objectives[1].target_name, "Wolf");

    // With no sort_order on any objective, they all compare equal and keep their input order.
    const auto unsorted = readQuestDef(json::parse(R"({"id": "q", "objectives": [{"id": "x"}, {"id": "y"}, {"id": "z"}]})"));
    EXPECT_EQ(objectiveIds(unsorted->objectives), "xyz");
    const auto negative =
        readQuestDef(json::parse(R"({"id": "q", "objectives": [{"id": "x", "sort_order": 0}, {"id": "y", "sort_order": -4}]})"));
    // A negative sort_order sorts ahead of 0.
    EXPECT_EQ(objectiveIds(negative->objectives), "yx");
}

TEST(QuestRecords, ReaderErrorsNameTheFirstFault) {
    using Reader = std::function<std::string(const json&)>;
    // Wraps a reader of any result type into one that gives "<ok>" on success or the error text,
    // so all six readers can share one table.
    auto errorOf = [](auto read) -> Reader {
        return [read](const json& value) {
            auto result = read(value);
            return result ? std::string("<ok>") : result.error();
        };
    };
    const Reader def = errorOf(readQuestDef);
    const Reader state = errorOf(readWorldStateQuests);
    const Reader log = errorOf(readQuestLog);
    const Reader accept = errorOf(readAcceptQuest);
    const Reader turnIn = errorOf(readTurnInQuest);
    const Reader progress = errorOf(readQuestProgress);
    struct Case {
        const Reader* read;
        const char* json;
        // The whole expected error text. The cases show the order of checks: 'id' is missing
        // before the bad is_repeatable is seen, player_quests fails before quest_markers, and
        // quest_state is checked before quest_def. Nested objects add their key as a prefix
        // ("quest_def: ", "quest_state: "). A quest log entry's prefix is "quest log[i]: " with no
        // separate "quest log: " in front.
        const char* error;
    } cases[] = {
        {&def, "[]", "quest definition is not an object"},
        {&def, R"({"id": ""})", "missing 'id'"},
        {&def, R"({"id": "q", "title": []})", "field 'title' has the wrong type"},
        {&def, R"({"id": "q", "reward_item_1_qty": true})", "field 'reward_item_1_qty' has the wrong type"},
        {&def, R"({"id": "q", "objectives": {}})", "objectives: objectives is not an array"},
        {&def, R"({"id": "q", "objectives": [{"id": "a"}, 3]})", "objectives: objectives[1]: objective is not an object"},
        {&def, R"({"id": "q", "objectives": [{"id": "a", "sort_order": "x"}]})",
         "objectives: objectives[0]: field 'sort_order' has the wrong type"},
        {&def, R"({"title": "t", "is_repeatable": "yes"})", "missing 'id'"},
        {&state, "null", "quest state is not an object"},
        {&state, R"({"player_quests": [1]})", "player_quests: player_quests[0]: player quest is not an object"},
        {&state, R"({"player_quests": [{"quest_id": "a"}, {"quest_id": "b", "progress": [{"current_count": 1}]}]})",
         "player_quests: player_quests[1]: progress: progress[0]: missing 'objective_id'"},
        {&state, R"({"quest_definitions": [{"id": "q"}], "player_quests": "x"})",
         "player_quests: player_quests is not an array"},
        {&state, R"({"quest_markers": []})", "quest markers is not an object"},
        {&state, R"({"player_quests": [{}], "quest_markers": []})", "player_quests: player_quests[0]: missing 'quest_id'"},
        {&log, "{}", "quest log is not an array"},
        {&log, R"([{"status": "active"}])", "quest log[0]: missing 'quest_id'"},
        {&log, R"([{"quest_id": "q", "objectives": [{"objective_id": "o"}]}])",
         "quest log[0]: objectives: objectives[0]: missing 'id'"},
        {&log, R"([{"quest_id": "q", "objectives": [5]}])",
         "quest log[0]: objectives: objectives[0]: quest log objective is not an object"},
        {&log, R"([{"quest_id": "q"}, "x"])", "quest log[1]: quest log entry is not an object"},
        {&accept, "7", "quest accepted is not an object"},
        {&accept, R"({"quest_state": {"quest_id": "q"}})", "missing 'quest_def'"},
        {&accept, "{}", "missing 'quest_state'"},
        {&accept, R"({"quest_state": {"quest_id": "q"}, "quest_def": {"id": "q", "objectives": [{}]}})",
         "quest_def: objectives: objectives[0]: missing 'id'"},
        {&accept, R"({"quest_state": [], "quest_def": {"id": "q"}})", "quest_state: player quest is not an object"},
        {&turnIn, "[]", "quest turn-in is not an object"},
        {&turnIn, R"({"quest_title": "t"})", "missing 'quest_id'"},
        {&turnIn, R"({"quest_id": "q", "rewards": [{"type": "gold", "amount": "lots"}]})",
         "rewards: rewards[0]: field 'amount' has the wrong type"},
        {&turnIn, R"({"quest_id": "q", "rewards": [[]]})", "rewards: rewards[0]: reward is not an object"},
        {&turnIn, R"({"quest_id": "q", "inventory_items": [{"id": "i"}, {}]})",
         "inventory_items: inventory_items[1]: missing 'id'"},
        {&progress, "false", "quest progress is not an object"},
        {&progress, R"({"quest_id": "q"})", "missing 'objective_id'"},
        {&progress, R"({"quest_id": "q", "objective_id": "o", "is_complete": "maybe"})",
         "field 'is_complete' has the wrong type"},
    };
    // Exact equality, so a change to any prefix or to the order of checks shows up here.
    for (const Case& c : cases) EXPECT_EQ((*c.read)(json::parse(c.json)), c.error) << c.json;
}

TEST(QuestRecords, MarkersKeepOnlyKnownStatusTexts) {
    // "complete" and "Completed" are not marker texts and 3 is not a string, so those entries are
    // dropped rather than failing the read.
    const json markers = json::parse(R"({"d": "turn_in", "a": "available", "b": "complete", "c": 3, "e": "Completed",
        "f": "in_progress"})");
    const auto map = readQuestMarkers(&markers);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(*map, (QuestMarkerMap{{"a", QuestMarker::Available}, {"d", QuestMarker::TurnIn},
                                    {"f", QuestMarker::InProgress}}));
    // A JSON null and a null pointer both give an empty map. Only a value that is present and not
    // an object is an error.
    const json null;
    EXPECT_TRUE(readQuestMarkers(&null)->empty());
    EXPECT_TRUE(readQuestMarkers(nullptr)->empty());
    const json text = "available";
    EXPECT_EQ(testsupport::errorOf(readQuestMarkers(&text)), "quest markers is not an object");

    // current_count 2.9 reads as 2 and is_complete 1 as true. The marker object becomes a
    // QuestMarkerMap keyed by its member names.
    const auto state = readWorldStateQuests(json::parse(R"({"player_quests": [{"id": "pq1", "quest_id": "q1",
        "status": "active", "progress": [{"objective_id": "o1", "current_count": 2.9, "is_complete": 1}]}],
        "quest_definitions": [{"id": "q1"}], "quest_markers": {"npc": "interact"}})"));
    ASSERT_TRUE(state.has_value()) << state.error();
    ASSERT_EQ(state->player_quests.size(), 1u);
    EXPECT_EQ(state->player_quests[0].id, "pq1");
    EXPECT_EQ(state->player_quests[0].status, "active");
    EXPECT_EQ(state->player_quests[0].progress[0].current_count, 2);
    EXPECT_TRUE(state->player_quests[0].progress[0].is_complete);
    EXPECT_EQ(state->quest_definitions[0].id, "q1");
    EXPECT_EQ(state->quest_markers.at("npc"), QuestMarker::Interact);
    // A null quest_markers member counts as absent, not as the "not an object" error.
    EXPECT_TRUE(readWorldStateQuests(json::parse(R"({"quest_markers": null})"))->quest_markers.empty());
}

TEST(QuestRecords, TurnInKeepsKnownRewardsInOrder) {
    // Rewards of type "badge", or with no type, are dropped, so the "not read" amount never fails.
    // A knowledge reward keeps amount 0 even with a non-number amount. That is unlike a gold
    // amount, which failed as a wrong type in the error table. Item rewards take their id from
    // item_id and default to amount 1.
    const auto result = readTurnInQuest(json::parse(R"({"quest_id": "q", "quest_title": "Wolves", "is_repeatable": 0,
        "rewards": [{"type": "gold"}, {"type": "badge", "amount": "not read"}, {"type": "knowledge", "id": "k",
        "amount": "no number"}, {"type": "item", "item_id": "pelt", "item_name": "Pelt"},
        {"type": "item", "item_id": "fang", "amount": 4}, {"amount": 3}],
        "inventory_items": [{"id": "i1", "item_id": "pelt"}], "message": "Done"})"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->quest_title, "Wolves");
    // is_repeatable 0 reads as false.
    EXPECT_FALSE(result->is_repeatable);
    ASSERT_EQ(result->rewards.size(), 4u);
    EXPECT_EQ(result->rewards[0].kind, QuestRewardKind::Gold);
    EXPECT_EQ(result->rewards[0].amount, 0);
    EXPECT_EQ(result->rewards[1].kind, QuestRewardKind::Knowledge);
    EXPECT_EQ(result->rewards[1].id, "k");
    EXPECT_EQ(result->rewards[1].amount, 0);
    EXPECT_EQ(result->rewards[2].kind, QuestRewardKind::Item);
    EXPECT_EQ(result->rewards[2].id, "pelt");
    EXPECT_EQ(result->rewards[2].item_name, "Pelt");
    EXPECT_EQ(result->rewards[2].amount, 1);
    EXPECT_EQ(result->rewards[3].amount, 4);
    ASSERT_EQ(result->inventory_items.size(), 1u);
    EXPECT_EQ(result->inventory_items[0].item_id, "pelt");
    EXPECT_EQ(result->message, "Done");
    // A missing inventory_items member gives an empty list.
    EXPECT_TRUE(readTurnInQuest(json::parse(R"({"quest_id": "q"})"))->inventory_items.empty());

    // The accepted quest's definition goes through the same objective sort: b (2) and a (1) come
    // out as "ab".
    const auto accepted = readAcceptQuest(json::parse(R"({"quest_state": {"quest_id": "q", "status": "active"},
        "quest_def": {"id": "q", "objectives": [{"id": "b", "sort_order": 2}, {"id": "a", "sort_order": 1}]},
        "message": "Quest accepted"})"));
    ASSERT_TRUE(accepted.has_value()) << accepted.error();
    EXPECT_EQ(accepted->quest_state.status, "active");
    EXPECT_EQ(objectiveIds(accepted->quest_def.objectives), "ab");
    EXPECT_EQ(accepted->message, "Quest accepted");

    // Log objectives take their id from "id" into objective_id, and current_count "3" reads as 3.
    const auto log = readQuestLog(json::parse(R"([{"quest_id": "q", "status": "active",
        "objectives": [{"id": "o", "current_count": "3", "is_complete": "false"}]}])"));
    ASSERT_TRUE(log.has_value()) << log.error();
    EXPECT_EQ(log->at(0).objectives.at(0).objective_id, "o");
    EXPECT_EQ(log->at(0).objectives.at(0).current_count, 3);
    // An empty array is a valid, empty log.
    EXPECT_TRUE(readQuestLog(json::parse("[]"))->empty());

    // A numeric objective_id 12 reads as "12", and a missing is_complete defaults to false.
    const auto progress = readQuestProgress(json::parse(R"({"quest_id": "q", "objective_id": 12, "current_count": 4})"));
    ASSERT_TRUE(progress.has_value()) << progress.error();
    EXPECT_EQ(progress->objective_id, "12");
    EXPECT_EQ(progress->current_count, 4);
    EXPECT_FALSE(progress->is_complete);
}

}  // namespace
}  // namespace talmire::game
