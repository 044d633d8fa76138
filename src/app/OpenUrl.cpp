/*
 * Passes an address to SDL_OpenURL and logs SDL's error text when it returns nonzero.
 */
#include "app/OpenUrl.h"

#include <SDL_misc.h>
#include <SDL_error.h>

#include "core/Log.h"

namespace talmire::app {

void openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) core::log(core::kWarn, "could not open " + url + ": " + SDL_GetError());
}

}  // namespace talmire::app
