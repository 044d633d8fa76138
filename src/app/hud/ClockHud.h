#pragma once

#include <functional>

#include "app/ImageUpload.h"
#include "ui/Widget.h"

namespace talmire::app {

// The season and time-of-day icons in two brass knobs, over the top of the radar.
class ClockHud : public ui::Widget {
public:
    ClockHud();
    ~ClockHud() override;

    // delta is +1 (zoom in) or -1 (zoom out); the scene gives the radar's handler.
    void setOnZoom(std::function<void(int delta)> handler);

    bool hitTestable() const override { return true; }

    bool compact = false;
    // The knob picture, written by the scene once loaded.
    HudTexture knob;
    std::function<void(int delta)> onZoom;
};

}  // namespace talmire::app
