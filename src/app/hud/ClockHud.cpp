/*
 * Places two ClockIcon children in a wide or a compact layout, gives them icons and tooltips from
 * the world time on every update, and draws a knob picture behind each. layout runs at
 * construction and on every change of `compact`.
 */
#include "app/hud/ClockHud.h"

#include <string>
#include <utility>

#include "app/hud/ClockIcon.h"
#include "app/session/ZoneArt.h"
#include "game/world/TimeOfDay.h"
#include "ui/Painter.h"

namespace talmire::app {

ClockHud::ClockHud() {
    seasonIconWidget = add<ClockIcon>();
    timeIconWidget = add<ClockIcon>();
    layout();
}

ClockHud::~ClockHud() = default;

void ClockHud::layout() {
    anchor = 2;
    // Compact is a 72x32 box, wide is 176x40.
    offset = compact ? ui::Rect{-8, 8, 72, 32} : ui::Rect{-8, 8, 176, 40};
    seasonIconWidget->offset = compact ? ui::Rect{4, 4, 24, 24} : ui::Rect{10, 10, 24, 24};
    timeIconWidget->offset = compact ? ui::Rect{44, 4, 24, 24} : ui::Rect{142, 10, 24, 24};
}

void ClockHud::setOnZoom(std::function<void(int delta)> handler) { onZoom = std::move(handler); }

void ClockHud::setCompact(bool value) {
    if (value == compact) return;
    compact = value;
    layout();
}

void ClockHud::refresh(const std::optional<game::WorldTime>& time, ZoneArt& art) {
    // Without a time, a compact clock hides whole, while a wide one stays and still draws its
    // knobs.
    visible = !compact || time.has_value();
    timeIconWidget->visible = time.has_value();
    if (!time) {
        seasonIconWidget->visible = false;
        return;
    }
    timeIconWidget->set(art.imageRegion(game::timeOfDayIcon(time->hour)), game::timeOfDayText(*time));
    const std::string season = game::seasonIcon(time->month);
    // An empty season name hides the season icon, though its tooltip is still replaced.
    seasonIconWidget->visible = !season.empty();
    seasonIconWidget->set(art.imageRegion(season), game::seasonText(*time));
}

bool ClockHud::onWheel(float dy) {
    // The compact clock leaves the wheel unhandled; the wide one uses it up even when dy is 0 or
    // no handler is set.
    if (compact) return false;
    if (dy != 0 && onZoom) onZoom(dy > 0 ? +1 : -1);
    return true;
}

void ClockHud::draw(ui::Painter& painter, const ui::Theme&) const {
    if (knob.texture == 0) return;
    // Each 32-pixel knob starts 4 pixels left of and above its 24-pixel icon: the wide icons at 10
    // and 142 get knobs at 6 and 138, the compact ones at 4 and 44 get knobs at 0 and 40.
    const float x0 = compact ? 0.0f : 6.0f, x1 = compact ? 40.0f : 138.0f, y = compact ? 0.0f : 6.0f;
    for (float x : {x0, x1}) painter.drawImage(knob.texture, {rect.x + x, rect.y + y, 32, 32}, 0, 0, 1, 1, 0xffffffffu);
}

}  // namespace talmire::app
