#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace talmire::render {

class Renderer;

struct TransitionParams {
    double progress = 0;  // clamped to 0..1 when used
    double outerAlpha = 0;
    double innerAlpha = 0;
    double coreAlpha = 0;
    double centreX = 0;  // screen position of the centre
    double centreY = 0;
    double scale = 1;  // the size unit
    std::int32_t width = 0;  // screen size
    std::int32_t height = 0;
    std::int64_t now = 0;

    // Far enough from the centre to cover every corner with the ring's band.
    double coverRadius() const;
};

struct RgbColour {
    double r = 0, g = 0, b = 0;  // 0..1
};

// A soft dot: a centre in the colour, fading to 0 alpha over 8 rim vertices.
void addGlow(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, double cx, double cy, double radius,
             double alpha, RgbColour colour);
// Concentric rings through (radius, alpha) stops, refined to steps of at most 160 units.
void addGradientDisc(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, double cx, double cy,
                     std::vector<std::pair<double, double>> stops, RgbColour colour);

// The zone-change curtain: a dark violet radial gradient with an expanding glowing ring,
// drifting motes and sparks, drawn as untextured triangles.
class TransitionEffect {
public:
    explicit TransitionEffect(Renderer& renderer) : m_renderer(renderer) {}

    // False when all three alphas are 0 or less and nothing was drawn.
    bool draw(const TransitionParams& params);

    const std::vector<SDL_Vertex>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }

private:
    Renderer& m_renderer;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace talmire::render
