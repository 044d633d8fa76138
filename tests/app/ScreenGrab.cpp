/*
 * Reads the top-left w by h pixels of an X display's root window and returns them row by row as
 * separate red, green and blue values. Any failure to open the display or read the image comes
 * back as an error string naming the display.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace talmire::app {

std::expected<std::vector<ScreenPixel>, std::string> grabScreen(const std::string& name, int w, int h) {
    // The unique_ptr closes the display on every return, including the error return after a failed
    // read.
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(name.c_str()), &XCloseDisplay);
    if (!display) return std::unexpected("cannot open the display " + name);
    XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return std::unexpected("cannot read the screen of " + name);
    std::vector<ScreenPixel> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Each channel is masked out and then shifted down by its mask's trailing zero bits:
            // with a red_mask of 0xff0000 the shift is 16, so a pixel of 0xc02030 gives red 0xc0.
            pixels.push_back({static_cast<int>((p & image->red_mask) >> __builtin_ctzl(image->red_mask)),
                              static_cast<int>((p & image->green_mask) >> __builtin_ctzl(image->green_mask)),
                              static_cast<int>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask))});
        }
    }
    // Called only after every pixel is copied, since XGetPixel reads from this image.
    XDestroyImage(image);
    return pixels;
}

}  // namespace talmire::app
