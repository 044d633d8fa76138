/*
 * Draws the label's text centred and outlined, shortened to the label's width by a cached fitter.
 * It draws nothing without a font or text.
 */
#include "app/hud/FrameName.h"

#include "app/hud/BrassArt.h"
#include "ui/Font.h"
#include "ui/Theme.h"

namespace talmire::app {

void FrameName::draw(ui::Painter& painter, const ui::Theme& theme) const {
    if (theme.font == nullptr || text.empty()) return;
    drawCentredOutlinedText(painter, theme, rect, fitted.fit(text, rect.w, *theme.font), theme.textColor);
}

}  // namespace talmire::app
