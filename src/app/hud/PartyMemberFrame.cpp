/*
 * Builds a member frame's labels and bars and sets them from one member's data. In the zone, the
 * three bars show the member's vitals and the status label is hidden. Outside it, the status text
 * replaces the bars. setMember always shows the frame; hiding unused frames is left to the caller.
 */
#include "app/hud/PartyMemberFrame.h"

#include "app/hud/VitalBar.h"
#include "app/hud/VitalText.h"
#include "game/social/PartyFrameMember.h"
#include "ui/Label.h"

namespace talmire::app {

PartyMemberFrame::PartyMemberFrame(float width) {
    visible = false;
    leaderMark = ui::place(add<ui::Label>("*", 0), 0, 0, 0, 14, 20);
    leaderMark->setColor(0xff4ac8e6u);
    // The name and status start 14 px in, past the leader mark; the status takes the hp bar's
    // place at y 22.
    nameLabel = ui::place(add<ui::Label>("", 0), 0, 14, 0, width - 14, 20);
    statusLabel = ui::place(add<ui::Label>("", 0), 0, 14, 22, width - 14, 20);
    statusLabel->setColor(0xff888888u);
    hpBar = ui::place(add<VitalBar>(0xff2020b0u), 0, 0, 22, width, 8);
    mpBar = ui::place(add<VitalBar>(0xffb02020u), 0, 0, 32, width, 8);
    spBar = ui::place(add<VitalBar>(0xff20a0a0u), 0, 0, 42, width, 8);
}

PartyMemberFrame::~PartyMemberFrame() = default;

void PartyMemberFrame::setMember(const PartyFrameMember& member) {
    visible = true;
    characterId = member.characterId;
    // Texts are replaced only when they differ, since setMember runs on every update.
    if (nameLabel->text != member.name) nameLabel->setText(member.name);
    leaderMark->visible = member.isLeader;
    hpBar->visible = mpBar->visible = spBar->visible = member.inZone;
    statusLabel->visible = !member.inZone;
    if (member.inZone) {
        // The bars get only a fraction, no text.
        hpBar->setValue("", vitalFraction(member.hp, member.hpMax));
        mpBar->setValue("", vitalFraction(member.mp, member.mpMax));
        spBar->setValue("", vitalFraction(member.sp, member.spMax));
    } else if (statusLabel->text != member.statusText) {
        statusLabel->setText(member.statusText);
    }
    dead = member.dead;
    // A dead member is made faint through the widget's opacity, with no separate drawing.
    opacity = dead ? 0.45f : 1.0f;
}

}  // namespace talmire::app
