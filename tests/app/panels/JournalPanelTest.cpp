/*
 * Tests JournalPanel under a standalone 1280x720 UiRoot. The fixture feeds quest and collection
 * data through refresh with change counters, reads the panel's paragraphs back as text and colour
 * pairs, and drives tabs, the scroll bar and the resize handle with synthetic mouse events. Cases
 * cover paragraph order and tab-label counts on both tabs, objective colouring, scroll position
 * across refreshes and tab switches, and whole-line resizing that reports once per drag.
 */
#include "app/panels/JournalPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/ChatTabButton.h"
#include "game/social/CollectionJournal.h"
#include "game/social/QuestRecords.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/TextBlock.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Expected paragraph colours for headings, finished entries and plain text; they are only compared
// for equality with what the panel sets.
constexpr std::uint32_t kHeading = 0xff5abee6u;
constexpr std::uint32_t kDone = 0xff78c878u;
constexpr std::uint32_t kText = 0xffdce6ebu;

// Text and colour of one shown paragraph; the defaulted equality lets whole vectors be compared in
// EXPECT_EQ.
struct Para {
    std::string text;
    std::uint32_t color;
    bool operator==(const Para&) const = default;
};

// Lets gtest print a Para in failure messages, with the colour in hex.
std::ostream& operator<<(std::ostream& out, const Para& p) { return out << '"' << p.text << "\" #" << std::hex << p.color; }

// Every objective gets its name as both id and target name and requires 5, which is where the "/5"
// in the progress texts comes from.
game::QuestDef def(std::string id, std::string title, std::string type, std::vector<std::string> objectives = {}) {
    game::QuestDef d;
    d.id = std::move(id);
    d.title = std::move(title);
    d.type = std::move(type);
    for (std::string& o : objectives) {
        game::QuestObjective objective;
        objective.id = o;
        objective.target_name = o;
        objective.quantity_required = 5;
        d.objectives.push_back(std::move(objective));
    }
    return d;
}

// The player-quest id is the quest id with a "pq-" prefix; progress defaults to none.
game::PlayerQuest quest(std::string questId, std::string status, std::vector<game::ObjectiveProgress> progress = {}) {
    return game::PlayerQuest{"pq-" + questId, std::move(questId), std::move(status), std::move(progress)};
}

game::CollectionEntry entry(std::string type, std::string id, std::string name, std::int64_t count) {
    return game::CollectionEntry{std::move(type), std::move(id), std::move(name), count, ""};
}

// The panel starts visible after one layout. The counters start at 1, and tests bump them whenever
// they change the data they hand to refresh.
class JournalPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<JournalPanel>();
        panel->visible = true;
        root.layout();
    }

    // Each call passes the current data with both counters, then lays out again so rects and
    // scroll state are current for the next assertion.
    void refresh() {
        panel->refresh(quests, questChanges, collection, collectionChanges);
        root.layout();
    }

    std::vector<Para> shown() const {
        std::vector<Para> out;
        for (const auto& line : panel->text->paragraphs) out.push_back({line.text, line.color});
        return out;
    }

    // Clicks 10 pixels inside the tab button's top-left corner, then refreshes so the new tab's
    // paragraphs are built.
    void clickTab(int i) {
        const ui::Rect r = panel->tabButtons[i]->rect;
        root.handleEvent(downEvent(static_cast<int>(r.x + 10), static_cast<int>(r.y + 10)));
        root.handleEvent(upEvent(static_cast<int>(r.x + 10), static_cast<int>(r.y + 10)));
        refresh();
    }

    ui::UiRoot root{ui::Theme{}};
    JournalPanel* panel = nullptr;
    game::WorldStateQuests quests;
    std::vector<game::CollectionEntry> collection;
    std::int32_t questChanges = 1;
    std::int32_t collectionChanges = 1;
};

