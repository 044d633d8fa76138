/*
 * Holds the drawing helpers for brass-style HUD buttons. drawBrassFace picks a tint from the
 * button's state, draws the frame picture nine-sliced through drawArtFrame, and centres the label
 * with drawCentredOutlinedText.
 */
#include "app/hud/BrassArt.h"

#include <cmath>

#include "render/TextureRegion.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/NineSlice.h"
#include "ui/Painter.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::app {

void drawArtFrame(ui::Painter& painter, const HudTexture& image, const ui::Rect& rect, int border,
                  std::uint32_t tint) {
    // Texture 0 means there is no picture, so no frame is drawn.
    if (image.texture == 0) return;
    // The region covers the whole texture; nineSlice splits it into corners, edges and centre by
    // the border width.
    const render::TextureRegion whole{image.texture, 0, 0, image.width, image.height, image.width, image.height};
    for (const render::Quad& q : ui::nineSlice(whole, rect, border)) {
        // Pieces with no width or height are skipped and never drawn.
        if (q.w > 0 && q.h > 0) painter.drawImage(q.texture, {q.x, q.y, q.w, q.h}, q.u0, q.v0, q.u1, q.v1, tint);
    }
}

void drawCentredOutlinedText(ui::Painter& painter, const ui::Theme& theme, const ui::Rect& rect,
                             std::string_view text, std::uint32_t colour) {
    if (theme.font == nullptr || text.empty()) return;
    const float width = theme.font->measure(ui::boundedPrefix(text, ui::kMaxLineBytes)).w;
    // The position is rounded to whole pixels: a 100-wide rect with 37-wide text gives 31.5, which
    // std::round makes 32.
    const float x = std::round((rect.w - width) / 2 + rect.x);
    const float y = std::round((rect.h - static_cast<float>(theme.font->lineHeight())) / 2 + rect.y);
    painter.drawTextOutlined(*theme.font, x, y, text, colour, 0xff000000u);
}

void drawBrassFace(ui::Painter& painter, const ui::Theme& theme, const ui::Button& button, std::string_view label,
                   const HudTexture& image, bool enabled) {
    // A button not attached to a UiRoot counts as neither pressed nor hovered.
    const bool pressed = button.root != nullptr && button.root->pressed() == &button;
    const bool hovered = button.root != nullptr && button.root->hover() == &button;
    // The checks run in order: disabled wins over pressed, and pressed wins over hovered.
    const std::uint32_t tint = !enabled ? 0xff787878u : pressed ? 0xffb0b0b0u : hovered ? 0xffffffffu : 0xffe0e0e0u;
    drawArtFrame(painter, image, button.rect, 6, tint);
    // The focus outline is drawn over the frame and under the label.
    if (button.hasFocus()) painter.strokeRect(button.rect, theme.accentColor, 1);
    drawCentredOutlinedText(painter, theme, button.rect, label, enabled ? theme.textColor : 0xff969696u);
}

}  // namespace talmire::app
