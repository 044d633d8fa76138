#include "ui/DragDrop.h"

#include <cmath>
#include <utility>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

// The distance in pixels the pointer must travel from the press before a hold becomes a drag.
constexpr float kDragThreshold = 4;
constexpr float kIconBox = 40;
constexpr float kZoneOutline = 3;

}  // namespace

void DragDrop::begin(float x, float y, Payload p) {
    payload = std::move(p);
    startX = pointerX = x;
    startY = pointerY = y;
    dragging = false;
    // A new hold starts with no zone, so nothing from an earlier drag is outlined.
    zone.reset();
}

// Tracks a single payload from begin through move to drop or cancel: begin stores it and the press
// point, move turns it into a drag once the pointer has travelled far enough and then asks the
// targets for the zone under it, and drop or cancel release it. While dragging, draw outlines that
// zone and the icon at the pointer.
void DragDrop::move(float x, float y) {
    if (!payload) return;
    pointerX = x;
    pointerY = y;
    if (!dragging) {
        // For a press at (10, 10), a move to (12, 13) is about 3.6 pixels away and keeps waiting,
        // while a move to (13, 14) is 5 pixels away and starts the drag.
        if (std::hypot(x - startX, y - startY) < kDragThreshold) return;
        dragging = true;
    }
    zone = targetAt(x, y);
}

std::optional<DragDrop::Zone> DragDrop::targetAt(float x, float y, Target** which) {
    if (!payload) return std::nullopt;
    for (Target& target : targets) {
        if (!target.zoneAt) continue;
        if (target.owner != nullptr && !target.owner->isShown()) continue;
        if (auto found = target.zoneAt(x, y, *payload)) {
            if (which != nullptr) *which = &target;
            return found;
        }
    }
    return std::nullopt;
}

bool DragDrop::drop(float x, float y) {
    if (!payload) return false;
    // Kept before release clears the flag, because it is the return value.
    const bool wasDragging = dragging;
    std::function<void(const Payload&, float, float)> onDrop;
    if (wasDragging) {
        Target* target = nullptr;
        const auto found = targetAt(x, y, &target);
        // Only a zone that accepts, on a target with a drop handler, gets the payload; the handler
        // is copied so that a target that changes the list does not pull it away while it runs.
        if (found && found->accepts && target->onDrop) onDrop = target->onDrop;
    }
    // Idle before the target runs, so that it may start another drag or change the targets.
    Payload dropped = std::move(*payload);
    release();
    if (onDrop) onDrop(dropped, x, y);
    return wasDragging;
}

void DragDrop::cancel() { release(); }

void DragDrop::release() {
    payload.reset();
    dragging = false;
    zone.reset();
}

void DragDrop::draw(Painter& painter, const Theme& theme) const {
    // A hold that has not passed the threshold draws nothing, so a plain click shows no icon.
    if (!dragging) return;
    if (zone) painter.strokeRect(zone->rect, zone->accepts ? theme.acceptColor : theme.rejectColor, kZoneOutline);
    const Rect box{pointerX - kIconBox / 2, pointerY - kIconBox / 2, kIconBox, kIconBox};
    if (payload && payload->drawIcon)
        payload->drawIcon(painter, theme, box);
    else
        painter.fillRect(box, theme.buttonHoverColor);
}

}  // namespace talmire::ui
