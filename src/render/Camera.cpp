/*
 * Converts points between world and screen for a camera that follows a sprite. Picks the scale at
 * which the 1920 x 1080 view fits the output, then derives the view's place in the output and a
 * camera for logical UI units.
 */
#include "render/Camera.h"

#include <algorithm>
#include <cmath>

namespace talmire::render {

Camera::Point Camera::worldToScreen(double px, double py) const {
    // E.g. x = 100, frameWidth = 32, zoom 2, screenWidth 1921: world x 116, the sprite's middle,
    // maps to 0 * 2 + 960 = 960.
    return {(px - x - frameWidth * 0.5) * zoom + screenWidth / 2,
            (py - y - frameHeight * 0.5) * zoom + screenHeight / 2};
}

Camera::Point Camera::screenToWorld(double sx, double sy) const {
    return {(sx - screenWidth / 2) / zoom + x + frameWidth * 0.5,
            (sy - screenHeight / 2) / zoom + y + frameHeight * 0.5};
}

WorldRect Camera::visibleWorldRect() const {
    const Point topLeft = screenToWorld(0, 0);
    return {topLeft.x, topLeft.y, screenWidth / zoom, screenHeight / zoom};
}

ViewScale computeViewScale(std::int32_t outputWidth, std::int32_t outputHeight, std::int32_t zoomLevel) {
    ViewScale result;
    if (outputWidth <= 0 || outputHeight <= 0) return result;
    const std::int32_t level = std::clamp(zoomLevel, 0, kMaxZoomLevel);
    const double w = outputWidth;
    const double h = outputHeight;
    // How many views fit the output: 2560 x 1440 gives 1.333, a fractional scale at level 0, and 2
    // at level 1 (floor 1 + 1), for a 1280 x 720 view.
    const double m = std::max(h / kMaxViewHeight, w / kMaxViewWidth);
    const double r = std::round(m);
    if (level == 0) {
        if (r >= 1 && std::abs(m - r) < 1e-6) {
            result.scale = r;
            result.integral = true;
        } else {
            result.scale = m;
            result.integral = false;
        }
    } else {
        result.scale = std::floor(m + 1e-6) + level;
        result.integral = true;
    }
    // The view covers the output at this scale, capped at 1920 x 1080. The epsilon keeps float
    // error from rounding an exact fit up by one.
    result.viewWidth = static_cast<std::int32_t>(
        std::min(std::ceil(w / result.scale - 1e-6), static_cast<double>(kMaxViewWidth)));
    result.viewHeight = static_cast<std::int32_t>(
        std::min(std::ceil(h / result.scale - 1e-6), static_cast<double>(kMaxViewHeight)));
    return result;
}

OutputRect viewportRect(const ViewScale& view, std::int32_t outputWidth, std::int32_t outputHeight) {
    OutputRect rect;
    rect.w = static_cast<float>(view.viewWidth * view.scale);
    rect.h = static_cast<float>(view.viewHeight * view.scale);
    rect.x = (static_cast<float>(outputWidth) - rect.w) * 0.5f;
    rect.y = (static_cast<float>(outputHeight) - rect.h) * 0.5f;
    if (view.integral) {
        // E.g. a 2561 wide output at scale 2 with a 1281 wide view gives x = -0.5, floored to -1.
        rect.x = std::floor(rect.x);
        rect.y = std::floor(rect.y);
    }
    return rect;
}

std::int32_t stepZoomLevel(std::int32_t level, std::int32_t step) {
    const std::int64_t next = static_cast<std::int64_t>(level) + step;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 0, kMaxZoomLevel));
}

Camera overlayCamera(const Camera& world, const ViewScale& view, std::int32_t outputWidth,
                     std::int32_t outputHeight, std::int32_t logicalWidth, std::int32_t logicalHeight) {
    Camera camera = world;
    camera.screenWidth = logicalWidth;
    camera.screenHeight = logicalHeight;
    if (outputWidth <= 0 || outputHeight <= 0 || view.viewWidth <= 0) return camera;
    const OutputRect r = viewportRect(view, outputWidth, outputHeight);
    // Logical units per output pixel, from widths only: 1280 logical over 2560 output gives 0.5,
    // so a scale-2 view has zoom 1.
    const double k = static_cast<double>(logicalWidth) / outputWidth;
    camera.zoom = k * view.scale;
    // Shifts x so that a point's logical position is its view position, around the view's integer
    // centre, times view.scale, plus the viewport corner, all times k.
    camera.x += (logicalWidth / 2 - (view.viewWidth / 2) * camera.zoom - r.x * k) / camera.zoom;
    camera.y += (logicalHeight / 2 - (view.viewHeight / 2) * camera.zoom - r.y * k) / camera.zoom;
    return camera;
}

}  // namespace talmire::render
