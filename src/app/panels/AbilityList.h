#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::app {

// One known ability as the abilities window lists it.
struct AbilityListEntry {
    std::string abilityId;
    std::string displayName;
    int icon = 0;  // texture, 0 for none
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool onBar = false;
};

// The known abilities in 36-pixel rows, scrolled by whole rows; a click reports the entry.
class AbilityList : public ui::Widget {
public:
    static constexpr float kRowHeight = 36;

    ~AbilityList() override;

    // Replaces the entries and keeps the scroll offset within them.
    void setEntries(std::vector<AbilityListEntry> newEntries);
    // The entry under a point, -1 for none.
    int rowAt(float x, float y) const;
    // Rows the list's height holds, at least 1.
    int visibleRows() const;
    // The offset clamped to 0..entries - visible rows.
    void setScrollOffset(int offset);

    const std::vector<AbilityListEntry>& entries() const { return items; }
    int scrollOffset() const { return offsetRow; }

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    // Called with the entry's index.
    std::function<void(int row)> onSelect;

private:
    std::vector<AbilityListEntry> items;
    int offsetRow = 0;
};

}  // namespace talmire::app
