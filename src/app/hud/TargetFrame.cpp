/*
 * Builds and updates the target frame. The constructor lays out the name label, the close and
 * invite buttons and a framed health bar that reads this frame's trail and clock. setCharacter
 * feeds the name and health each update. setInviteState shows, labels and enables the invite
 * button and moves the name label to make room for it.
 */
#include "app/hud/TargetFrame.h"

#include <utility>

#include "app/hud/BrassActionButton.h"
#include "app/hud/BrassBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/FrameName.h"
#include "app/hud/VitalText.h"
#include "core/Clock.h"
#include "game/world/Character.h"
#include "ui/TextFit.h"

namespace talmire::app {

TargetFrame::TargetFrame(const core::Clock& clock) : clock(clock) {
    anchor = 1;
    offset = {0, 62, 260, 54};
    visible = false;
    nameLabel = add<FrameName>("", 1);
    nameLabel->anchor = 1;
    nameLabel->offset = {-12, 0, 196, 22};
    // The buttons and the bar keep a pointer to this frame's art member, so art copied in later
    // reaches them.
    closeButton = add<BrassButton>("x", &art);
    closeButton->anchor = 2;
    closeButton->offset = {-6, 0, 24, 22};
    closeButton->setOnClick([this] {
        if (onClearTarget) onClearTarget();
    });
    // The invite button starts hidden until setInviteState gets a nonzero state.
    inviteButton = add<NoRepeat<BrassActionButton>>("Invite", &art);
    inviteButton->offset = {6, 0, 64, 22};
    inviteButton->visible = false;
    inviteButton->setOnClick([this] {
        if (onInvite) onInvite();
    });
    hpBar = add<BrassBar>(0, &art);
    hpBar->anchor = 1;
    hpBar->offset = {0, 26, 260, 28};
    hpBar->framed = true;
    hpBar->insetX = 10;
    hpBar->insetY = 4;
    hpBar->trail = &hpTrail;
    hpBar->clock = &clock;
}

TargetFrame::~TargetFrame() = default;

void TargetFrame::setCharacter(const game::Character* character) {
    visible = character != nullptr;
    if (character == nullptr) {
        hpTrail.reset();
        return;
    }
    // The label draws at most a line's bytes, and keeps no more of a long name.
    const std::string_view name = ui::boundedPrefix(character->name, ui::kMaxLineBytes);
    // The label is only set again when the name changed.
    if (nameLabel->text != name) nameLabel->setText(std::string(name));
    const double max = character->vitalMaxima().hp;
    hpBar->setValue(vitalText(character->vital_hp, max), vitalFraction(character->vital_hp, max));
    // The trail is given the clock's time so the bar can show the drop in health over time.
    hpTrail.update(*character, character->vital_hp, max, clock.now());
}

void TargetFrame::setInviteState(int state) {
    // inviteState starts empty, so the first call always applies, even with state 0.
    if (inviteState == state) return;
    inviteState = state;
    inviteButton->visible = state != 0;
    inviteButton->setLabel(state == 2 ? "Invited" : "Invite");
    inviteButton->enabled = state == 1;
    // With the button shown, the name is left-anchored at x 74, just right of the 64-wide button
    // at x 6; state 0 restores the constructor's centred place.
    if (state != 0) {
        nameLabel->anchor = 0;
        nameLabel->offset = {74, 0, 150, 22};
    } else {
        nameLabel->anchor = 1;
        nameLabel->offset = {-12, 0, 196, 22};
    }
}

void TargetFrame::setOnClearTarget(std::function<void()> handler) { onClearTarget = std::move(handler); }

void TargetFrame::setOnInvite(std::function<void()> handler) { onInvite = std::move(handler); }

}  // namespace talmire::app
