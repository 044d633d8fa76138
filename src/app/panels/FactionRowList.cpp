/*
 * Draws faction rows under a whole-row scroll and keeps that scroll clamped. setRows and wheel
 * steps both go through setScroll, which bounds the first row by the row count minus visibleRows.
 * draw paints rows from scroll on, each with its elided name, attitude, a bar filled to fill with
 * a tick at each bound, and the standing.
 */
#include "app/panels/FactionRowList.h"

#include <algorithm>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/ScrollState.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::app {

namespace {
constexpr std::uint32_t kTrackColour = 0xff140e10u;
constexpr std::uint32_t kTickColour = 0xffe2ecf0u;
}  // namespace

FactionRowList::~FactionRowList() = default;

// The list's height is the one its panel gives it, also before the next layout.
int FactionRowList::visibleRows() const { return std::max(1, static_cast<int>(offset.h / kRowHeight)); }

void FactionRowList::setRows(std::vector<FactionRow> newRows, const std::array<double, 4>& newBounds) {
    rows = std::move(newRows);
    bounds = newBounds;
    setScroll(scroll);
}

int FactionRowList::setScroll(int first) {
    // The max with 0 keeps the top at row 0 when every row fits; 12 rows with 5 visible allow
    // first rows 0 to 7.
    const long long last = std::max(0LL, static_cast<long long>(rows.size()) - visibleRows());
    scroll = ui::clampRows(first, 0, last);
    return scroll;
}

std::string FactionRowList::shownName(std::size_t row, const ui::Theme& theme) const {
    const std::string& name = rows.at(row).name;
    const ui::Font* font = theme.font;
    if (font == nullptr) return name;
    // Elides against kNameWidth using the theme font's measured text width.
    return ui::elide(name, kNameWidth, [font](std::string_view s) { return font->measure(s).w; });
}

bool FactionRowList::onWheel(float dy) {
    setScroll(scroll + ui::wheelSteps(dy));
    return true;
}

void FactionRowList::draw(ui::Painter& painter, const ui::Theme& theme) const {
    const float x = rect.x;
    // 60 px at the right are kept for the standing text, drawn from x + w + 8.
    const float w = rect.w - 60;
    const int count = static_cast<int>(rows.size());
    // Stops at the visible row count or the last row, whichever comes first.
    for (int k = 0; k < visibleRows() && scroll + k < count; ++k) {
        const std::size_t index = static_cast<std::size_t>(scroll + k);
        const FactionRow& row = rows[index];
        const float y = rect.y + kRowHeight * static_cast<float>(k);
        painter.drawTextInRect(theme, {x, y, kNameWidth, 22}, shownName(index, theme), theme.textColor, 0);
        painter.drawTextInRect(theme, {x + 284, y, rect.w - 284, 22}, row.attitude, row.colour, 0);
        const ui::Rect bar{x, y + 25, w, 12};
        painter.fillRect(bar, kTrackColour);
        // Fill 0 draws no segment; fill 0.5 covers half of w.
        if (row.fill > 0) painter.fillRect({x, y + 25, static_cast<float>(row.fill) * w, 12}, row.colour);
        // Each tick is 2 px wide, centred on its bound and drawn over the fill; the border goes on
        // last.
        for (double b : bounds) painter.fillRect({x + static_cast<float>(b) * w - 1, y + 25, 2, 12}, kTickColour);
        painter.strokeRect(bar, theme.fieldBorderColor, 1);
        painter.drawTextInRect(theme, {x + w + 8, y + 20, 52, 22}, row.standing, theme.textColor, 0);
    }
}

}  // namespace talmire::app
