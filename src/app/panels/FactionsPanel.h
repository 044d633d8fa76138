#pragma once

#include <functional>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::app {

// The own standing with every faction; resized by whole rows.
class FactionsPanel : public ui::Panel {
public:
    FactionsPanel();
    ~FactionsPanel() override;

    // The player's preferred row count (the HUD setting), at least 2; the panel's height follows.
    void setRows(int rows);
    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }
    void setOnRowsChanged(std::function<void(int rows)> handler);

    ui::CloseDot* closeDot = nullptr;
    std::function<void(int rows)> onRowsChanged;

private:
    void relayout();

    ui::RowResizer rows;
};

}  // namespace talmire::app
