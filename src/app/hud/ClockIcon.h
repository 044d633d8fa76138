#pragma once

#include <string>

#include "ui/Widget.h"

namespace talmire::render {
struct TextureRegion;
}

namespace talmire::app {

// One icon of the clock, with the one-line tooltip the scene shows while the pointer is over it.
class ClockIcon : public ui::Widget {
public:
    int texture = 0;  // 0 for none
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::string tooltip;

    // A null region (not uploaded yet) shows nothing until a later call finds it.
    void set(const render::TextureRegion* region, std::string tooltipText);

    bool hitTestable() const override { return true; }
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
