#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

// Rows of text scrolled by whole rows. A click reports the row's index; the list
// keeps no selection.
class ScrollList : public Widget {
public:
    float rowHeight;
    std::vector<std::string> items;
    // First row shown.
    int scroll = 0;
    std::function<void(int index)> onSelect;

    explicit ScrollList(float rowHeight);
    // Replaces the rows and clamps the scroll to them.
    void setItems(std::vector<std::string> newItems);
    // The item index under (x, y), or -1.
    int rowAt(float x, float y) const;

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    bool onWheel(float dy) override;
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
