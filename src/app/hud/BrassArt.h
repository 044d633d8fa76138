#pragma once

#include <cstdint>
#include <string_view>

#include "app/ImageUpload.h"
#include "ui/Geometry.h"

namespace talmire::ui {
class Button;
class Painter;
struct Theme;
}  // namespace talmire::ui

namespace talmire::app {

// The brass pictures drawn nine-sliced over a rectangle with `border` pixel corners; nothing
// while the picture is missing.
void drawArtFrame(ui::Painter& painter, const HudTexture& image, const ui::Rect& rect, int border,
                  std::uint32_t tint);
// The text centred in the rectangle with a black outline; nothing without a font.
void drawCentredOutlinedText(ui::Painter& painter, const ui::Theme& theme, const ui::Rect& rect,
                             std::string_view text, std::uint32_t colour);
// A brass button's face: the picture tinted by the button's state, the focus line and the label.
void drawBrassFace(ui::Painter& painter, const ui::Theme& theme, const ui::Button& button, std::string_view label,
                   const HudTexture& image, bool enabled);

}  // namespace talmire::app
