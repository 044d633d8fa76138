/*
 * Shows the quest log and the collection journal as two tabs sharing one TextBlock, with a scroll
 * bar and a resize handle. The scene calls refresh with both data sets and a change count for
 * each. Tab labels are recomputed when either count moves. The text is recomputed only when the
 * shown tab or that tab's count moves. A RowResizer (`lines`) holds the preferred and shown row
 * counts, and relayout turns the shown rows into the panel, text and scroll bar heights. Tab
 * clicks only record the tab; the text switches on the next refresh.
 */
#include "app/panels/JournalPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/hud/ChatTabButton.h"
#include "app/panels/RowResizing.h"
#include "game/social/CollectionJournal.h"
#include "game/social/QuestDialogue.h"
#include "game/social/QuestRecords.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"
#include "ui/TextBlock.h"

namespace talmire::app {

namespace {
// The panel height is this base plus kLineHeight per shown row, and the text area is that height
// minus 82. With 10 rows the panel is 86 + 220 = 306 and the text area is 224.
constexpr float kJournalBaseHeight = 86;
constexpr float kLineHeight = 22;
constexpr std::uint32_t kHeadingColor = 0xff5abee6u;
constexpr std::uint32_t kDoneColor = 0xff78c878u;
constexpr std::uint32_t kJournalTextColor = 0xffdce6ebu;

using ui::place;
using Line = ui::TextBlock::Line;

// These are the same three types that collectionParagraphs groups, so the Collection tab count
// matches the number of entry lines it shows.
bool isShownEntryType(const std::string& type) { return type == "item" || type == "quest" || type == "recipe"; }

// A zero count leaves the label bare. Three gives "Quests (3)".
std::string withCount(std::string label, std::size_t n) {
    if (n > 0) label += " (" + std::to_string(n) + ")";
    return label;
}

// Turned-in quests are dropped. Each remaining quest is paired with the first definition whose id
// matches, found by a linear search, or with nullptr when none matches.
std::vector<Line> questParagraphs(const game::WorldStateQuests& quests) {
    struct Pair {
        const game::PlayerQuest* quest;
        const game::QuestDef* def;
        int order;
    };
    std::vector<Pair> pairs;
    for (const game::PlayerQuest& quest : quests.player_quests) {
        if (quest.status == "turned_in") continue;
        const auto found = std::find_if(quests.quest_definitions.begin(), quests.quest_definitions.end(),
                                        [&](const game::QuestDef& d) { return d.id == quest.quest_id; });
        const game::QuestDef* def = found == quests.quest_definitions.end() ? nullptr : &*found;
        // Primary in progress gets 0, another type in progress 1, primary complete 2, and another
        // type complete 3. Since the sort is stable, quests with the same key keep their order in
        // player_quests.
        const int order = (def != nullptr && def->type == "primary" ? 0 : 1) + (quest.status == "complete" ? 2 : 0);
        pairs.push_back({&quest, def, order});
    }
    // Primary quests in progress, other quests in progress, then the completed ones likewise.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.order < b.order; });

    std::vector<Line> lines;
    for (const Pair& pair : pairs) {
        // A blank line separates consecutive quests but does not come before the first.
        if (!lines.empty()) lines.push_back({"", kJournalTextColor});
        const bool complete = pair.quest->status == "complete";
        std::string title = complete ? "\u221a " : "";
        title += pair.def != nullptr ? pair.def->title : pair.quest->quest_id;
        if (pair.def != nullptr && pair.def->type == "primary") title += " (Primary)";
        lines.push_back({std::move(title), complete ? kDoneColor : kHeadingColor});
        // Without a definition only the title line is shown, and that line uses the raw quest_id.
        if (pair.def == nullptr) continue;
        for (const game::QuestObjective& objective : pair.def->objectives) {
            // An objective is coloured as done only when progress for its id exists and is marked
            // complete. A missing progress record is passed on as nullptr.
            const game::ObjectiveProgress* progress = game::findObjectiveProgress(pair.quest->progress, objective.id);
            lines.push_back({game::objectiveLine(objective, progress),
                             progress != nullptr && progress->is_complete ? kDoneColor : kJournalTextColor});
        }
    }
    // This is keyed on pairs, so a player whose quests are all turned in also sees this line.
    if (pairs.empty()) lines.push_back({"No active quests. Talk to NPCs to find adventures!", kJournalTextColor});
    return lines;
}

// Groups appear in the fixed order items, quests, recipes, and entries keep their input order
// within each group. Empty groups get no heading, and entries of any other type are never shown.
std::vector<Line> collectionParagraphs(const std::vector<game::CollectionEntry>& entries) {
    static constexpr std::pair<const char*, const char*> kGroups[] = {
        {"item", "Items"}, {"quest", "Quests"}, {"recipe", "Recipes"}};
    std::vector<Line> lines;
    for (const auto& [type, heading] : kGroups) {
        const auto n = std::count_if(entries.begin(), entries.end(),
                                     [&](const game::CollectionEntry& e) { return e.entry_type == type; });
        if (n == 0) continue;
        lines.push_back({std::string(heading) + " (" + std::to_string(n) + ")", kHeadingColor});
        for (const game::CollectionEntry& entry : entries) {
            if (entry.entry_type != type) continue;
            std::string line = entry.entry_name.empty() ? entry.entry_id : entry.entry_name;
            // A suffix is added only above one, so obtained_count 3 appends the sign and "3", and
            // a count of 1 adds nothing.
            if (entry.obtained_count > 1) line += " \u00d7" + std::to_string(entry.obtained_count);
            lines.push_back({std::move(line), kJournalTextColor});
        }
    }
    if (lines.empty()) lines.push_back({"No entries yet. Explore the world!", kJournalTextColor});
    return lines;
}

}  // namespace

// The layout starts with every child placed against the panel. The resize handle and scroll bar
// are wired to the RowResizer through wireRowResizing. The panel starts hidden until the scene
// shows it.
JournalPanel::JournalPanel() : lines({5, 10, 200, kJournalBaseHeight, kLineHeight}) {
    anchor = 2;
    offset = {-8, 124, 420, 0};
    visible = false;
    place(add<ui::Label>("Journal", 0), 0, 12, 8, 364, 22);
    tabButtons[0] = place(add<ChatTabButton>(""), 0, 12, 36, 140, 28);
    tabButtons[1] = place(add<ChatTabButton>(""), 0, 156, 36, 140, 28);
    text = place(add<ui::TextBlock>(), 0, 12, 70, 382, 0);
    text->lineHeight = kLineHeight;
    scrollBar = place(add<ui::ScrollBar>(), 0, 400, 70, 8, 0);
    resizeHandle = place(add<ui::ResizeHandle>(), 7, 0, 0, 420, 8);
    closeDot = addCloseDot();

    for (int i = 0; i < 2; ++i) {
        // The click only stores the tab. The next refresh sees that shownKey's tab differs, then
        // rebuilds the text and resets the scroll.
        tabButtons[i]->setOnClick([this, i] {
            tab = static_cast<Tab>(i);
            if (onTabClicked) onTabClicked();
        });
    }
    wireRowResizing({*resizeHandle, *scrollBar, lines, onLinesChanged, [this](int first) { text->setScroll(first); },
                     [this] { relayout(); }, [this] { updateScrollBar(); }});
    // This first relayout sizes the panel from the resizer's initial shown row count before any
    // refresh.
    relayout();
}

JournalPanel::~JournalPanel() = default;

void JournalPanel::refresh(const game::WorldStateQuests& quests, std::int32_t questChangeCount,
                           const std::vector<game::CollectionEntry>& collection, std::int32_t collectionChangeCount) {
    // The first call (no labelKey yet) and any change to either count recounts both tab labels.
    // The quest count covers every quest not turned in, matching what questParagraphs lists.
    if (!labelKey || labelKey->quests != questChangeCount || labelKey->collection != collectionChangeCount) {
        labelKey = LabelKey{questChangeCount, collectionChangeCount};
        const auto active = std::count_if(quests.player_quests.begin(), quests.player_quests.end(),
                                          [](const game::PlayerQuest& q) { return q.status != "turned_in"; });
        const auto entries = std::count_if(collection.begin(), collection.end(),
                                           [](const game::CollectionEntry& e) { return isShownEntryType(e.entry_type); });
        tabButtons[0]->setLabel(withCount("Quests", static_cast<std::size_t>(active)));
        tabButtons[1]->setLabel(withCount("Collection", static_cast<std::size_t>(entries)));
    }
    // The selection highlight is set on every call, because a click may have changed the tab since
    // the last refresh.
    tabButtons[0]->selected = tab == Tab::Quests;
    tabButtons[1]->selected = tab == Tab::Collection;

    // Only the shown tab's count goes into the key. New collection data while the Quests tab is
    // open does not rebuild the text until that tab is chosen.
    const ShownKey current{tab, tab == Tab::Quests ? questChangeCount : collectionChangeCount};
    if (!shownKey || shownKey->tab != current.tab || shownKey->changeCount != current.changeCount) {
        const bool tabChanged = !shownKey || shownKey->tab != current.tab;
        shownKey = current;
        text->setParagraphs(tab == Tab::Quests ? questParagraphs(quests) : collectionParagraphs(collection));
        // Scrolling resets to the top only on a tab switch. A data update within the same tab
        // keeps the current scroll line.
        if (tabChanged) text->setScroll(0);
    }
    updateScrollBar();
}

void JournalPanel::fitToHeight(float available) {
    // RowResizer reports whether the shown rows changed, so the heights are recomputed only when
    // needed.
    if (lines.fitHeight(available)) relayout();
}

void JournalPanel::setLines(int n) {
    if (lines.setPreferredRows(n)) relayout();
}

void JournalPanel::setOnLinesChanged(std::function<void(int lines)> handler) { onLinesChanged = std::move(handler); }

void JournalPanel::relayout() {
    offset.h = kJournalBaseHeight + static_cast<float>(lines.shownRows) * kLineHeight;
    text->offset.h = offset.h - 82;
    scrollBar->offset.h = offset.h - 82;
    // The scroll is clamped after the height changes so that a shrunk panel does not leave the
    // first line past the end of the text.
    text->clampScroll(lines.shownRows);
    updateScrollBar();
}

void JournalPanel::updateScrollBar() {
    // The scroll bar state is the total line count, the visible line count and the first shown
    // line.
    ui::ScrollState state{text->lineCount(), lines.shownRows, text->scroll};
    scrollBar->setState(state);
}

}  // namespace talmire::app
