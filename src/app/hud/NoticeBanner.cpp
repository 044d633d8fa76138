/*
 * Shows one notice at a time, stamped with the clock's time when shown. tick hides it once it is
 * too old, and show refuses the same text repeated too soon.
 */
#include "app/hud/NoticeBanner.h"

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {
namespace {

constexpr std::int64_t kRepeatIgnoredMs = 2000;
constexpr std::int64_t kShownMs = 2999;  // hidden once the notice is older than this

}  // namespace

NoticeBanner::NoticeBanner(const core::Clock& c) : clock(&c) {
    anchor = 1;
    offset = ui::Rect{0, 16, 520, 40};
    visible = false;
}

bool NoticeBanner::show(const std::string& newText) {
    const std::int64_t now = clock->now();
    // showCount > 0 keeps the first notice from being compared with the starting text. Example:
    // the same text shown at 1000 and 2500 ms is refused; at 3000 it is shown again and restarts
    // the timer.
    if (showCount > 0 && newText == text && now - shownAt < kRepeatIgnoredMs) return false;
    text = newText;
    ++showCount;
    shownAt = now;
    visible = true;
    return true;
}

void NoticeBanner::tick() {
    // The comparison is strictly greater: a notice shown at 0 is still visible at 2999 and hidden
    // from 3000.
    if (visible && clock->now() - shownAt > kShownMs) visible = false;
}

void NoticeBanner::draw(ui::Painter& painter, const ui::Theme& theme) const {
    painter.fillRect(rect, theme.panelColor);
    painter.strokeRect(rect, theme.panelBorderColor, 1);
    painter.drawTextInRect(theme, rect, text, theme.textColor, 1);
}

}  // namespace talmire::app
