#pragma once

// Waits until the window's renderer has drawn everything it was handed: reading a pixel back
// makes the driver (and a software rasteriser's threads) finish the frame, as the player waits
// for it to be shown.
#include <SDL.h>

#include <cstdint>

namespace talmire::bench {

inline void finishDrawing(SDL_Window* window) {
    const SDL_Rect one{0, 0, 1, 1};
    std::uint32_t pixel = 0;
    SDL_RenderReadPixels(SDL_GetRenderer(window), &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
}

}  // namespace talmire::bench
