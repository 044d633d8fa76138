/*
 * Builds the player's frame: a fitted name on top and three brass bars for hp, mp and sp over a
 * brass housing. setCharacter hides the frame when there is no character. Otherwise it gives each
 * bar its text and fraction and feeds the hp trail the new hp with the current time. Only the hp
 * bar is given the trail and the clock. draw paints only the housing and dividers; the child
 * widgets paint the name and bars.
 */
#include "app/hud/PlayerFrame.h"

#include "app/hud/BrassArt.h"
#include "app/hud/BrassBar.h"
#include "app/hud/FrameName.h"
#include "app/hud/VitalText.h"
#include "core/Clock.h"
#include "game/world/Character.h"
#include "ui/Painter.h"
#include "ui/TextFit.h"

namespace talmire::app {

PlayerFrame::PlayerFrame(const core::Clock& clock) : clock(clock) {
    anchor = 0;
    offset = {8, 8, 230, 88};
    visible = false;
    nameLabel = add<FrameName>("", 1);
    nameLabel->offset = {0, 0, 230, 22};
    // Each bar spans 220 of the frame's 230 px, inset 5, and shares the frame's art.
    auto bar = [this](int kind, float y, float h) {
        BrassBar* b = add<BrassBar>(kind, &art);
        b->offset = {5, y, 220, h};
        return b;
    };
    // The bars fill y 27 to 47, 49 to 65 and 67 to 83; draw's dividers at 47 and 65 sit in the
    // gaps.
    hpBar = bar(0, 27, 20);
    hpBar->trail = &hpTrail;
    hpBar->clock = &clock;
    mpBar = bar(1, 49, 16);
    spBar = bar(2, 67, 16);
}

PlayerFrame::~PlayerFrame() = default;

void PlayerFrame::setCharacter(const game::Character* character) {
    visible = character != nullptr;
    if (character == nullptr) {
        // Resetting the trail clears its state, so a later character starts without the old one's
        // trail.
        hpTrail.reset();
        return;
    }
    // The label draws at most a line's bytes, and keeps no more of a long name.
    const std::string_view name = ui::boundedPrefix(character->name, ui::kMaxLineBytes);
    if (nameLabel->text != name) nameLabel->setText(std::string(name));
    const game::VitalMaxima max = character->vitalMaxima();
    hpBar->setValue(vitalText(character->vital_hp, max.hp), vitalFraction(character->vital_hp, max.hp));
    mpBar->setValue(vitalText(character->vital_mp, max.mp), vitalFraction(character->vital_mp, max.mp));
    spBar->setValue(vitalText(character->vital_sp, max.sp), vitalFraction(character->vital_sp, max.sp));
    hpTrail.update(*character, character->vital_hp, max.hp, clock.now());
}

void PlayerFrame::draw(ui::Painter& painter, const ui::Theme&) const {
    // The housing starts below the 22 px name row and covers the 66 px of bars.
    drawArtFrame(painter, art.housing, {rect.x, rect.y + 22, rect.w, 66}, 5, 0xffffffffu);
    // Dividers are drawn only with their texture and a positive width; there is no plain fallback
    // for them.
    if (art.divider.texture != 0 && rect.w - 10 > 0) {
        for (float y : {47.0f, 65.0f})
            painter.drawImage(art.divider.texture, {rect.x + 5, rect.y + y, rect.w - 10, 2}, 0, 0, 1, 1, 0xffffffffu);
    }
}

}  // namespace talmire::app
