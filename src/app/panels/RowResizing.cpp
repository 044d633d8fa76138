/*
 * Connects a row-resizable panel's edge handle and scroll bar to its callbacks. The lambdas keep
 * pointers to the row resizer and the rows changed callback, not copies, so both must outlive the
 * handle.
 */
#include "app/panels/RowResizing.h"

#include <utility>

#include "ui/ResizeHandle.h"
#include "ui/RowResizer.h"
#include "ui/ScrollBar.h"

namespace talmire::app {

void wireRowResizing(RowResizing wiring) {
    ui::RowResizer* rows = &wiring.rows;
    const std::function<void(int)>* changed = &wiring.onRowsChanged;
    wiring.scrollBar.onScroll = [scrollTo = std::move(wiring.scrollTo), update = wiring.updateScrollBar](int first) {
        scrollTo(first);
        update();
    };
    wiring.handle.onDrag = [rows, relayout = std::move(wiring.relayout)](float dy) {
        if (rows->dragBy(dy)) relayout();
    };
    wiring.handle.onRelease = [rows, changed] {
        if (rows->endDrag() && *changed) (*changed)(rows->preferredRows);
    };
}

}  // namespace talmire::app
