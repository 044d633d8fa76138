#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/DragDrop.h"
#include "ui/Widget.h"

namespace talmire::ui {

// Square item slots with icon, count and label. In grid mode the slots run in rows of
// `columns` and scroll by whole rows; with `positions` set each slot sits at its own rect
// (the equipment) and nothing scrolls. A press selects a slot, a double click activates it,
// and a single press on a draggable slot hands its payload to the drag-and-drop controller.
class SlotGrid : public Widget {
public:
    struct Slot {
        std::string id;  // empty: an empty slot
        int texture = 0;  // 0: no icon
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        std::string countText;  // bottom right, e.g. a stack size
        bool dimmed = false;
        std::string label;  // centred over the slot
    };

    int columns;
    float slotSize;
    float gap;
    std::vector<Slot> slots;
    // Slot rects relative to the widget's top-left; not empty puts the grid in positions mode.
    std::vector<Rect> positions;
    std::string selectedId;
    int scrollRow = 0;
    std::function<void(const std::string& id)> onSelect;
    std::function<void(const std::string& id)> onActivate;
    // Null disables dragging.
    DragDrop* dragDrop = nullptr;
    // The payload of a slot, or nothing when it cannot be dragged.
    std::function<std::optional<DragDrop::Payload>(const std::string& id)> payloadFor;

    // A columns value below 1 counts as 1.
    SlotGrid(int columns, float slotSize, float gap);

    // Clears the selection when no slot carries it any more.
    void setSlots(std::vector<Slot> newSlots);
    void setPositions(std::vector<Rect> newPositions);
    void setSelectedId(std::string id);
    // Both clamp to the rows that can scroll and return the row now first.
    int setScrollRow(int row);
    int scrollBy(int rows);

    Rect slotRect(int index) const;
    // The slot index under (x, y), or -1 (outside, in a gap, or past the last slot).
    int slotAt(float x, float y) const;
    int rowCount() const;
    int visibleRows() const;
    int maxScrollRow() const;

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    void onPointerMove(float x, float y) override;
    void onPointerUp(float x, float y) override;
    void onPointerCancel(float x, float y) override;
    bool onWheel(float dy) override;
    void draw(Painter& painter, const Theme& theme) const override;

private:
    float pitch() const { return slotSize + gap; }
    bool positionsMode() const { return !positions.empty(); }
    int slotCount() const { return static_cast<int>(slots.size()); }
};

}  // namespace talmire::ui
