#pragma once

namespace talmire::ui {

// Scroll position of a list of rows, kept by the panel that owns the content.
struct ScrollState {
    int total = 0;    // rows of content
    int visible = 0;  // rows that fit
    int offset = 0;   // first row shown
};

// Rows to scroll for a vertical wheel amount: positive dy (away from the player)
// moves towards the first row. A partial notch scrolls a whole row.
int wheelSteps(float dy);

// v clamped to lo..hi (hi below lo gives lo); wide so that row sums cannot overflow.
int clampRows(long long v, long long lo, long long hi);

// Whole rows of height rowHeight that fit in height h, at least 1.
int rowsThatFit(float h, float rowHeight);

}  // namespace talmire::ui
