/*
 * Integer helpers for scrolling by rows: wheel amounts become whole-row steps, row sums are
 * clamped in a wide type, and the rows that fit are counted. Each returns an int in range and
 * handles NaN or non-positive input without an out-of-range conversion.
 */
#include "ui/ScrollState.h"

#include <climits>
#include <cmath>

namespace talmire::ui {
namespace {

// Truncates towards zero, saturating at the int range (NaN gives 0).
int saturatingIntOrZero(double v) {
    // v == v is false only for NaN; the range checks come before the cast because converting an
    // out-of-range double to int is undefined.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int wheelSteps(float dy) {
    // ceil turns any fraction into a whole row: dy 0.2 gives -1 and dy -1.5 gives 2.
    if (dy > 0) return -saturatingIntOrZero(std::ceil(static_cast<double>(dy)));
    if (dy < 0) return saturatingIntOrZero(std::ceil(-static_cast<double>(dy)));
    return 0;
}

int clampRows(long long v, long long lo, long long hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return static_cast<int>(v);
}

int rowsThatFit(float h, float rowHeight) {
    if (!(rowHeight > 0)) return 1;
    const int rows = saturatingIntOrZero(static_cast<double>(h / rowHeight));
    return rows < 1 ? 1 : rows;
}

}  // namespace talmire::ui
