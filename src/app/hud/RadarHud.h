#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ImageUpload.h"
#include "assets/Image.h"
#include "game/hud/RadarModel.h"
#include "ui/Geometry.h"
#include "ui/Widget.h"

namespace talmire::game {
class World;
}
namespace talmire::render {
class Renderer;
}

namespace talmire::app {

class RadarStud;
class ZoneArt;

// The three radar pictures: the ring and the two zoom studs.
struct RadarArt {
    HudTexture ring;
    HudTexture plus;
    HudTexture minus;
};

// A 1 pixel outline of four fills: the top and bottom rows across, the side columns between.
void outlineRect(ui::Painter& painter, const ui::Rect& rect, std::uint32_t colour);

// The round map of the surroundings at the top right: the zone's ground one pixel per tile,
// coloured dots, the ring picture and two zoom studs. The scene refreshes it every update
// while it is shown; the backdrop texture is made and destroyed through the renderer of the
// last refresh.
class RadarHud : public ui::Widget {
public:
    // Its offset from the root's top right corner (x counts leftwards from the right edge) and size.
    static constexpr ui::Rect kPlace = {-8, 8, 176, 184};

    RadarHud();
    ~RadarHud() override;

    // delta is +1 (zoom in) or -1 (zoom out).
    void setOnZoom(std::function<void(int delta)> handler);
    void setArt(const RadarArt& art);
    void refresh(const game::World& world, const std::optional<std::string>& markedId, int zoomLevel, ZoneArt& art,
                 render::Renderer& renderer);
    // Destroys the backdrop texture.
    void clearBackdrop();

    bool hitTestable() const override { return true; }
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    std::function<void(int delta)> onZoom;
    HudTexture ring;
    HudTexture plusArt;
    HudTexture minusArt;
    RadarStud* zoomIn = nullptr;
    RadarStud* zoomOut = nullptr;

    // Read by tests.
    const std::vector<game::RadarDot>& dots() const { return radarDots; }
    std::uint32_t discColour() const { return disc; }
    int backdropTexture() const { return backdrop; }
    const assets::Image& backdropImage() const { return backdropPicture; }
    bool backdropShown() const { return backdropVisible; }
    const ui::Rect& backdropRect() const { return backdropArea; }

private:
    render::Renderer* renderer = nullptr;
    // What the backdrop was last made from: the zone art's generation and tilemap load count,
    // and whether the tilemap and its ground image were there.
    bool backdropChecked = false;
    int backdropGeneration = 0;
    int backdropLoads = 0;
    bool backdropHadTilemap = false;
    bool backdropHadGround = false;
    int backdrop = 0;
    assets::Image backdropPicture;
    std::uint32_t disc = 0xff000000u;
    bool backdropVisible = false;
    ui::Rect backdropArea;
    float backdropU0 = 0, backdropV0 = 0, backdropU1 = 0, backdropV1 = 0;
    std::vector<game::RadarDot> radarDots;
};

}  // namespace talmire::app
