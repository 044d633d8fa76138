/*
 * Lays out and fills a stat cell's caption, value and bonus labels on a parent widget.
 */
#include "app/panels/StatCell.h"

#include <utility>

#include "game/records/NumberFormat.h"
#include "ui/Label.h"

namespace talmire::app {
namespace {

constexpr float kValueShare = 0.55f;
constexpr std::uint32_t kLossColour = 0xff3030b0;  // (176, 48, 48)
constexpr std::uint32_t kGainColour = 0xff5a9e4a;  // (74, 158, 90)

}  // namespace

void StatCell::set(std::string valueText, double bonusValue) {
    value->setText(std::move(valueText));
    std::string bonusText = game::formatSignedNumber(bonusValue);
    bonus->setColor(bonusValue < 0 ? kLossColour : kGainColour);
    // With a bonus the value keeps 55% of the width and the bonus the rest: for w = 100 the value
    // is 55 wide and the bonus starts at x + 55, 45 wide. A zero or positive bonus gets the gain
    // colour.
    value->offset.w = bonusText.empty() ? width : kValueShare * width;
    bonus->setText(std::move(bonusText));
}

StatCell makeStatCell(ui::Widget& parent, const std::string& caption, float x, float y, float w) {
    StatCell cell;
    cell.caption = ui::place(parent.add<ui::Label>(caption, 1), 0, x, y, w, 18);
    cell.value = ui::place(parent.add<ui::Label>("", 1), 0, x, y + 18, kValueShare * w, 20);
    cell.bonus = ui::place(parent.add<ui::Label>("", 0), 0, x + kValueShare * w, y + 18, (1 - kValueShare) * w, 20);
    cell.width = w;
    return cell;
}

}  // namespace talmire::app
