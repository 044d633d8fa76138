/*
 * Tracks a panel's preferred, fitting and shown row counts. dragBy starts a drag on its first call
 * and records the starting counts, endDrag tells whether the preference moved, and fitHeight and
 * setPreferredRows recompute shownRows from the preference clamped to minRows..fitRows.
 */
#include "ui/RowResizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace talmire::ui {
namespace {

// Saturates at the int range; NaN gives INT_MIN, which every clamp lifts to minRows.
int saturatingInt(double v) {
    // The negated test sends NaN to INT_MIN as well as values at or below it.
    if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

RowResizer::RowResizer(const Config& c)
    : config(c),
      preferredRows(std::max(c.minRows, c.defaultRows)),
      shownRows(0),
      fitRows(std::max(c.minRows, c.maxRows)) {
    // Set here because shownRows is declared before fitRows, which clampRows reads, and so is
    // initialised first.
    shownRows = clampRows(preferredRows);
}

int RowResizer::clampRows(int n) const { return std::clamp(n, config.minRows, fitRows); }

bool RowResizer::dragBy(float dy) {
    if (!dragging) {
        startShownRows = shownRows;
        startPreferredRows = preferredRows;
        dragging = true;
    }
    const double rowHeight = config.rowHeight;
    // Counted from the start of the drag: 5 rows of 20 dragged by 31 gives round(131 / 20) = 7
    // before clamping.
    const int n = clampRows(saturatingInt(std::round((startShownRows * rowHeight + dy) / rowHeight)));
    // A drag that ends on its starting row count restores the old preference, so a preference
    // larger than the window survives a drag that goes nowhere.
    preferredRows = n == startShownRows ? startPreferredRows : n;
    const int before = shownRows;
    shownRows = clampRows(preferredRows);
    return shownRows != before;
}

bool RowResizer::endDrag() {
    if (!dragging) return false;
    dragging = false;
    return preferredRows != startPreferredRows;
}

bool RowResizer::fitHeight(float available) {
    // 300 available with a base of 60 and rows of 20 fits floor(240 / 20) = 12 rows.
    const double rows = std::floor((static_cast<double>(available) - config.baseHeight) / config.rowHeight);
    // Never below minRows, even when the window is smaller than the panel's base height.
    const int f = std::max(config.minRows, saturatingInt(rows));
    if (f == fitRows) return false;
    fitRows = f;
    const int before = shownRows;
    shownRows = clampRows(preferredRows);
    return shownRows != before;
}

bool RowResizer::setPreferredRows(int n) {
    preferredRows = std::max(config.minRows, n);
    const int before = shownRows;
    shownRows = clampRows(preferredRows);
    return shownRows != before;
}

}  // namespace talmire::ui
