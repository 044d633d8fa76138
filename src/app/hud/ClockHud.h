#pragma once

#include <functional>
#include <optional>

#include "app/ImageUpload.h"
#include "game/world/WorldState.h"
#include "ui/Widget.h"

namespace talmire::app {

class ClockIcon;
class ZoneArt;

// The season and time-of-day icons in two brass knobs. Wide, it lies over the radar's top band
// and its wheel zooms the radar; compact (the radar hidden) it is a small box of its own.
class ClockHud : public ui::Widget {
public:
    ClockHud();
    ~ClockHud() override;

    // delta is +1 (zoom in) or -1 (zoom out); the scene gives the radar's handler.
    void setOnZoom(std::function<void(int delta)> handler);
    void setCompact(bool compact);
    // Every update with the world time.
    void refresh(const std::optional<game::WorldTime>& time, ZoneArt& art);

    bool hitTestable() const override { return true; }
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    bool compact = false;
    // The knob picture, written by the scene once loaded.
    HudTexture knob;
    std::function<void(int delta)> onZoom;
    ClockIcon* seasonIconWidget = nullptr;
    ClockIcon* timeIconWidget = nullptr;

private:
    void layout();
};

}  // namespace talmire::app
