#pragma once

#include <functional>

#include "app/ImageUpload.h"
#include "ui/Widget.h"

namespace talmire::app {

// A small zoom button on the radar's ring; greyed and deaf at the end of the zoom range.
class RadarStud : public ui::Widget {
public:
    std::function<void()> onClickHandler;
    HudTexture image;
    bool disabled = false;

    void setOnClick(std::function<void()> handler);

    bool hitTestable() const override { return true; }
    void onClick() override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
