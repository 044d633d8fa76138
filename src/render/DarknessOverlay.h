#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <vector>

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/DrawStats.h"
#include "game/combat/EffectSprite.h"

namespace talmire::game {
class World;
}

namespace talmire::render {

class Renderer;

// A light in world units.
struct LightPoint {
    double x = 0;
    double y = 0;
    double radius = 0;
};

// The lights near the view: of zone objects' own sheets, of fixed stations and of spell visuals.
void collectLights(const game::World& world, const Camera& camera, std::vector<LightPoint>& out,
                   const std::vector<app::EffectSprite>& sprites);

// The night: a screen-sized target filled with the darkness grey, brightened by soft light
// fans, laid over the world with multiplicative blending.
class DarknessOverlay {
public:
    explicit DarknessOverlay(Renderer& renderer);
    ~DarknessOverlay();
    DarknessOverlay(const DarknessOverlay&) = delete;
    DarknessOverlay& operator=(const DarknessOverlay&) = delete;

    // Nothing at 10 percent or less; above 100 counts as 100. The target follows the camera's
    // screen size. False when nothing was drawn.
    bool draw(double percent, const std::vector<LightPoint>& lights, const Camera& camera, std::int64_t now);

    // The two halves of draw, for a frame that has another target to draw: drawLights fills the
    // overlay's target and leaves it current, so that the caller switches from it straight to
    // what it draws next; compose then lays it over the current target. False, with nothing
    // changed, when there is nothing to lay over (10 percent or less, or no target).
    bool drawLights(double percent, const std::vector<LightPoint>& lights, const Camera& camera, std::int64_t now);
    void compose();

    std::int32_t segments() const { return m_segments; }
    const DrawStats& stats() const { return m_stats; }
    std::int32_t texture() const { return m_texture; }
    const std::vector<SDL_Vertex>& vertices() const { return m_vertices; }

private:
    Renderer& m_renderer;
    std::int32_t m_texture = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_segments = 32;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    DrawList m_strips;
    DrawStats m_stats;
};

}  // namespace talmire::render
