#pragma once

#include <functional>

#include "app/ImageUpload.h"
#include "ui/Widget.h"

namespace talmire::app {

// The three radar pictures: the ring and the two zoom studs.
struct RadarArt {
    HudTexture ring;
    HudTexture plus;
    HudTexture minus;
};

// The round map of the surroundings at the top right, with its two zoom studs.
class RadarHud : public ui::Widget {
public:
    RadarHud();
    ~RadarHud() override;

    // delta is +1 (zoom in) or -1 (zoom out).
    void setOnZoom(std::function<void(int delta)> handler);
    void setArt(const RadarArt& art);

    bool hitTestable() const override { return true; }

    std::function<void(int delta)> onZoom;
    HudTexture ring;
    HudTexture plusArt;
    HudTexture minusArt;
};

}  // namespace talmire::app
