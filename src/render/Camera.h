#pragma once

#include <cstdint>

namespace talmire::render {

struct WorldRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// A rectangle in output pixels.
struct OutputRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

// Maps world points to the target being drawn and back, for one frame. The middle of the
// followed sprite (x + frameWidth / 2, y + frameHeight / 2) lands on the target's centre,
// whose halves are integer divisions of the target size.
struct Camera {
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    double x = 0;  // the followed world point: the top-left of the followed sprite
    double y = 0;
    double frameWidth = 0;  // the followed sprite's current frame size
    double frameHeight = 0;
    double zoom = 1.0;  // screen pixels per world unit

    struct Point {
        double x = 0;
        double y = 0;
    };

    Point worldToScreen(double px, double py) const;
    Point screenToWorld(double sx, double sy) const;
    WorldRect visibleWorldRect() const;
};

// The fixed-scale world view: at most 1920 x 1080 world units, scaled into the window.
struct ViewScale {
    double scale = 1.0;
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    bool integral = false;
};

inline constexpr std::int32_t kMaxViewWidth = 1920;
inline constexpr std::int32_t kMaxViewHeight = 1080;
inline constexpr std::int32_t kMaxZoomLevel = 2;

// Level 0 fits the window (whole scales when the window is an exact multiple); levels 1 and 2
// take the next whole scales up.
ViewScale computeViewScale(std::int32_t outputWidth, std::int32_t outputHeight, std::int32_t zoomLevel);
// The scaled view centred in the output; whole-pixel corners for whole scales.
OutputRect viewportRect(const ViewScale& view, std::int32_t outputWidth, std::int32_t outputHeight);
std::int32_t stepZoomLevel(std::int32_t level, std::int32_t step);

// The camera that maps world points to logical UI coordinates after the view has been scaled
// into the window: for overlays, the darkness and anchoring UI on world things.
Camera overlayCamera(const Camera& world, const ViewScale& view, std::int32_t outputWidth,
                     std::int32_t outputHeight, std::int32_t logicalWidth, std::int32_t logicalHeight);

}  // namespace talmire::render
