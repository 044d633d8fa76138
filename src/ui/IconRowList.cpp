/*
 * Keeps a scrolled list of icon-and-text rows whose selection is held by id rather than by index.
 * setRows, setScroll and onWheel all pass the scroll through clampListScroll, so it stays within 0
 * and the row count less the rows that fit. rowAt, the hover lookup and draw all use the same
 * rect, rowHeight and scroll through the shared RowLayout arithmetic, so the row drawn at a point
 * is the row a press there selects. A press stores that row's id and reports it through onSelect,
 * and draw highlights whichever row holds that id wherever it now sits.
 */
#include "ui/IconRowList.h"

#include <algorithm>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/RowLayout.h"
#include "ui/ScrollState.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr float kIconInset = 2;
constexpr float kTextGap = 6;

}  // namespace

IconRowList::IconRowList(float h) : rowHeight(h) {}

void IconRowList::setRows(std::vector<Row> newRows) {
    rows = std::move(newRows);
    // Matching by id rather than by index keeps the selection when the same row comes back at
    // another position in the new list.
    const bool kept = std::any_of(rows.begin(), rows.end(), [this](const Row& r) { return r.id == selectedId; });
    if (!kept) selectedId.clear();
    // Re-clamped because fewer rows lower the largest scroll: with 4 rows fitting, scroll 6 of 10
    // rows becomes 1 when only 5 rows remain.
    scroll = clampListScroll(scroll, rect, rowHeight, static_cast<int>(rows.size()));
}

// Neither checked against the rows nor reported through onSelect; an id no row holds simply
// highlights nothing.
void IconRowList::setSelectedId(std::string id) { selectedId = std::move(id); }

int IconRowList::setScroll(int n) {
    scroll = clampListScroll(n, rect, rowHeight, static_cast<int>(rows.size()));
    return scroll;
}

int IconRowList::rowAt(float x, float y) const {
    return listRowAt(rect, rowHeight, scroll, static_cast<int>(rows.size()), x, y);
}

void IconRowList::onPointerDown(float x, float y, int) {
    const int i = rowAt(x, y);
    if (i < 0) return;
    selectedId = rows[static_cast<std::size_t>(i)].id;
    if (onSelect) onSelect(selectedId);
}

bool IconRowList::onWheel(float dy) {
    // Widened to long long so that adding the wheel steps cannot overflow int before the clamp.
    scroll = clampListScroll(static_cast<long long>(scroll) + wheelSteps(dy), rect, rowHeight,
                             static_cast<int>(rows.size()));
    return true;
}

void IconRowList::draw(Painter& painter, const Theme& theme) const {
    const int count = static_cast<int>(rows.size());
    const int hovered = hoveredListRow(*this, rowHeight, scroll, count);
    // The icon is a square inset on every side; a rowHeight of 20 gives a 16-pixel icon, and a
    // rowHeight under 4 gives 0.
    const float side = std::max(0.0f, rowHeight - 2 * kIconInset);
    // Text starts past the icon slot even for rows without an icon, so every text begins in the
    // same column.
    const float tx = rect.x + kIconInset + side + kTextGap;
    const float tw = std::max(0.0f, rect.x + rect.w - tx - kTextGap);
    const std::uint32_t alpha = theme.textColor >> 24;
    // Only the alpha byte is halved and the colour bits are kept: an alpha of 0xff becomes 0x7f.
    const std::uint32_t dimmedColor = (theme.textColor & 0x00ffffffu) | ((alpha / 2) << 24);
    // The exclusive end is the scroll plus the rows that fit, capped at the row count; the loop
    // starts at 0 or more so a negative scroll never indexes before the first row.
    const long long last = std::min<long long>(static_cast<long long>(scroll) + rowsThatFit(rect.h, rowHeight), count);
    for (long long i = std::max(scroll, 0); i < last; ++i) {
        const Row& row = rows[static_cast<std::size_t>(i)];
        const float y = rect.y + static_cast<float>(i - scroll) * rowHeight;
        const Rect rowRect{rect.x, y, rect.w, rowHeight};
        // The emptiness check keeps rows with an empty id from showing as selected while nothing
        // is selected.
        if (!selectedId.empty() && selectedId == row.id) {
            painter.fillRect(rowRect, theme.buttonColor);
            painter.strokeRect(rowRect, theme.accentColor, 1);
        } else if (i == hovered) {
            painter.fillRect(rowRect, theme.buttonHoverColor);
        }
        if (row.texture != 0)
            painter.drawImage(row.texture, Rect{rect.x + kIconInset, y + kIconInset, side, side}, row.u0, row.v0,
                              row.u1, row.v1, 0xffffffffu);
        const std::uint32_t colour = row.dimmed ? dimmedColor : theme.textColor;
        if (theme.font != nullptr) {
            const Font* font = theme.font;
            // Cut to the text column's width as the theme font measures it, so long texts never
            // run past the list's right edge.
            const std::string text = elide(row.text, tw, [font](std::string_view s) { return font->measure(s).w; });
            painter.drawTextInRect(theme, Rect{tx, y, tw, rowHeight}, text, colour, 0);
        }
    }
}

}  // namespace talmire::ui
