#pragma once

#include <array>
#include <functional>
#include <string>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::app {

// The known abilities and the five bar slots they are placed in; resized by whole rows.
class AbilitiesPanel : public ui::Panel {
public:
    AbilitiesPanel();
    ~AbilitiesPanel() override;

    // The player's preferred row count (the HUD setting), at least 3; the panel's height follows.
    void setRows(int rows);
    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }
    void setOnRowsChanged(std::function<void(int rows)> handler);
    // Sends the bar; true when the request went out.
    void setOnSaveBar(std::function<bool(const std::array<std::string, 5>& abilityIds)> handler);

    ui::CloseDot* closeDot = nullptr;
    std::function<void(int rows)> onRowsChanged;
    std::function<bool(const std::array<std::string, 5>& abilityIds)> onSaveBar;

private:
    void relayout();

    ui::RowResizer rows;
};

}  // namespace talmire::app
