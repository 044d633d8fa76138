/*
 * Draws a value bar in layers from back to front: the capsule frame when `framed` is set, the
 * track over the inset rectangle, the fill picture of the bar's kind up to `fraction`, the trail
 * chip between the fill's end and the trail's end, and last the centred outlined text. A null
 * `art` falls back to an empty art set, so each picture test fails and only the text can show.
 */
#include "app/hud/BrassBar.h"

#include <cmath>

#include "app/hud/BrassArt.h"
#include "app/hud/HudFrameArt.h"
#include "core/Clock.h"
#include "game/hud/VitalBarTrail.h"
#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {

void BrassBar::draw(ui::Painter& painter, const ui::Theme& theme) const {
    static const HudFrameArt kNoArt;
    const HudFrameArt& pictures = art != nullptr ? *art : kNoArt;
    // 13 is the corner size of the capsule's nine-slice.
    if (framed) drawArtFrame(painter, pictures.capsule, rect, 13, 0xffffffffu);
    const ui::Rect inner{rect.x + insetX, rect.y + insetY, rect.w - 2 * insetX, rect.h - 2 * insetY};
    if (pictures.track.texture != 0 && inner.w > 0 && inner.h > 0)
        painter.drawImage(pictures.track.texture, inner, 0, 0, 1, 1, 0xffffffffu);
    // The fill width in whole pixels: a fraction of 0.5 over an inner width of 101 rounds 50.5 up
    // to 51.
    const float m = std::round(static_cast<float>(fraction) * inner.w);
    // Any kind other than 0 or 1 draws the stamina fill.
    const HudTexture& fill = kind == 0 ? pictures.fillHp : kind == 1 ? pictures.fillMp : pictures.fillSp;
    if (fill.texture != 0 && m > 0) painter.drawImage(fill.texture, {inner.x, inner.y, m, inner.h}, 0, 0, 1, 1, 0xffffffffu);
    if (trail != nullptr && clock != nullptr) {
        const game::VitalBarTrail::Sample s = trail->sample(clock->now());
        if (s.active) {
            const float u = std::round(static_cast<float>(s.trailFraction) * inner.w);
            // The chip shows only where the trail reaches past the fill: with m 40 and u 70 it
            // covers x+40 to x+70, 30 pixels wide.
            if (pictures.chip.texture != 0 && u - m > 0)
                painter.drawImage(pictures.chip.texture, {inner.x + m, inner.y, u - m, inner.h}, 0, 0, 1, 1, 0xffffffffu);
        }
    }
    if (theme.font != nullptr && !text.empty()) {
        const float x = std::round((inner.w - theme.font->measure(text).w) / 2 + inner.x);
        // Both centring positions are rounded to whole pixels.
        const float y = std::round((inner.h - static_cast<float>(theme.font->lineHeight())) / 2 + inner.y);
        painter.drawTextOutlined(*theme.font, x, y, text, theme.textColor, 0xff000000u);
    }
}

}  // namespace talmire::app
