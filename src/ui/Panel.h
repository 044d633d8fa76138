#pragma once

#include "ui/Widget.h"

namespace talmire::ui {

class CloseDot;

// The framed container every window-like panel and prompt derives from. It is
// hit-testable, so a click on its background never reaches the world.
class Panel : public Widget {
public:
    Panel() = default;

    bool hitTestable() const override { return true; }
    // The theme's nine-slice frame art, or a fill with a 2-pixel border without art.
    void draw(Painter& painter, const Theme& theme) const override;

    // Adds a close dot 22 pixels square, 6 pixels in from the top-right corner; the panel
    // then sets its onClose.
    CloseDot* addCloseDot();
};

}  // namespace talmire::ui
