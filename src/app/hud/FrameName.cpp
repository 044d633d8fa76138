#include "app/hud/FrameName.h"

#include "app/hud/BrassArt.h"
#include "ui/Font.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::app {

void FrameName::draw(ui::Painter& painter, const ui::Theme& theme) const {
    if (theme.font == nullptr || text.empty()) return;
    const ui::Font& font = *theme.font;
    const std::string shown = ui::elide(text, rect.w, [&font](std::string_view t) { return font.measure(t).w; });
    drawCentredOutlinedText(painter, theme, rect, shown, theme.textColor);
}

}  // namespace talmire::app
