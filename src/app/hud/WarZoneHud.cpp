/*
 * Shows the war zone's owner, a contested tag, and either the capture meter or a lock countdown.
 * refresh takes the current state and time, and hides the panel while there is no state. The title
 * colour is also kept in titleColour.
 */
#include "app/hud/WarZoneHud.h"

#include "app/hud/VitalBar.h"
#include "game/social/WarZoneText.h"
#include "ui/Label.h"

namespace talmire::app {
namespace {

// Each side's colours: the owner's title and the meter while that side fills it.
constexpr std::uint32_t kPlayersTitleColour = 0xffffb87fu;
constexpr std::uint32_t kMonstersTitleColour = 0xff6e7fffu;
constexpr std::uint32_t kPlayersMeterColour = 0xffc8783au;
constexpr std::uint32_t kMonstersMeterColour = 0xff2020b0u;
constexpr std::uint32_t kContestedColour = 0xff5abee6u;

}  // namespace

WarZoneHud::WarZoneHud() {
    anchor = 2;
    offset = {-8, 8, 200, 56};
    visible = false;
    titleLabel = add<ui::Label>("", 0);
    titleLabel->offset = {10, 6, 108, 20};
    titleColour = kPlayersTitleColour;
    titleLabel->setColor(titleColour);
    contestedLabel = add<ui::Label>("Contested", 0);
    contestedLabel->anchor = 2;
    contestedLabel->offset = {-10, 6, 72, 20};
    contestedLabel->setColor(kContestedColour);
    meterBar = add<VitalBar>(kPlayersMeterColour);
    meterBar->offset = {10, 30, 180, 18};
}

WarZoneHud::~WarZoneHud() = default;

void WarZoneHud::refresh(const std::optional<game::WarZoneState>& state, std::int64_t nowMs) {
    visible = state.has_value();
    if (!state) return;
    const std::string title = game::warZoneOwnerText(state->owner);
    if (titleLabel->text != title) titleLabel->setText(title);
    // Any owner other than "monsters" gets the players' colour.
    titleColour = state->owner == "monsters" ? kMonstersTitleColour : kPlayersTitleColour;
    titleLabel->setColor(titleColour);
    contestedLabel->visible = state->contested;
    const std::int64_t left = state->lockRemainingMs(nowMs);
    // Less than one millisecond left counts as unlocked, so the meter is shown.
    if (left < 1) {
        const std::string& side = state->filling_side;
        meterBar->colour = side == "monsters" ? kMonstersMeterColour : kPlayersMeterColour;
        // A filling side other than "players" or "monsters" shows an empty meter in the players'
        // colour. meterPercent is divided by 100, so 40 gives 0.4, which setValue clamps to 0..1.
        const double fraction = side == "players" || side == "monsters" ? state->meterPercent() / 100 : 0;
        meterBar->setValue(game::warZoneMeterText(*state), fraction);
    } else {
        // While locked, the bar shows only the countdown with an empty fill and keeps its last
        // colour.
        meterBar->setValue("Locked " + game::formatCountdown(left), 0);
    }
}

}  // namespace talmire::app
