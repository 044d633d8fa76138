/*
 * Converts only a mouse-wheel event's pointer position into logical units.
 */
#include "app/EventConversion.h"

#include <cmath>

namespace talmire::app {

void convertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event& event) {
    if (!renderer || event.type != SDL_MOUSEWHEEL) return;
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(renderer, event.wheel.mouseX, event.wheel.mouseY, &x, &y);
    // Flooring maps a pointer at 10.7 to 10.
    event.wheel.mouseX = static_cast<Sint32>(std::floor(x));
    event.wheel.mouseY = static_cast<Sint32>(std::floor(y));
}

}  // namespace talmire::app
