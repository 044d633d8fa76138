/*
 * Lays out, hit-tests and draws item slots either as a scrolling grid of fixed-size squares or at
 * explicit positions, and turns pointer input into selection, activation and drag-and-drop.
 * slotRect, slotAt and draw all use the same pitch of slotSize plus gap and the same scrollRow.
 * setSlots and setPositions re-clamp scrollRow because each changes how far the grid can scroll.
 * In positions mode only indices that have both a slot and a position are hit or drawn.
 */
#include "ui/SlotGrid.h"

#include <algorithm>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/ScrollState.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr std::uint32_t kDimmed = 0x96000000;
constexpr std::uint32_t kLabelOutline = 0xff000000;

}  // namespace

SlotGrid::SlotGrid(int c, float size, float g) : columns(std::max(1, c)), slotSize(size), gap(g) {}

void SlotGrid::setSlots(std::vector<Slot> newSlots) {
    // The selection is kept by id, so it survives a reorder of the slots and is cleared only when
    // no new slot has that id.
    slots = std::move(newSlots);
    const bool stillThere =
        std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.id == selectedId; });
    if (!stillThere) selectedId.clear();
    setScrollRow(scrollRow);
}

void SlotGrid::setPositions(std::vector<Rect> newPositions) {
    positions = std::move(newPositions);
    setScrollRow(scrollRow);
}

void SlotGrid::setSelectedId(std::string id) { selectedId = std::move(id); }

// Ceiling division: 7 slots in 3 columns give 3 rows.
int SlotGrid::rowCount() const { return static_cast<int>((slots.size() + columns - 1) / columns); }

// The gap is added to the height because the last row needs no gap after it: with slotSize 40, gap
// 4 and height 128, (128 + 4) / 44 gives 3 rows.
int SlotGrid::visibleRows() const { return rowsThatFit(rect.h + gap, pitch()); }

int SlotGrid::maxScrollRow() const {
    // Positions mode never scrolls, so setScrollRow and scrollBy clamp to 0 there.
    if (positionsMode()) return 0;
    return std::max(0, rowCount() - visibleRows());
}

int SlotGrid::setScrollRow(int row) {
    scrollRow = clampRows(row, 0, maxScrollRow());
    return scrollRow;
}

int SlotGrid::scrollBy(int rows) {
    scrollRow = clampRows(static_cast<long long>(scrollRow) + rows, 0, maxScrollRow());
    return scrollRow;
}

Rect SlotGrid::slotRect(int index) const {
    if (positionsMode()) {
        if (index < 0 || index >= static_cast<int>(positions.size())) return Rect{};
        const Rect& p = positions[index];
        return Rect{rect.x + p.x, rect.y + p.y, p.w, p.h};
    }
    // Rows above scrollRow get a negative y, so a scrolled-away slot's rect lies above the widget.
    const float p = pitch();
    return Rect{rect.x + static_cast<float>(index % columns) * p,
                rect.y + static_cast<float>(index / columns - scrollRow) * p, slotSize, slotSize};
}

int SlotGrid::slotAt(float x, float y) const {
    if (positionsMode()) {
        const int n = std::min(static_cast<int>(positions.size()), slotCount());
        for (int i = 0; i < n; ++i)
            if (slotRect(i).contains(x, y)) return i;
        return -1;
    }
    if (!rect.contains(x, y)) return -1;
    const float p = pitch();
    if (!(p > 0)) return -1;
    // Integer division finds the cell, and the two remainder checks below reject points in the gap
    // right of or below a slot; e.g. with pitch 44 and slotSize 40, x 42 from the left falls in
    // column 0 but past 40, so it hits nothing.
    const int column = static_cast<int>((x - rect.x) / p);
    const int row = static_cast<int>((y - rect.y) / p);
    if (column >= columns || row >= visibleRows()) return -1;
    if (x - rect.x - static_cast<float>(column) * p >= slotSize) return -1;
    if (y - rect.y - static_cast<float>(row) * p >= slotSize) return -1;
    // Computed in long long so that columns times the scrolled row cannot overflow before it is
    // compared with the slot count.
    const long long index = column + static_cast<long long>(columns) * (row + scrollRow);
    return index < slotCount() ? static_cast<int>(index) : -1;
}

void SlotGrid::onPointerDown(float x, float y, int clicks) {
    const int i = slotAt(x, y);
    if (i < 0) return;
    // Copied: the callbacks may replace the slots.
    const std::string id = slots[i].id;
    selectedId = id;
    if (onSelect) onSelect(id);
    // An empty slot can be selected but is neither activated nor dragged.
    if (id.empty()) return;
    // A double click activates instead of starting a drag.
    if (clicks > 1) {
        if (onActivate) onActivate(id);
    } else if (dragDrop != nullptr && payloadFor) {
        if (auto payload = payloadFor(id)) dragDrop->begin(x, y, std::move(*payload));
    }
}

// Move, up and cancel are forwarded whenever a controller is set, whichever widget began the drag.
void SlotGrid::onPointerMove(float x, float y) {
    if (dragDrop != nullptr) dragDrop->move(x, y);
}

void SlotGrid::onPointerUp(float x, float y) {
    if (dragDrop != nullptr) dragDrop->drop(x, y);
}

void SlotGrid::onPointerCancel(float, float) {
    if (dragDrop != nullptr) dragDrop->cancel();
}

bool SlotGrid::onWheel(float dy) {
    scrollBy(wheelSteps(dy));
    return true;
}

void SlotGrid::draw(Painter& painter, const Theme& theme) const {
    int first = 0;
    int end = 0;
    if (positionsMode()) {
        end = std::min(static_cast<int>(positions.size()), slotCount());
    } else {
        // In grid mode only the rows in view are drawn: first is the first slot of scrollRow, and
        // end stops after the visible rows or at the last slot.
        first = scrollRow * columns;
        const long long shown = static_cast<long long>(visibleRows()) * columns;
        end = static_cast<int>(std::min<long long>(first + shown, slotCount()));
    }
    const Font* font = theme.font;
    for (int i = first; i < end; ++i) {
        const Slot& slot = slots[i];
        const Rect r = slotRect(i);
        painter.fillRect(r, theme.fieldColor);
        if (slot.texture != 0) painter.drawImage(slot.texture, r, slot.u0, slot.v0, slot.u1, slot.v1, 0xffffffffu);
        if (slot.dimmed) painter.fillRect(r, kDimmed);
        if (!selectedId.empty() && selectedId == slot.id)
            painter.strokeRect(r, theme.accentColor, 2);
        else
            painter.strokeRect(r, theme.fieldBorderColor, 1);
        // Without a font the slot keeps its background, icon and border but gets no count or
        // label.
        if (font == nullptr) continue;
        const float lineHeight = static_cast<float>(font->lineHeight());
        if (!slot.countText.empty()) {
            const float width = font->measure(slot.countText).w;
            painter.drawText(*font, r.x + r.w - width - 3, r.y + r.h - lineHeight, slot.countText, theme.textColor);
        }
        if (!slot.label.empty()) {
            // The label is centred by the width of its first kMaxLineBytes bytes.
            const float width = font->measure(boundedPrefix(slot.label, kMaxLineBytes)).w;
            painter.drawTextOutlined(*font, r.x + (r.w - width) / 2, r.y + (r.h - lineHeight) / 2, slot.label,
                                     theme.textColor, kLabelOutline);
        }
    }
}

}  // namespace talmire::ui