TEST_F(JournalPanelTest, QuestParagraphsAndCounts) {
    struct Case {
        const char* what;
        std::vector<game::PlayerQuest> players;
        std::vector<game::QuestDef> defs;
        const char* label;
        std::vector<Para> paragraphs;
    } cases[] = {
        {"nothing yet", {}, {}, "Quests", {{"No active quests. Talk to NPCs to find adventures!", kText}}},
        {"only turned in", {quest("q1", "turned_in")}, {def("q1", "Old", "side")}, "Quests",
         {{"No active quests. Talk to NPCs to find adventures!", kText}}},
        {"primary and completed ordering",
         {quest("done-main", "complete"), quest("side", "active"), quest("done-side", "complete"),
          quest("main", "active"), quest("gone", "turned_in")},
         {def("done-main", "Crown", "primary"), def("side", "Herbs", "side"), def("done-side", "Fish", "side"),
          def("main", "Road", "primary"), def("gone", "Gone", "side")},
         "Quests (4)",
         {{"Road (Primary)", kHeading},
          {"", kText},
          {"Herbs", kHeading},
          {"", kText},
          {"\u221a Crown (Primary)", kDone},
          {"", kText},
          {"\u221a Fish", kDone}}},
        {"missing definition", {quest("lost_quest", "active")}, {}, "Quests (1)", {{"lost_quest", kHeading}}},
    };
    // The same panel is reused across cases, so questChanges is bumped each time for refresh to
    // take the new lists. Per the expected rows, turned-in quests are dropped and not counted,
    // active quests come before complete ones, the primary active quest precedes the side one,
    // entries are separated by empty lines, and a quest without a definition shows its id.
    for (const Case& c : cases) {
        quests.player_quests = c.players;
        quests.quest_definitions = c.defs;
        ++questChanges;
        refresh();
        EXPECT_EQ(panel->tabButtons[0]->label, c.label) << c.what;
        EXPECT_EQ(shown(), c.paragraphs) << c.what;
    }
}

TEST_F(JournalPanelTest, ObjectiveLinesAreGreenOnlyWhenTheirProgressIsComplete) {
    // Progress lists wolves as complete and ore as incomplete; herbs has no progress entry. The
    // shown lines are the heading plus one per objective.
    quests.player_quests = {quest("q1", "active", {{"wolves", 5, true}, {"ore", 1, false}})};
    quests.quest_definitions = {def("q1", "Hunt", "side", {"wolves", "ore", "herbs"})};
    refresh();
    const std::vector<Para> lines = shown();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Para{"Hunt", kHeading}));
    EXPECT_EQ(lines[1].color, kDone);
    EXPECT_NE(lines[1].text.find("wolves"), std::string::npos);
    EXPECT_NE(lines[1].text.find("5/5"), std::string::npos);
    EXPECT_EQ(lines[2].color, kText);
    EXPECT_NE(lines[2].text.find("1/5"), std::string::npos);
    EXPECT_EQ(lines[3].color, kText) << "an objective without progress";
}

TEST_F(JournalPanelTest, CollectionParagraphsGroupAndCount) {
    struct Case {
        const char* what;
        std::vector<game::CollectionEntry> entries;
        const char* label;
        std::vector<Para> paragraphs;
    } cases[] = {
        {"empty", {}, "Collection", {{"No entries yet. Explore the world!", kText}}},
        {"only an unknown type", {entry("title", "t1", "Hero", 1)}, "Collection",
         {{"No entries yet. Explore the world!", kText}}},
        {"groups in fixed order",
         {entry("recipe", "r1", "Stew", 1), entry("item", "i1", "Copper Ore", 3), entry("quest", "q1", "", 1),
          entry("item", "i2", "Bread", 1), entry("badge", "b1", "Shiny", 2)},
         "Collection (4)",
         {{"Items (2)", kHeading},
          {"Copper Ore \u00d73", kText},
          {"Bread", kText},
          {"Quests (1)", kHeading},
          {"q1", kText},
          {"Recipes (1)", kHeading},
          {"Stew", kText}}},
    };
    clickTab(1);
    // The expected rows show groups in a fixed order (items, quests, recipes) whatever the input
    // order. Unknown types such as title and badge are dropped from both the list and the count,
    // counts above 1 follow the name, and an entry with an empty name falls back to its id.
    for (const Case& c : cases) {
        collection = c.entries;
        ++collectionChanges;
        refresh();
        EXPECT_EQ(panel->tabButtons[1]->label, c.label) << c.what;
        EXPECT_EQ(shown(), c.paragraphs) << c.what;
    }
}

