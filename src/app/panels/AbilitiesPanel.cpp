/*
 * Runs the abilities panel: a five-slot ability bar above a scrollable, resizable list of known
 * abilities. refresh takes the world each update and uses its save, error and load counters to
 * decide whether to copy the world's bar over the local copy. Placing or clearing a slot changes
 * the local bar at once, rebuilds the views and asks onSaveBar to save, counting pending saves.
 * The list height follows the row count in rows, and relayout and updateScrollBar keep the panel,
 * list and scroll bar in step.
 */
#include "app/panels/AbilitiesPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/WholeImageIcon.h"
#include "app/panels/AbilityList.h"
#include "app/panels/AbilitySlotRow.h"
#include "app/panels/RowResizing.h"
#include "app/session/ZoneArt.h"
#include "game/world/World.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"

namespace talmire::app {
namespace {

// The panel's height without list rows; each shown row adds kAbilityRowHeight.
constexpr float kAbilitiesBaseHeight = 104;
constexpr float kAbilityRowHeight = AbilityList::kRowHeight;

using ui::place;

// The whole picture of an ability's icon; none while it is not loaded.
WholeImageIcon iconOf(const game::AbilityDef& ability, ZoneArt* art) {
    // Without zone art or an icon name the ability gets an empty icon.
    if (art == nullptr || ability.image_icon.empty()) return {};
    return wholeImageIcon(art->imageRegion(ability.image_icon));
}

}  // namespace

AbilitiesPanel::AbilitiesPanel() : rows({3, 6, 200, kAbilitiesBaseHeight, kAbilityRowHeight}) {
    anchor = 2;
    offset = {0, 0, 264, 0};
    visible = false;
    place(add<ui::Label>("Abilities", 1), 1, 0, 8, 200, 24);
    slotRow = place(add<AbilitySlotRow>(), 1, 0, 40, 244, 44);
    list = place(add<AbilityList>(), 0, 16, 96, 218, 0);
    scrollBar = place(add<ui::ScrollBar>(), 0, 240, 96, 8, 0);
    emptyLabel = place(add<ui::Label>("No abilities learned yet", 1), 1, 0, 140, 232, 28);
    resizeHandle = place(add<ui::ResizeHandle>(), 7, 0, 0, 264, 8);
    closeDot = addCloseDot();

    // Clicking a filled slot empties it; choosing a list row puts that ability in the first free
    // slot.
    slotRow->onSlotClicked = [this](int slot) { clearSlot(slot); };
    list->onSelect = [this](int row) { placeAbility(row); };
    // Resizing and scrolling go through rows; the callbacks scroll the list, lay the panel out
    // again and update the scroll bar.
    wireRowResizing({*resizeHandle, *scrollBar, rows, onRowsChanged, [this](int first) { list->setScrollOffset(first); },
                     [this] { relayout(); }, [this] { updateScrollBar(); }});
    relayout();
}

AbilitiesPanel::~AbilitiesPanel() = default;

void AbilitiesPanel::setRows(int n) {
    if (rows.setPreferredRows(n)) relayout();
}

void AbilitiesPanel::fitToHeight(float available) {
    if (rows.fitHeight(available)) relayout();
}

void AbilitiesPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void AbilitiesPanel::setOnSaveBar(std::function<bool(const std::array<std::string, 5>& abilityIds)> handler) {
    onSaveBar = std::move(handler);
}

void AbilitiesPanel::refresh(const game::World& w, ZoneArt* art) {
    world = &w;
    zoneArt = art;
    // Counters are compared rather than read as totals; the unsigned subtraction counts new
    // results even across a wrap, e.g. seen 4294967295 and now 1 gives 2.
    const auto newResults = static_cast<std::uint32_t>(w.abilityBarSaveCount) - static_cast<std::uint32_t>(seenSaveResults);
    const bool failed = w.abilityBarErrorCount != seenSaveFailures;
    const bool reset = w.abilityBarLoadCount != seenBarResets;
    seenSaveResults = w.abilityBarSaveCount;
    seenSaveFailures = w.abilityBarErrorCount;
    seenBarResets = w.abilityBarLoadCount;

    bool take = false;
    // The first sync, or a fresh load of the bar, replaces the local bar and drops pending saves.
    if (!synced || reset) {
        pending = 0;
        take = true;
    } else {
        // Each new result settles one pending save, never going below 0. The world's bar is taken
        // on a failure or once the last pending save is answered, so pending 2 with one result
        // leaves 1 and keeps the local edit.
        pending -= static_cast<int>(std::min<std::uint32_t>(newResults, static_cast<std::uint32_t>(pending)));
        take = failed || (newResults > 0 && pending == 0);
    }
    if (take) {
        bar = w.abilityBar;
        synced = true;
    }
    // Slot and list views are only rebuilt while the panel is shown; the scroll bar is updated
    // either way.
    if (visible) rebuild();
    updateScrollBar();
}

void AbilitiesPanel::rebuild() {
    if (world == nullptr) return;
    for (std::size_t i = 0; i < bar.size(); ++i) {
        AbilitySlotView view;
        // A slot with an empty id, or an id the world does not know, shows an empty view.
        const game::AbilityDef* ability = bar[i].empty() ? nullptr : world->findAbility(bar[i]);
        if (ability != nullptr) {
            const WholeImageIcon icon = iconOf(*ability, zoneArt);
            view = {bar[i], icon.texture, icon.u0, icon.v0, icon.u1, icon.v1};
        }
        slotRow->views[i] = std::move(view);
    }
    std::vector<AbilityListEntry> entries;
    entries.reserve(world->knowledge.size());
    for (const std::string& id : world->knowledge) {
        const game::AbilityDef* ability = world->findAbility(id);
        if (ability == nullptr) continue;
        const WholeImageIcon icon = iconOf(*ability, zoneArt);
        const bool onBar = std::find(bar.begin(), bar.end(), id) != bar.end();
        // The title is used, or the name when the title is empty; onBar is what stops an ability
        // being placed twice.
        entries.push_back({id, ability->title.empty() ? ability->name : ability->title, icon.texture, icon.u0, icon.v0,
                           icon.u1, icon.v1, onBar});
    }
    emptyLabel->visible = entries.empty();
    list->setEntries(std::move(entries));
}

void AbilitiesPanel::relayout() {
    const float h = static_cast<float>(rows.shownRows) * kAbilityRowHeight;
    offset.h = kAbilitiesBaseHeight + h;
    list->offset.h = h;
    scrollBar->offset.h = h;
    list->setScrollOffset(list->scrollOffset());
    updateScrollBar();
}

void AbilitiesPanel::updateScrollBar() {
    ui::ScrollState state{static_cast<int>(list->entries().size()), rows.shownRows, list->scrollOffset()};
    scrollBar->setState(state);
}

void AbilitiesPanel::saveBar() {
    // pending only rises when the handler accepts the save; a refused save leaves it unchanged.
    if (onSaveBar && onSaveBar(bar)) ++pending;
}

void AbilitiesPanel::clearSlot(int slot) {
    // Slots arrive numbered 1 to 5 from the slot row; the bar index is slot - 1.
    if (slot < 1 || slot > 5) return;
    const auto i = static_cast<std::size_t>(slot - 1);
    // An empty view means there is nothing to clear and nothing to save.
    if (slotRow->views[i].abilityId.empty()) return;
    bar[i].clear();
    rebuild();
    saveBar();
}

void AbilitiesPanel::placeAbility(int row) {
    const std::vector<AbilityListEntry>& entries = list->entries();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size() || entries[static_cast<std::size_t>(row)].onBar) return;
    // The first free slot from the left is used; a full bar ignores the choice.
    const auto freeSlot = std::find_if(bar.begin(), bar.end(), [](const std::string& id) { return id.empty(); });
    if (freeSlot == bar.end()) return;
    *freeSlot = entries[static_cast<std::size_t>(row)].abilityId;
    rebuild();
    saveBar();
}

}  // namespace talmire::app
