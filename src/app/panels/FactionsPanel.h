#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::game {
struct FactionStandings;
}

namespace talmire::ui {
class Label;
class ResizeHandle;
class ScrollBar;
}  // namespace talmire::ui

namespace talmire::app {

class FactionRowList;

// The own standing with every faction; resized by whole rows.
class FactionsPanel : public ui::Panel {
public:
    FactionsPanel();
    ~FactionsPanel() override;

    // `standing` is null while none has arrived; `unavailable` once the scene stopped waiting for
    // it. The rows are rebuilt only when the change count or the flag moved.
    void refresh(const game::FactionStandings* standing, std::int32_t changeCount, bool unavailable);
    // Shows no more rows than fit in `available` pixels of height.
    void fitToHeight(float available);
    // The player's preferred row count (the HUD setting), at least 2; the panel's height follows.
    void setRows(int rows);
    void setOnRowsChanged(std::function<void(int rows)> handler);

    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }

    ui::CloseDot* closeDot = nullptr;
    FactionRowList* rowList = nullptr;
    ui::ScrollBar* scrollBar = nullptr;
    ui::ResizeHandle* resizeHandle = nullptr;
    ui::Label* status = nullptr;
    // Called with the preferred row count after the player resized the panel.
    std::function<void(int rows)> onRowsChanged;

private:
    struct RefreshKey {
        std::int32_t changeCount = 0;
        bool unavailable = false;
    };

    void relayout();
    void updateScrollBar();

    ui::RowResizer rows;
    std::optional<RefreshKey> key;
};

}  // namespace talmire::app
