/*
 * Renders darkness. collectLights gathers light points near the view from zone objects, fixed
 * stations and effect sprites. DarknessOverlay draws them as white fans into a screen-sized
 * texture cleared to grey, then submits that texture as 256-pixel tiles to the caller's target,
 * restored after drawing. The texture and tiles are rebuilt only when the screen size changes.
 */
#include "render/DarknessOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/crafting/StationStore.h"
#include "game/world/World.h"
#include "render/Renderer.h"

namespace talmire::render {

namespace {

SDL_Vertex whiteVertex(double x, double y, double alpha) {
    SDL_Vertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y)};
    // Alpha is clamped to 0..1 and rounded: 0.5 gives 128.
    v.color = {255, 255, 255, static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0))};
    return v;
}

}  // namespace

void collectLights(const game::World& world, const Camera& camera, std::vector<LightPoint>& out,
                   const std::vector<app::EffectSprite>& sprites) {
    out.clear();
    const WorldRect v = camera.visibleWorldRect();
    // Tests only the anchor point, against the visible rectangle widened by 1024 world units;
    // light offsets and radii are not checked.
    const auto near = [&](double x, double y) {
        return x >= v.x - 1024 && x <= v.x + v.w + 1024 && y >= v.y - 1024 && y <= v.y + v.h + 1024;
    };
    const auto addLights = [&](const game::Spritesheet& sheet, double x, double y) {
        for (const game::SpritesheetLight& light : sheet.lights) out.push_back({x + light.x, y + light.y, light.radius});
    };
    for (const game::ZoneObject& object : world.zoneObjects) {
        if (object.spritesheet && near(object.x, object.y)) addLights(*object.spritesheet, object.x, object.y);
    }
    for (const auto& [id, station] : world.stations.stations()) {
        if (!station.is_fixed || station.spritesheet_id.empty()) continue;
        const game::Spritesheet* sheet = world.spritesheets.find(station.spritesheet_id);
        if (sheet == nullptr || sheet->lights.empty()) continue;
        // The first step of the first animation sizes the footprint, or 0 x 0 when there is none;
        // lights are offset from its corner.
        double width = 0;
        double height = 0;
        if (!sheet->animations.empty() && !sheet->animations.front().steps.empty()) {
            width = sheet->animations.front().steps.front().width;
            height = sheet->animations.front().steps.front().height;
        }
        const game::Bounds box = game::stationFootprint(station, width, height);
        if (near(box.x, box.y)) addLights(*sheet, box.x, box.y);
    }
    for (const app::EffectSprite& sprite : sprites) {
        if (sprite.sheet && near(sprite.x, sprite.y)) addLights(*sprite.sheet, sprite.x, sprite.y);
    }
}

DarknessOverlay::DarknessOverlay(Renderer& renderer) : m_renderer(renderer) {}

DarknessOverlay::~DarknessOverlay() {
    if (m_texture != 0) m_renderer.destroyTexture(m_texture);
}

bool DarknessOverlay::draw(double percent, const std::vector<LightPoint>& lights, const Camera& camera,
                           std::int64_t now) {
    const int previous = m_renderer.target();
    if (!drawLights(percent, lights, camera, now)) return false;
    m_renderer.setTarget(previous);
    compose();
    return true;
}

// Adds to the stats that drawLights reset, so they cover one draw.
void DarknessOverlay::compose() { m_stats += m_renderer.submit(m_strips); }

