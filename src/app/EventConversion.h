#pragma once

#include <SDL_events.h>
#include <SDL_render.h>

namespace talmire::app {

// Brings an event's window coordinates into the renderer's logical units, as the scenes expect
// them. SDL2 already converts mouse motion and buttons itself when a logical size is set; the
// wheel's pointer position is left in window pixels, so that is converted here.
void convertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event& event);

}  // namespace talmire::app
