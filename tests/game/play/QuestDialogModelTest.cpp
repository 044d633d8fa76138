/*
 * Tests QuestDialogModel and questDialogLines. apply takes a dialogue only for the statuses offer,
 * progress and complete, mapping them to modes 1, 0 and 2 and raising changeCount. close and
 * dismiss clear the dialog, and dismiss treats pendingNpcId by whether it names the shown NPC.
 * tooFar measures from the own character to the shown NPC. questDialogLines turns the open
 * dialogue into styled lines, with optional section blocks and a byte limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/QuestDialogModel.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// Builds a dialogue for quest q1 with a fixed title and text; only the NPC and the status vary
// between tests.
QuestDialogue dialogue(const std::string& npc, const std::string& status) {
    QuestDialogue d;
    d.npc_id = npc;
    d.status = status;
    d.quest_id = "q1";
    d.quest_title = "Wolves at the Gate";
    d.dialogue = "Drive them off.";
    return d;
}

// "none" and the empty status are refused: apply returns false, the dialog stays closed and
// changeCount stays at 0.
TEST(QuestDialogModel, ApplyAndModeByStatus) {
    struct Case {
        const char* status;
        bool taken;
        int mode;
    } cases[] = {{"offer", true, 1}, {"progress", true, 0}, {"complete", true, 2}, {"none", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        QuestDialogModel model;
        EXPECT_EQ(model.apply(dialogue("sage", c.status)), c.taken) << c.status;
        EXPECT_EQ(model.open, c.taken) << c.status;
        EXPECT_EQ(model.changeCount, c.taken ? 1 : 0) << c.status;
        EXPECT_EQ(model.mode(), c.mode) << c.status;
    }
    // A refused dialogue leaves the one shown.
    QuestDialogModel model;
    model.apply(dialogue("sage", "offer"));
    EXPECT_FALSE(model.apply(dialogue("sage", "none")));
    EXPECT_EQ(model.dialogue.status, "offer");
    EXPECT_EQ(model.changeCount, 1);
}

// close on a closed model still forgets the pending request but raises no change, since nothing
// shown changed.
TEST(QuestDialogModel, CloseAndDismiss) {
    QuestDialogModel model;
    model.pendingNpcId = "sage";
    model.close();
    EXPECT_EQ(model.pendingNpcId, "");
    EXPECT_EQ(model.changeCount, 0) << "closing a closed dialog changes nothing shown";

    // After one apply, dismiss closes the dialog, clears the NPC and raises changeCount to 2. It
    // drops the pending request only when that request names the NPC just shown.
    struct Case {
        const char* what;
        std::string pending;
        std::string keptAfterDismiss;
    } cases[] = {
        {"the request for the shown NPC is forgotten", "sage", ""},
        {"a request to another NPC survives", "hermit", "hermit"},
        {"no request", "", ""},
    };
    for (const Case& c : cases) {
        QuestDialogModel m;
        m.apply(dialogue("sage", "offer"));
        m.pendingNpcId = c.pending;
        m.dismiss();
        EXPECT_FALSE(m.open) << c.what;
        EXPECT_EQ(m.dialogue.npc_id, "") << c.what;
        EXPECT_EQ(m.changeCount, 2) << c.what;
        EXPECT_EQ(m.pendingNpcId, c.keptAfterDismiss) << c.what;
    }
    QuestDialogModel closed;
    closed.pendingNpcId = "hermit";
    closed.dismiss();
    EXPECT_EQ(closed.pendingNpcId, "hermit") << "dismiss does nothing while closed";
}

// Only npcX varies the gap, as the 200 and 201 cases show: more than 200 units is too far. A
// closed dialog is never too far, while a missing NPC or an own character with no hp always is.
TEST(QuestDialogModel, TooFar) {
    testsupport::FakeClock clock;
    struct Case {
        const char* what;
        double npcX;
        bool npcThere;
        double ownHp;
        bool open;
        bool tooFar;
    } cases[] = {
        {"closed", 500, true, 10, false, false},
        {"200 away", 200, true, 10, true, false},
        {"201 away", 201, true, 10, true, true},
        {"the NPC left", 10, false, 10, true, true},
        {"the own character has no hp", 10, true, 0, true, true},
    };
    for (const Case& c : cases) {
        // A fresh World per case so an NPC left over from an earlier case cannot leak in.
        World world(&clock);
        world.myCharacterId = "me";
        Character& me = world.characters["me"];
        me.id = "me";
        me.type = "player";
        me.vital_hp = c.ownHp;
        if (c.npcThere) {
            Character& sage = world.characters["sage"];
            sage.id = "sage";
            sage.type = "npc_questgiver";
            sage.x = c.npcX;
            sage.vital_hp = 5;
        }
        QuestDialogModel model;
        if (c.open) model.apply(dialogue("sage", "offer"));
        EXPECT_EQ(model.tooFar(world), c.tooFar) << c.what;
    }
}

using DialogLines = std::vector<std::pair<int, std::string>>;

// Flattens the lines into (style, text) pairs so whole sequences can be compared.
DialogLines linesOf(const QuestDialogModel& model) {
    DialogLines out;
    for (const QuestDialogLine& line : questDialogLines(model)) out.emplace_back(line.style, line.text);
    return out;
}

// A closed model yields no lines. Without objectives or rewards only the title (style 0) and the
// dialogue (style 2) appear.
TEST(QuestDialogLines, Sections) {
    EXPECT_TRUE(linesOf(QuestDialogModel{}).empty()) << "closed";

    QuestDialogModel plain;
    plain.apply(dialogue("sage", "progress"));
    EXPECT_EQ(linesOf(plain), (DialogLines{{0, "Wolves at the Gate"}, {2, "Drive them off."}}))
        << "no objectives, no rewards: no sections";
    // A window that shows fewer bytes gets the title and the dialogue cut there.
    const auto cut = questDialogLines(plain, 5);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, "Wolve");
    EXPECT_EQ(cut[1].text, "Drive");

    // A quest type adds a label line after the title, and each section is a blank line, a style-3
    // heading and its entries. The objective with a progress entry marked complete gets style 4
    // and the text objectiveLine builds from it and that entry. A reward item of quantity 1 shows
    // without a count, while 3 shows as "3x".
    QuestDialogue full = dialogue("sage", "offer");
    full.quest_type = "primary";
    full.objectives = {{"o1", "kill", "wolf", "Grey Wolf", 3, 0},
                       {"o2", "collect", "pelt", "Wolf Pelt", 2, 1}};
    full.progress = {{"o2", 2, true}};
    full.reward_gold = 25;
    full.reward_items = {{"Wolf Pelt", 1}, {"Iron Ore", 3}};
    QuestDialogModel model;
    model.apply(full);
    const DialogLines lines = linesOf(model);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], (std::pair<int, std::string>{0, "Wolves at the Gate"}));
    EXPECT_EQ(lines[1], (std::pair<int, std::string>{1, "Primary Quest"}));
    EXPECT_EQ(lines[2], (std::pair<int, std::string>{2, "Drive them off."}));
    EXPECT_EQ(lines[3], (std::pair<int, std::string>{2, ""}));
    EXPECT_EQ(lines[4], (std::pair<int, std::string>{3, "Objectives:"}));
    EXPECT_EQ(lines[5].first, 2) << lines[5].second;
    EXPECT_NE(lines[5].second.find("Grey Wolf"), std::string::npos);
    EXPECT_EQ(lines[6].first, 4) << "a completed objective";
    EXPECT_EQ(lines[6].second, objectiveLine(full.objectives[1], &full.progress[0]));
    EXPECT_EQ(lines[7], (std::pair<int, std::string>{2, ""}));
    EXPECT_EQ(lines[8], (std::pair<int, std::string>{3, "Rewards:"}));
    EXPECT_EQ(lines[9], (std::pair<int, std::string>{2, "\u2022 25 Gold"}));
    EXPECT_EQ(lines[10], (std::pair<int, std::string>{2, "\u2022 Wolf Pelt"}));
    EXPECT_EQ(lines[11], (std::pair<int, std::string>{2, "\u2022 3x Iron Ore"}));
}

// With no gold and no items the Rewards block is left out entirely, leaving the two base lines. An
// item quantity of 0 shows the bare name, like 1.
TEST(QuestDialogLines, RewardEntries) {
    struct Case {
        std::int64_t gold;
        std::vector<RewardItem> items;
        std::vector<std::string> entries;  // after "Rewards:"
    } cases[] = {
        {0, {}, {}},
        {1, {}, {"\u2022 1 Gold"}},
        {0, {{"Pelt", 2}}, {"\u2022 2x Pelt"}},
        {0, {{"Pelt", 0}}, {"\u2022 Pelt"}},
    };
    for (const Case& c : cases) {
        QuestDialogue d = dialogue("sage", "complete");
        d.reward_gold = c.gold;
        d.reward_items = c.items;
        QuestDialogModel model;
        model.apply(d);
        const DialogLines lines = linesOf(model);
        std::vector<std::string> entries;
        bool after = false;
        // Collects every line after the "Rewards:" heading, which is the last section.
        for (const auto& [style, text] : lines) {
            if (after) entries.push_back(text);
            if (text == "Rewards:") after = true;
        }
        EXPECT_EQ(entries, c.entries) << c.gold;
        if (c.entries.empty()) {
            EXPECT_EQ(lines.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace talmire::game
