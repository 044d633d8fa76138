/*
 * Shows and drives a vertical scroll offset over a ScrollState of total and visible rows. setState
 * clamps the offset and takes the state, setOffset clamps and reports changes through onScroll,
 * and presses page, drags move the thumb and the wheel steps, each through setOffset. When
 * everything fits, the bar draws nothing and ignores input.
 */
#include "ui/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr float kMinThumbHeight = 16;

long long overflowRows(const ScrollState& s) { return std::max(0LL, static_cast<long long>(s.total) - s.visible); }

}  // namespace

Rect ScrollBar::thumbRect(const Rect& track, const ScrollState& s) {
    // With nothing to scroll the thumb fills the whole track.
    if (s.total <= 0 || s.visible >= s.total) return track;
    const float share = static_cast<float>(std::max(0, s.visible)) / static_cast<float>(s.total);
    // The thumb's share of the track is visible over total, no shorter than 16 and no taller than
    // the track: 10 of 100 rows on a 200-pixel track gives 20.
    const float height = std::min(track.h, std::max(kMinThumbHeight, share * track.h));
    const long long m = overflowRows(s);
    // The thumb's position is the clamped offset as a fraction of the overflow rows.
    const float fraction = m < 1 ? 0.0f : static_cast<float>(clampRows(s.offset, 0, m)) / static_cast<float>(m);
    return Rect{track.x, track.y + (track.h - height) * fraction, track.w, height};
}

int ScrollBar::maxOffset() const { return static_cast<int>(overflowRows(state)); }

void ScrollBar::setState(ScrollState& s) {
    // The caller's state is clamped in place, so it sees the corrected offset as well.
    s.offset = clampRows(s.offset, 0, overflowRows(s));
    state = s;
    // A drag stops when the new content fits.
    if (state.total <= state.visible) dragging = false;
}

void ScrollBar::setOffset(int n) {
    n = clampRows(n, 0, maxOffset());
    // onScroll fires only when the offset actually changes.
    if (n == state.offset) return;
    state.offset = n;
    if (onScroll) onScroll(state.offset);
}

void ScrollBar::onPointerDown(float, float y, int) {
    if (state.total <= state.visible) return;
    const Rect thumb = thumbRect(rect, state);
    // A press above or below the thumb pages by the visible row count.
    if (y < thumb.y)
        setOffset(clampRows(static_cast<long long>(state.offset) - state.visible, 0, maxOffset()));
    else if (y >= thumb.y + thumb.h)
        setOffset(clampRows(static_cast<long long>(state.offset) + state.visible, 0, maxOffset()));
    else {
        dragging = true;
        // Keeps the point of the thumb that was grabbed under the pointer while dragging.
        grabOffset = y - thumb.y;
    }
}

void ScrollBar::onPointerMove(float, float y) {
    if (!dragging) return;
    const long long m = overflowRows(state);
    const float free = rect.h - thumbRect(rect, state).h;
    if (m < 1 || free <= 0) {
        setOffset(0);
        return;
    }
    // The thumb's top over the free track gives the fraction: with 180 free pixels and the top at
    // 90, f is 0.5, and 90 overflow rows give offset 45.
    const float f = std::clamp((y - grabOffset - rect.y) / free, 0.0f, 1.0f);
    setOffset(clampRows(std::llround(static_cast<double>(m) * f), 0, m));
}

void ScrollBar::onPointerUp(float, float) { dragging = false; }

bool ScrollBar::onWheel(float dy) {
    if (state.total <= state.visible) return false;
    setOffset(clampRows(static_cast<long long>(state.offset) + wheelSteps(dy), 0, maxOffset()));
    return true;
}

void ScrollBar::draw(Painter& painter, const Theme& theme) const {
    if (state.total <= state.visible) return;
    painter.fillRect(rect, theme.fieldColor);
    painter.strokeRect(rect, theme.fieldBorderColor, 1);
    painter.fillRect(thumbRect(rect, state), theme.panelBorderColor);
}

}  // namespace talmire::ui
