#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

// Rows of an optional icon and a text, with a selection kept by id: a clicked row
// stays highlighted until new rows no longer hold its id.
class IconRowList : public Widget {
public:
    struct Row {
        std::string id;
        int texture = 0;  // 0 = no icon
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        std::string text;
        bool dimmed = false;  // drawn at half the text alpha
    };

    float rowHeight;
    std::vector<Row> rows;
    std::string selectedId;
    // First row shown.
    int scroll = 0;
    std::function<void(const std::string& id)> onSelect;

    explicit IconRowList(float rowHeight);
    // Replaces the rows, clears the selection when no row has its id and clamps the scroll.
    void setRows(std::vector<Row> newRows);
    void setSelectedId(std::string id);
    int setScroll(int n);
    // The row index under (x, y), or -1.
    int rowAt(float x, float y) const;

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    bool onWheel(float dy) override;
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
