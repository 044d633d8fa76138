#pragma once

#include <expected>
#include <string>
#include <vector>

namespace talmire::app {

struct ScreenPixel {
    int r = 0, g = 0, b = 0;
};

// The top-left w x h pixels of an X display's screen as they are shown, row by row. Kept apart
// from the tests because Xlib's macros (None, Bool, Status) clash with GoogleTest.
std::expected<std::vector<ScreenPixel>, std::string> grabScreen(const std::string& display, int w, int h);

}  // namespace talmire::app
