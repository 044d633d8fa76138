/*
 * Shows the player's faction standings as a resizable row list with a scroll bar and a status
 * line. refresh rebuilds the rows only when the change count or the unavailable flag differs from
 * the last call, turning each standing and the attitude boundaries into 0..1 positions on the
 * scale, and updates the scroll bar on every call. The panel's height follows the row resizer's
 * shown row count, and relayout resizes the list and scroll bar and reclamps the scroll after each
 * change to it.
 */
#include "app/panels/FactionsPanel.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/panels/FactionRowList.h"
#include "app/panels/RowResizing.h"
#include "game/social/Faction.h"
#include "game/world/World.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ResizeHandle.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"

namespace talmire::app {

namespace {
// Panel height with no rows; the list and scroll bar each get the panel height less 48.
constexpr float kFactionsBaseHeight = 86;
constexpr float kFactionRowHeight = FactionRowList::kRowHeight;

using ui::place;

// Where a value lies on the scale, 0..1; 0 on a scale without a positive span.
double onScale(const game::FactionScale& scale, double value) {
    const double span = scale.max_standing - scale.min_standing;
    // The negated test also returns 0 when the span is NaN.
    if (!(span > 0)) return 0;
    return std::clamp((value - scale.min_standing) / span, 0.0, 1.0);
}

}  // namespace

FactionsPanel::FactionsPanel() : rows({2, 5, 200, kFactionsBaseHeight, kFactionRowHeight}) {
    anchor = 2;
    offset = {-8, 124, 420, 0};
    visible = false;
    place(add<ui::Label>("Factions", 0), 0, 12, 8, 364, 22);
    rowList = place(add<FactionRowList>(), 0, 12, 36, 382, 0);
    scrollBar = place(add<ui::ScrollBar>(), 0, 400, 36, 8, 0);
    // The status shares the list's top line and shows while loading, when unavailable, or when
    // there are no factions.
    status = place(add<ui::Label>("Loading...", 0), 0, 12, 36, 396, 22);
    resizeHandle = place(add<ui::ResizeHandle>(), 7, 0, 0, 420, 8);
    closeDot = addCloseDot();

    wireRowResizing({*resizeHandle, *scrollBar, rows, onRowsChanged, [this](int first) { rowList->setScroll(first); },
                     [this] { relayout(); }, [this] { updateScrollBar(); }});
    // Sets the starting height from the shown rows before the first refresh.
    relayout();
}

FactionsPanel::~FactionsPanel() = default;

void FactionsPanel::refresh(const game::FactionStandings* standing, std::int32_t changeCount, bool unavailable) {
    // The first call always rebuilds, because key starts empty.
    if (!key || key->changeCount != changeCount || key->unavailable != unavailable) {
        key = RefreshKey{changeCount, unavailable};
        if (standing != nullptr) {
            const game::FactionScale& scale = standing->scale;
            const game::AttitudeBounds b = game::attitudeBounds(scale);
            const std::array<double, 4> bounds{onScale(scale, b.hatedUpTo), onScale(scale, b.hostileUpTo),
                                               onScale(scale, b.neutralUpTo), onScale(scale, b.alliedFrom)};
            std::vector<FactionRow> list;
            list.reserve(standing->list.size());
            for (const game::Faction& faction : standing->list) {
                const double value = static_cast<double>(faction.standing);
                const game::Attitude attitude = game::attitudeFor(scale, value);
                list.push_back(FactionRow{faction.name, game::attitudeName(attitude), std::to_string(faction.standing),
                                          attitudeColour(attitude), onScale(scale, value)});
            }
            rowList->setRows(std::move(list), bounds);
            // The text is set on every rebuild but shown only when the list is empty.
            status->setText("No factions.");
            status->visible = standing->list.empty();
        } else {
            // No rows remain, so no bars or ticks are drawn.
            rowList->setRows({}, {});
            status->setText(unavailable ? "Faction standing isn't available." : "Loading...");
            status->visible = true;
        }
    }
    // Outside the change check so the bar follows wheel scrolling between rebuilds.
    updateScrollBar();
}

void FactionsPanel::fitToHeight(float available) {
    if (rows.fitHeight(available)) relayout();
}

void FactionsPanel::setRows(int n) {
    if (rows.setPreferredRows(n)) relayout();
}

void FactionsPanel::setOnRowsChanged(std::function<void(int rows)> handler) { onRowsChanged = std::move(handler); }

void FactionsPanel::relayout() {
    // Five shown rows give 86 + 5 * 44 = 306 px.
    offset.h = kFactionsBaseHeight + static_cast<float>(rows.shownRows) * kFactionRowHeight;
    rowList->offset.h = offset.h - 48;
    scrollBar->offset.h = offset.h - 48;
    // Reclamps the scroll against the new visible row count.
    rowList->setScroll(rowList->scroll);
    updateScrollBar();
}

void FactionsPanel::updateScrollBar() {
    ui::ScrollState state{static_cast<int>(rowList->rows.size()), rows.shownRows, rowList->scroll};
    scrollBar->setState(state);
}

}  // namespace talmire::app