TEST_F(JournalPanelTest, TabsSwitchAndScrollBackOnlyOnASwitch) {
    int clicks = 0;
    panel->onTabClicked = [&] { ++clicks; };
    // Thirty active quests without definitions give 30 headings plus 29 empty separator lines,
    // hence 59 lines; 10 fit at the default height of 306 = 86 + 22 * 10.
    for (int i = 0; i < 30; ++i) quests.player_quests.push_back(quest("q" + std::to_string(i), "active"));
    refresh();
    EXPECT_TRUE(panel->tabButtons[0]->selected);
    EXPECT_EQ(panel->text->lineCount(), 59);
    EXPECT_EQ(panel->scrollBar->state.total, 59);
    EXPECT_EQ(panel->scrollBar->state.visible, 10);

    // Setting the bar's offset scrolls the text block directly.
    panel->scrollBar->setOffset(20);
    EXPECT_EQ(panel->text->scroll, 20);
    // New data on the same tab keeps the place.
    ++questChanges;
    refresh();
    EXPECT_EQ(panel->text->scroll, 20);
    EXPECT_EQ(panel->scrollBar->state.offset, 20);

    // Switching tabs fires onTabClicked once and resets the scroll to the top; switching back does
    // the same.
    clickTab(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panel->shownTab(), JournalPanel::Tab::Collection);
    EXPECT_TRUE(panel->tabButtons[1]->selected);
    EXPECT_FALSE(panel->tabButtons[0]->selected);
    EXPECT_EQ(panel->text->scroll, 0);
    clickTab(0);
    EXPECT_EQ(panel->text->scroll, 0) << "back on the quests, from the top";
}

TEST_F(JournalPanelTest, HandleResizesByWholeLinesAndReportsOnce) {
    std::vector<int> reported;
    panel->setOnLinesChanged([&](int n) { reported.push_back(n); });
    // The default height of 306 is 86 plus 22 per line for 10 lines; the checks below use the same
    // 86 + 22 * lines rule.
    EXPECT_EQ(panel->offset.h, 306);
    const ui::Rect h = panel->resizeHandle->rect;
    const int x = static_cast<int>(h.x + h.w / 2), y = static_cast<int>(h.y + 4);
    root.handleEvent(downEvent(x, y));
    // Dragging down 50 pixels adds 2 whole lines (50 / 22 with the remainder dropped), giving 12;
    // the text block stays 82 pixels shorter than the panel.
    root.handleEvent(motionEvent(x, y + 50));
    root.layout();
    EXPECT_EQ(panel->shownLines(), 12);
    EXPECT_EQ(panel->offset.h, 86 + 22 * 12);
    EXPECT_EQ(panel->text->offset.h, 86 + 22 * 12 - 82);
    // Dragging far up stops at 5 lines, and only the release reports, with the final count.
    root.handleEvent(motionEvent(x, y - 400));
    EXPECT_EQ(panel->shownLines(), 5);
    root.handleEvent(upEvent(x, y - 400));
    EXPECT_EQ(reported, std::vector<int>{5});

    // A drag that ends where it began reports nothing; a small screen caps the lines.
    root.layout();
    const ui::Rect h2 = panel->resizeHandle->rect;
    const int y2 = static_cast<int>(h2.y + 4);
    // This drag returns to within 3 pixels of its start, so it ends on the same line count and
    // reports nothing.
    root.handleEvent(downEvent(x, y2));
    root.handleEvent(motionEvent(x, y2 + 60));
    root.handleEvent(motionEvent(x, y2 + 3));
    root.handleEvent(upEvent(x, y2 + 3));
    EXPECT_EQ(reported.size(), 1u);
    // setLines keeps 200 as the preferred count, while fitToHeight with room for 7.5 lines shows
    // only 7 whole lines.
    panel->setLines(200);
    panel->fitToHeight(86 + 22 * 7.5f);
    EXPECT_EQ(panel->shownLines(), 7);
    EXPECT_EQ(panel->preferredLines(), 200);
}

}  // namespace
}  // namespace talmire::app
