#pragma once

namespace talmire::ui {

// How many rows a resizable panel shows. The player's preference is kept apart from what
// fits in the window, so a preference larger than the window comes back when it grows.
// After every operation minRows <= fitRows and shownRows is preferredRows clamped to
// minRows..fitRows.
class RowResizer {
public:
    struct Config {
        int minRows = 1;
        int defaultRows = 1;
        int maxRows = 1;
        float baseHeight = 0;  // the panel's height without rows
        float rowHeight = 1;
    };

    Config config;
    int preferredRows;
    int shownRows;
    int fitRows;
    bool dragging = false;
    int startShownRows = 0;
    int startPreferredRows = 0;

    explicit RowResizer(const Config& config);

    // dy is the whole distance since the press; the first call of a drag begins it.
    // True when shownRows changed.
    bool dragBy(float dy);
    // True when the drag changed the preference, so the owner can save it.
    bool endDrag();
    // Fits the rows into the height available to the panel. True when shownRows changed.
    bool fitHeight(float available);
    // True when shownRows changed.
    bool setPreferredRows(int n);

private:
    int clampRows(int n) const;
};

}  // namespace talmire::ui
