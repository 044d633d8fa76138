#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::game {
class World;
}
namespace talmire::ui {
class Label;
class ResizeHandle;
class ScrollBar;
}  // namespace talmire::ui

namespace talmire::app {

class AbilityList;
class AbilitySlotRow;
class ZoneArt;

// The known abilities and the five bar slots the player builds from them: a click on a listed
// ability puts it into the first empty slot, a click on a slot empties it, and every change is
// saved at once. The panel edits a working copy of the bar, which the server's bar replaces when
// the last pending save is answered, a save fails or the bar is reset. Resized by whole rows.
class AbilitiesPanel : public ui::Panel {
public:
    AbilitiesPanel();
    ~AbilitiesPanel() override;

    // Every update: takes the World's bar when the save rules allow, and rebuilds while visible.
    // The World and the art are kept until the next call.
    void refresh(const game::World& world, ZoneArt* art);
    // The player's preferred row count (the HUD setting), at least 3; the panel's height follows.
    void setRows(int rows);
    // Shows no more rows than fit in `available` pixels of height (never fewer than 3).
    void fitToHeight(float available);
    int preferredRows() const { return rows.preferredRows; }
    int shownRows() const { return rows.shownRows; }
    void setOnRowsChanged(std::function<void(int rows)> handler);
    // Sends the bar; true when the request went out.
    void setOnSaveBar(std::function<bool(const std::array<std::string, 5>& abilityIds)> handler);

    const std::array<std::string, 5>& workingBar() const { return bar; }
    int pendingSaves() const { return pending; }

    ui::CloseDot* closeDot = nullptr;
    AbilitySlotRow* slotRow = nullptr;
    AbilityList* list = nullptr;
    ui::ScrollBar* scrollBar = nullptr;
    ui::ResizeHandle* resizeHandle = nullptr;
    ui::Label* emptyLabel = nullptr;
    std::function<void(int rows)> onRowsChanged;
    std::function<bool(const std::array<std::string, 5>& abilityIds)> onSaveBar;

private:
    void rebuild();
    void relayout();
    void updateScrollBar();
    void saveBar();
    void clearSlot(int slot);
    void placeAbility(int row);

    ui::RowResizer rows;
    const game::World* world = nullptr;
    ZoneArt* zoneArt = nullptr;
    std::array<std::string, 5> bar;
    bool synced = false;
    int pending = 0;
    std::int32_t seenSaveResults = 0;
    std::int32_t seenSaveFailures = 0;
    std::int32_t seenBarResets = 0;
};

}  // namespace talmire::app
