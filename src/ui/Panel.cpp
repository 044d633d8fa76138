/*
 * Draws a panel as the theme's nine-slice art, or as a filled rect with a border when the theme
 * has no art, and attaches a close dot as a child.
 */
#include "ui/Panel.h"

#include "ui/CloseDot.h"
#include "ui/NineSlice.h"
#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::ui {

void Panel::draw(Painter& painter, const Theme& theme) const {
    if (theme.panelArt.texture == 0) {
        painter.fillRect(rect, theme.panelColor);
        painter.strokeRect(rect, theme.panelBorderColor, 2);
        return;
    }
    const auto quads = nineSlice(theme.panelArt, rect, theme.sliceBorder);
    for (const auto& q : quads) {
        // Zero-sized pieces are skipped; the middle row or column is empty when the rect is no
        // larger than twice the border.
        if (q.w > 0 && q.h > 0)
            painter.drawImage(q.texture, Rect{q.x, q.y, q.w, q.h}, q.u0, q.v0, q.u1, q.v1, 0xffffffffu);
    }
}

CloseDot* Panel::addCloseDot() {
    auto* dot = add<CloseDot>();
    dot->anchor = 2;
    dot->offset = Rect{-6, 6, 22, 22};
    return dot;
}

}  // namespace talmire::ui
