/*
 * Lays out the party member frames in one column and turns pointer input into either a drag of the
 * whole panel or a click on one member. onPointerDown records the press. onPointerMove starts a
 * drag only after the pointer has gone kDragThreshold from the press. onPointerUp or
 * onPointerCancel ends the gesture and, after a drag, reports the new offset through onMoved.
 * setMembers fits the panel's height to the frames it shows, and keepOnScreen clamps the offset
 * using that size.
 */
#include "app/hud/PartyFrames.h"

#include <algorithm>
#include <cmath>

#include "app/hud/PartyMemberFrame.h"
#include "game/social/PartyFrameMember.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"

namespace talmire::app {

PartyFrames::PartyFrames() {
    anchor = 0;
    offset = {8, 104, 200, 30};
    visible = false;
    ui::place(add<ui::Label>("Party", 0), 0, 6, 6, 188, 22);
    // Frame i sits at y = 28 + 54 * i, that is 28, 82, 136 and 190.
    for (std::size_t i = 0; i < memberFrames.size(); ++i)
        memberFrames[i] = ui::place(add<PartyMemberFrame>(188.0f), 0, 6, 28 + 54 * static_cast<float>(i), 188, 50);
}

PartyFrames::~PartyFrames() = default;

void PartyFrames::setMembers(const std::vector<PartyFrameMember>& members) {
    // With more than four members, only the first four are shown.
    const std::size_t shown = std::min(members.size(), memberFrames.size());
    visible = !members.empty();
    for (std::size_t i = 0; i < memberFrames.size(); ++i) {
        if (i < shown)
            memberFrames[i]->setMember(members[i]);
        else
            memberFrames[i]->visible = false;
    }
    // The height fits the shown frames: two members give 54 * 2 + 30 = 138.
    offset.h = 54 * static_cast<float>(shown) + 30;
}

void PartyFrames::setPosition(float x, float y) {
    offset.x = x;
    offset.y = y;
}

void PartyFrames::keepOnScreen(float screenW, float screenH) {
    // The max with 0 keeps std::clamp's bounds in order when the screen is smaller than the panel,
    // pinning the panel at 0.
    offset.x = std::clamp(offset.x, 0.0f, std::max(0.0f, screenW - offset.w));
    offset.y = std::clamp(offset.y, 0.0f, std::max(0.0f, screenH - offset.h));
}

void PartyFrames::onPointerDown(float x, float y, int) {
    pressX = x;
    pressY = y;
    pressed = true;
    dragging = false;
    // The grab offset keeps the pointer on the same spot of the panel while it moves.
    grabX = x - rect.x;
    grabY = y - rect.y;
}

void PartyFrames::onPointerMove(float x, float y) {
    if (!pressed) return;
    if (!dragging) {
        // Example: a move of (3, 3) is about 4.24 and starts a drag; a move of (2, 3), about 3.6,
        // does not.
        if (std::hypot(x - pressX, y - pressY) < kDragThreshold) return;
        dragging = true;
    }
    offset.x = x - grabX;
    offset.y = y - grabY;
    // Clamped on every move, so the offset onMoved reports is inside the screen.
    if (root != nullptr) keepOnScreen(root->rootWidget.rect.w, root->rootWidget.rect.h);
}

void PartyFrames::endDrag() {
    dragging = false;
    if (onMoved) onMoved(offset.x, offset.y);
}

void PartyFrames::onPointerUp(float x, float y) {
    if (!pressed) return;
    pressed = false;
    if (dragging) {
        endDrag();
        return;
    }
    // The release point, not the press point, picks the member, tested against each shown frame's
    // laid-out rect.
    for (const PartyMemberFrame* frame : memberFrames) {
        if (!frame->visible) continue;
        const ui::Rect& r = frame->rect;
        if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) {
            if (onMemberClicked) onMemberClicked(frame->characterId);
            return;
        }
    }
}

void PartyFrames::onPointerCancel(float, float) {
    if (!pressed) return;
    pressed = false;
    // A cancel never clicks a member, but a drag still reports where it left the frames.
    if (dragging) endDrag();
}

}  // namespace talmire::app