bool DarknessOverlay::drawLights(double percent, const std::vector<LightPoint>& lights, const Camera& camera,
                                 std::int64_t now) {
    m_stats = {};
    // Darkness of 10 percent or less, or NaN, draws nothing.
    if (!(percent > 10)) return false;

    const int w = camera.screenWidth;
    const int h = camera.screenHeight;
    if (m_texture == 0 || w != m_width || h != m_height) {
        if (m_texture != 0) m_renderer.destroyTexture(m_texture);
        m_texture = m_renderer.createTexture(w, h, 1);
        m_width = w;
        m_height = h;
        m_strips.clear();
        if (m_texture != 0) {
            // E.g. at 600 wide, tiles start at 0, 256 and 512 with widths 256, 256 and 88, and the
            // last has u from 0.853 to 1.
            for (int y = 0; y < h; y += 256) {
                for (int x = 0; x < w; x += 256) {
                    const int cw = std::min(256, w - x);
                    const int ch = std::min(256, h - y);
                    Quad quad;
                    quad.texture = m_texture;
                    quad.x = static_cast<float>(x);
                    quad.y = static_cast<float>(y);
                    quad.w = static_cast<float>(cw);
                    quad.h = static_cast<float>(ch);
                    quad.u0 = static_cast<float>(static_cast<double>(x) / w);
                    quad.v0 = static_cast<float>(static_cast<double>(y) / h);
                    quad.u1 = static_cast<float>(static_cast<double>(x + cw) / w);
                    quad.v1 = static_cast<float>(static_cast<double>(y + ch) / h);
                    quad.blend = 2;
                    m_strips.addInLayer(0, {}, quad);
                }
            }
            m_strips.build(static_cast<float>(w), static_cast<float>(h));
        }
    }
    // A failed creation leaves the texture 0, so the next call tries again even at the same size.
    if (m_texture == 0) return false;

    const auto n = lights.size();
    const double d = std::min(percent, 100.0) / 100.0;
    if (n > 0) {
        // With 12 to 18 lights, or with none, the last count stays, so a light count hovering near
        // one bound does not switch it every frame.
        if (n < 12) m_segments = 32;
        else if (n > 18) m_segments = 16;
    }
    const double s = static_cast<double>(now) / 1000.0;
    m_vertices.clear();
    m_indices.clear();
    for (const LightPoint& light : lights) {
        const Camera::Point p = camera.worldToScreen(light.x, light.y);
        // Simple lights (more than 30 lights, or a radius under 20) use the exact radius with 32
        // segments and fade to alpha 0 at the rim. Others wobble by up to 9 %, which stays within
        // outer = 1.09 radius.
        const bool simple = n > 30 || light.radius < 20;
        const double outer = simple ? light.radius : 1.09 * light.radius;
        if (!(outer > 0)) continue;
        const int k = simple ? 32 : m_segments;
        const int centre = static_cast<int>(m_vertices.size());
        m_vertices.push_back(whiteVertex(p.x, p.y, 0.9 * d));
        // Taken from the world position, so each light wobbles in its own phase, and that phase
        // does not change as the camera moves.
        const double seed = 7.3 * light.x + 13.7 * light.y;
        for (int i = 0; i < k; ++i) {
            const double a = 2 * std::numbers::pi * i / k;
            double q = light.radius;
            if (!simple) q *= 1 + 0.06 * std::sin(3 * a + s + seed) + 0.03 * std::sin(7 * a + 1.7 * s + 1.3 * seed);
            m_vertices.push_back(whiteVertex(p.x + q * camera.zoom * std::cos(a), p.y + q * camera.zoom * std::sin(a),
                                             0.9 * d * std::max(0.0, 1 - q / outer)));
            // Fan triangles around the centre; % k joins the last one back to the first rim
            // vertex.
            m_indices.insert(m_indices.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % k});
        }
    }

    if (!m_renderer.setTarget(m_texture)) return false;
    // Grey level of the clear: 55 percent gives d = 0.55 and g = lround(114.75) = 115.
    const auto g = static_cast<std::uint32_t>(std::lround((1 - d) * 255));
    m_renderer.clear(0xff000000u | (g << 16) | (g << 8) | g);
    if (!m_indices.empty()) {
        // All lights go out in one geometry call, counted as one batch.
        m_renderer.drawGeometry(0, 1, m_vertices, m_indices);
        ++m_stats.batches;
    }
    return true;
}

}  // namespace talmire::render
