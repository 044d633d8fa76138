#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/panels/FactionRow.h"
#include "ui/Widget.h"

namespace talmire::app {

// The factions as rows of 44 px: name, attitude, a standing bar with a tick at each attitude
// boundary, and the standing. Scrolled by whole rows with the wheel.
class FactionRowList : public ui::Widget {
public:
    static constexpr float kRowHeight = 44;
    static constexpr float kNameWidth = 276;

    std::vector<FactionRow> rows;
    // The attitude boundaries as fractions (0..1) of the standing scale.
    std::array<double, 4> bounds{};
    // The first row shown.
    int scroll = 0;

    FactionRowList() = default;
    ~FactionRowList() override;

    // Replaces the rows and bounds and keeps the scroll within the last full page.
    void setRows(std::vector<FactionRow> newRows, const std::array<double, 4>& newBounds);
    // Clamps and stores the first row shown; returns it.
    int setScroll(int first);
    // The faction's name cut to the name column with "...", or unchanged without a font.
    std::string shownName(std::size_t row, const ui::Theme& theme) const;
    // Whole rows that fit, at least 1.
    int visibleRows() const;

    bool hitTestable() const override { return true; }
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
