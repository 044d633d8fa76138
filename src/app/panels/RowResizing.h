#pragma once

#include <functional>

namespace talmire::ui {
class ResizeHandle;
class RowResizer;
class ScrollBar;
}  // namespace talmire::ui

namespace talmire::app {

// What a panel resized by whole rows hands over to have its bottom edge and scroll bar wired.
// The callbacks belong to the panel and live as long as its handle and bar.
struct RowResizing {
    ui::ResizeHandle& handle;
    ui::ScrollBar& scrollBar;
    ui::RowResizer& rows;
    // The panel's rows changed callback; read when the drag ends, so it may be set later.
    const std::function<void(int rows)>& onRowsChanged;
    std::function<void(int first)> scrollTo;  // the list shows from row `first`
    std::function<void()> relayout;
    std::function<void()> updateScrollBar;
};

// Dragging the edge changes the rows shown and lays the panel out again; letting go reports a
// changed preference; the scroll bar scrolls the list and shows where it stands.
void wireRowResizing(RowResizing wiring);

}  // namespace talmire::app
