/*
 * Keeps a 0..1 value and maps the pointer's x along a track that leaves room for a percentage on
 * the right. A press starts a drag whose changes are reported as uncommitted, and the release
 * sends one committed report of the final value even when it did not change; arrow keys commit
 * each step at once.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::ui {
namespace {

constexpr float kPercentWidth = 48;
constexpr float kKeyStep = 0.05f;

// NaN counts as 0.
float clampUnit(float v) {
    // !(v > 0) catches both non-positive values and NaN, so NaN never reaches value.
    if (!(v > 0)) return 0;
    return std::min(v, 1.0f);
}

}  // namespace

void Slider::setValue(float v) { value = clampUnit(v); }

void Slider::applyValue(float v, bool committed) {
    v = clampUnit(v);
    if (v == value) return;
    value = v;
    if (onChange) onChange(value, committed);
}

Rect Slider::track() const { return Rect{rect.x, rect.y, std::max(0.0f, rect.w - kPercentWidth), rect.h}; }

bool Slider::onKeyDown(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_LEFT) {
        applyValue(value - kKeyStep, true);
        return true;
    }
    if (key.keysym.sym == SDLK_RIGHT) {
        applyValue(value + kKeyStep, true);
        return true;
    }
    return false;
}

void Slider::applyPointer(float x) {
    const float width = track().w;
    // x is taken from rect.x over the track width; e.g. a 248-wide rect gives a 200-wide track,
    // and x 150 past the left edge gives 0.75. Points beyond either end clamp to 0 or 1.
    applyValue(width > 0 ? (x - rect.x) / width : 0.0f, false);
}

void Slider::onPointerDown(float x, float, int) {
    dragging = true;
    applyPointer(x);
}

void Slider::onPointerMove(float x, float) {
    if (dragging) applyPointer(x);
}

void Slider::onPointerUp(float, float) {
    if (!dragging) return;
    dragging = false;
    if (onChange) onChange(value, true);
}

void Slider::draw(Painter& painter, const Theme& theme) const {
    const Rect t = track();
    painter.fillRect(t, theme.fieldColor);
    if (value > 0) painter.fillRect(Rect{t.x, t.y, value * t.w, t.h}, theme.buttonColor);
    if (hasFocus())
        painter.strokeRect(t, theme.accentColor, 2);
    else
        painter.strokeRect(t, theme.panelBorderColor, 1);
    const std::string percent = std::to_string(std::lround(value * 100.0)) + "%";
    painter.drawTextInRect(theme, Rect{t.x + t.w, rect.y, kPercentWidth, rect.h}, percent, theme.textColor, 1);
}

}  // namespace talmire::ui
