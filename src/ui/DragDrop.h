#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

// Carries one dragged thing from a press to a release over a drop target. The grids that
// start drags forward their pointer events here while they hold the pointer capture.
// It draws the zone under the pointer and the dragged icon, but takes no input itself;
// add it after the panels so that it draws on top of them.
class DragDrop : public Widget {
public:
    struct Payload {
        std::string kind;  // what is dragged, e.g. "inventory_item"
        std::string id;    // which one
        // Draws the dragged icon into the box under the pointer; may be empty.
        std::function<void(Painter&, const Theme&, const Rect&)> drawIcon;
    };

    struct Zone {
        Rect rect;             // the area to outline
        bool accepts = false;  // a drop here would be taken
    };

    struct Target {
        Widget* owner = nullptr;  // a target whose owner is not shown is skipped; may be null
        std::function<std::optional<Zone>(float x, float y, const Payload&)> zoneAt;
        std::function<void(const Payload&, float x, float y)> onDrop;
    };

    // Asked in this order; the first that answers wins.
    std::vector<Target> targets;

    // Holds the payload under a press, replacing any held one; dragging waits for motion.
    void begin(float x, float y, Payload payload);
    // Dragging starts once the pointer is 4 pixels from the press.
    void move(float x, float y);
    // Hands the payload to the accepting target under (x, y) and releases it. True when a
    // drag was in progress, so a click without motion drops nothing.
    bool drop(float x, float y);
    void cancel();
    // The zone of the first target that answers for the held payload at (x, y).
    std::optional<Zone> targetAt(float x, float y, Target** which = nullptr);

    bool holding() const { return payload.has_value(); }
    bool isDragging() const { return dragging; }
    const std::optional<Payload>& heldPayload() const { return payload; }
    const std::optional<Zone>& currentZone() const { return zone; }

    void draw(Painter& painter, const Theme& theme) const override;

private:
    void release();

    std::optional<Payload> payload;
    float startX = 0, startY = 0;
    float pointerX = 0, pointerY = 0;
    bool dragging = false;
    std::optional<Zone> zone;
};

}  // namespace talmire::ui
