/*
 * Keeps five slot snapshots for the HUD ability bar. refresh copies ability ids, cooldowns and
 * icon regions from the world. draw paints those snapshots and reads the clock for the press
 * flash. Pointer clicks become slot numbers through slotRect. Slot numbers are 1..5 outside the
 * class and index the array from 0 inside it.
 */
#include "app/hud/AbilityBar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/WholeImageIcon.h"
#include "app/session/ZoneArt.h"
#include "core/Clock.h"
#include "game/world/World.h"
#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {

namespace {

constexpr float kSlotSize = 52;
constexpr float kSlotMargin = 6;                   // around the slots and between them
// The pitch is 58, so five slots need 6 + 5 × 58 = 296 px across and 6 + 52 + 6 = 64 px down, the
// bar's own size.
constexpr float kSlotPitch = kSlotSize + kSlotMargin;  // from one slot's left edge to the next
constexpr std::int64_t kFlashMs = 150;

}  // namespace

AbilityBar::AbilityBar(const core::Clock& clock) : clock(clock) {
    // Anchor 7 is kBottomCentre; the bar sits 8 px above the bottom edge.
    anchor = 7;
    offset = {0, -8, 296, 64};
}

AbilityBar::~AbilityBar() = default;

void AbilityBar::setOnSlotClicked(std::function<void(int slot)> handler) { onSlotClicked = std::move(handler); }

void AbilityBar::refresh(const game::World& world, ZoneArt& art) {
    const game::Character* me = world.myCharacter();
    // The bar is dimmed only when the own character exists and is mounted.
    dimmed = me != nullptr && me->mounted;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        AbilityBarSlot& s = slots[i];
        s.abilityId = world.abilityBar[i];
        // An id the world does not know keeps the slot drawn as occupied, but with no cooldown and
        // no icon.
        const game::AbilityDef* ability = s.abilityId.empty() ? nullptr : world.findAbility(s.abilityId);
        if (ability != nullptr) {
            s.cooldownLeftMs = world.abilityCooldownLeft(ability->id);
            // The total is set only while the cooldown still runs and the ability defines one, so
            // the sweep in draw shows only then.
            s.cooldownTotalMs = s.cooldownLeftMs > 0 && ability->hasCooldown() ? *ability->cooldown_ms : 0;
        } else {
            s.cooldownLeftMs = 0;
            s.cooldownTotalMs = 0;
        }
        s.iconPath = ability != nullptr ? world.effectiveAbility(*ability).image_icon : std::string();
        const WholeImageIcon icon = s.iconPath.empty() ? WholeImageIcon{} : wholeImageIcon(art.imageRegion(s.iconPath));
        s.icon = icon.texture;
        s.u0 = icon.u0;
        s.v0 = icon.v0;
        s.u1 = icon.u1;
        s.v1 = icon.v1;
    }
}

const AbilityBarSlot& AbilityBar::slot(int n) const {
    static const AbilityBarSlot kEmpty;
    // Out-of-range numbers get a shared, default-built empty slot instead of an index outside the
    // array.
    return n >= 1 && n <= 5 ? slots[static_cast<std::size_t>(n - 1)] : kEmpty;
}

ui::Rect AbilityBar::slotRect(int n) const {
    // For example, slot 3 starts at rect.x + 6 + 2 × 58 = rect.x + 122.
    return {rect.x + kSlotMargin + static_cast<float>(n - 1) * kSlotPitch, rect.y + kSlotMargin, kSlotSize, kSlotSize};
}

int AbilityBar::slotAt(float x, float y) const {
    for (int n = 1; n <= 5; ++n) {
        if (slotRect(n).contains(x, y)) return n;
    }
    // The margins and the gaps between slots give 0.
    return 0;
}

void AbilityBar::markPressed(int n) {
    if (n < 1 || n > 5) return;
    AbilityBarSlot& s = slots[static_cast<std::size_t>(n - 1)];
    // pressed stays true; the flash ends because draw compares pressedAtMs with the clock.
    s.pressedAtMs = clock.now();
    s.pressed = true;
}

void AbilityBar::onPointerDown(float x, float y, int) {
    const int n = slotAt(x, y);
    // Clicks on gaps or free slots are ignored, and so is any click when no handler is set.
    if (n == 0 || slot(n).abilityId.empty()) return;
    if (onSlotClicked) onSlotClicked(n);
}

void AbilityBar::draw(ui::Painter& painter, const ui::Theme& theme) const {
    painter.fillRect(rect, theme.panelColor);
    painter.strokeRect(rect, theme.panelBorderColor, 1);
    const std::int64_t now = clock.now();
    for (int n = 1; n <= 5; ++n) {
        const AbilityBarSlot& s = slot(n);
        const ui::Rect r = slotRect(n);
        const bool occupied = !s.abilityId.empty();
        if (!occupied) {
            painter.fillRect(r, 0x78100c0cu);
        } else {
            painter.fillRect(r, theme.fieldColor);
            if (s.icon != 0) painter.drawImage(s.icon, r, s.u0, s.v0, s.u1, s.v1, 0xffffffffu);
        }
        if (s.cooldownTotalMs > 0) {
            // The overlay rises from the slot's bottom in proportion to the time left: 1500 of
            // 3000 ms covers 26 of the 52 px.
            const double f = std::clamp(static_cast<double>(s.cooldownLeftMs) / static_cast<double>(s.cooldownTotalMs), 0.0, 1.0);
            if (f > 0) {
                const float h = static_cast<float>(f) * kSlotSize;
                painter.fillRect({r.x, r.y + kSlotSize - h, kSlotSize, h}, 0xa0000000u);
                // Seconds are rounded up, so 1200 ms shows 2 and exactly 1000 ms shows 1.
                const std::int64_t seconds = s.cooldownLeftMs / 1000 + (s.cooldownLeftMs % 1000 > 0 ? 1 : 0);
                painter.drawTextInRect(theme, r, std::to_string(seconds), theme.textColor, 1);
            }
        }
        // The dimming covers the icon and the cooldown; border, flash and key number are drawn
        // after it and stay on top.
        if (dimmed) painter.fillRect(r, 0x8c000000u);
        painter.strokeRect(r, occupied ? theme.panelBorderColor : theme.fieldBorderColor, 1);
        if (s.pressed && now - s.pressedAtMs < kFlashMs) painter.fillRect(r, 0x5affffffu);
        painter.drawTextInRect(theme, {r.x + 4, r.y + 2, 16, 18}, std::to_string(n), 0xc8dce6ebu, 0);
    }
}

}  // namespace talmire::app
