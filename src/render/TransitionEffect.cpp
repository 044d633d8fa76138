/*
 * Draws a circular curtain opening from a centre: a dark disc whose alpha changes with radius, a
 * brighter ring on its moving edge, and sparks inside and along the ring. Helpers append to the
 * two member buffers, each indexing from the current vertex count, and draw hands them to the
 * renderer in one call. The edge grows from 0.22 of the short side at progress 0 to coverRadius at
 * progress 1.
 */
#include "render/TransitionEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/Renderer.h"

namespace talmire::render {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

SDL_Vertex vertex(double x, double y, RgbColour c, double alpha) {
    // Components are clamped to 0..1 and rounded; example: 0.5 becomes 128.
    const auto byte = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    SDL_Vertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y)};
    v.color = {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
    return v;
}

double frac(double v) { return v - std::floor(v); }

// A repeatable value in [0, 1) for each index and salt, so a spark keeps its place and phase from
// frame to frame.
double hash(int i, double k) { return frac(std::sin(12.9898 * i + k) * 43758.5453); }

constexpr RgbColour kRingColour{150 / 255.0, 140 / 255.0, 255 / 255.0};
constexpr RgbColour kCurtainColour{16 / 255.0, 10 / 255.0, 30 / 255.0};

}  // namespace

double TransitionParams::coverRadius() const {
    const double w = width;
    const double h = height;
    double corner = 0;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}})
        corner = std::max(corner, std::hypot(x - centreX, y - centreY));
    // The farthest corner plus two bands and 2 pixels, so the ring's outer edge clears every
    // corner at full progress; example: 800 by 600, centred, gives 500 + 36 + 2 = 538.
    return corner + 2 * std::max(12.0, 0.03 * std::min(w, h)) + 2;
}

void addGlow(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, double cx, double cy, double radius,
             double alpha, RgbColour colour) {
    const int centre = static_cast<int>(vertices.size());
    vertices.push_back(vertex(cx, cy, colour, alpha));
    for (int i = 0; i < 8; ++i) {
        const double a = kTwoPi * i / 8;
        vertices.push_back(vertex(cx + radius * std::cos(a), cy + radius * std::sin(a), colour, 0));
        indices.insert(indices.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % 8});
    }
}

void addGradientDisc(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, double cx, double cy,
                     std::vector<std::pair<double, double>> stops, RgbColour colour) {
    if (stops.empty()) return;
    // Radii are made non-decreasing, so a stop inside its predecessor, as radius - band can be
    // early in draw, collapses onto it.
    for (std::size_t i = 1; i < stops.size(); ++i) stops[i].first = std::max(stops[i].first, stops[i - 1].first);

    std::vector<std::pair<double, double>> refined{stops.front()};
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const auto [r0, a0] = stops[i];
        const auto [r1, a1] = stops[i + 1];
        // Bounded so that a huge radius cannot ask for millions of rings.
        const int m = static_cast<int>(std::clamp(std::ceil((r1 - r0) / 160.0), 1.0, 4096.0));
        for (int j = 1; j <= m; ++j) {
            const double t = static_cast<double>(j) / m;
            refined.emplace_back(r0 + (r1 - r0) * t, a0 + (a1 - a0) * t);
        }
    }
    // Segments around the circle keep about 160 pixels of arc, with at least 48; example: an outer
    // radius of 538 needs 22, so 48 are used.
    const int n = static_cast<int>(std::clamp(std::ceil(refined.back().first * kTwoPi / 160.0), 48.0, 4096.0));

    const int first = static_cast<int>(vertices.size());
    for (const auto& [radius, alpha] : refined) {
        for (int k = 0; k < n; ++k) {
            const double a = kTwoPi * k / n;
            vertices.push_back(vertex(cx + radius * std::cos(a), cy + radius * std::sin(a), colour, alpha));
        }
    }
    for (std::size_t ring = 0; ring + 1 < refined.size(); ++ring) {
        const auto& [ra, aa] = refined[ring];
        const auto& [rb, ab] = refined[ring + 1];
        // Bands with no visible alpha or zero width add no triangles, though their vertices stay
        // in the buffer.
        if (!(aa > 0 || ab > 0) || !(ra < rb)) continue;
        const int a0 = first + static_cast<int>(ring) * n;
        const int b0 = a0 + n;
        for (int k = 0; k < n; ++k) {
            const int k2 = (k + 1) % n;
            indices.insert(indices.end(), {a0 + k, b0 + k, b0 + k2});
            // Around the centre the second triangle has no area; SDL's software renderer
            // mis-draws such triangles, so they are left out.
            if (ra > 0) indices.insert(indices.end(), {a0 + k, b0 + k2, a0 + k2});
        }
    }
}

bool TransitionEffect::draw(const TransitionParams& p) {
    m_vertices.clear();
    m_indices.clear();
    if (!(p.outerAlpha > 0) && !(p.innerAlpha > 0) && !(p.coreAlpha > 0)) return false;

    const double shortSide = std::min(p.width, p.height);
    const double t = std::clamp(p.progress, 0.0, 1.0);
    const double r0 = 0.22 * shortSide;
    const double cover = p.coverRadius();
    // Example: 800 by 600, centred, gives r0 132 and cover 538, so progress 0.5 puts the edge at
    // 335.
    const double radius = (cover - r0) * t + r0;
    const double band = std::max(0.03 * shortSide, 12.0);
    const double inner = 36 * p.scale;
    const double middle = 64.8 * p.scale;
    const double s = static_cast<double>(p.now) / 1000.0;

    // Core alpha out to inner, a fade to innerAlpha by middle, innerAlpha up to the edge band, a
    // blend across the band, then outerAlpha out to the cover radius.
    addGradientDisc(m_vertices, m_indices, p.centreX, p.centreY,
                    {{0, p.coreAlpha},
                     {inner, p.coreAlpha},
                     {middle, p.innerAlpha},
                     {radius - band, p.innerAlpha},
                     {radius + band, p.outerAlpha},
                     {cover, p.outerAlpha}},
                    kCurtainColour);
    if (p.outerAlpha > 0) {
        addGradientDisc(m_vertices, m_indices, p.centreX, p.centreY,
                        {{radius - 2 * band, 0}, {radius, 0.35 * p.outerAlpha}, {radius + 2 * band, 0}}, kRingColour);
    }

    // Inner sparks need space between middle and the edge band; until the edge has passed that
    // point there is none.
    const double room = radius - band - middle;
    if (p.innerAlpha > 0 && room > 0) {
        for (int i = 0; i < 28; ++i) {
            // Each spark turns at 0.024 to 0.08 turns per unit of s, and its alpha pulses between
            // 0.75 and 1 of its peak, one cycle every 1.25 units of s.
            const double angle = (0.08 * s * (0.3 + 0.7 * hash(i, 78.233)) + hash(i, 156.466)) * kTwoPi;
            const double distance = hash(i, 234.699) * room + middle;
            const double alpha =
                (1 - (std::sin(kTwoPi * hash(i, 312.932) + 1.6 * std::numbers::pi * s) + 1) * 0.5 * 0.25) * 0.4 *
                p.innerAlpha;
            addGlow(m_vertices, m_indices, p.centreX + distance * std::cos(angle),
                    p.centreY + distance * std::sin(angle), 2 * p.scale, alpha, kRingColour);
        }
    }
    if (p.outerAlpha > 0) {
        for (int i = 0; i < 72; ++i) {
            const double angle = (i / 72.0 + 0.12 * s) * kTwoPi;
            // 72 sparks, evenly spaced and turning 0.12 turns per unit of s, are scattered half a
            // band either side of the edge, 2.5 to 4 times scale in size.
            const double distance = (hash(i, 391.165) - 0.5) * band + radius;
            const double v = hash(i, 469.398);
            const RgbColour colour{(150 + 40 * v) / 255.0, (140 + 35 * v) / 255.0, 1.0};
            const double alpha =
                (1 - (std::sin(kTwoPi * hash(i, 625.864) + 1.6 * std::numbers::pi * s) + 1) * 0.5 * 0.25) * 0.75 *
                p.outerAlpha;
            addGlow(m_vertices, m_indices, p.centreX + distance * std::cos(angle),
                    p.centreY + distance * std::sin(angle), (1.5 * hash(i, 547.631) + 2.5) * p.scale, alpha, colour);
        }
    }
    // No triangle was produced, for instance when every band was invisible or flat, so nothing is
    // drawn.
    if (m_indices.empty()) return false;
    m_renderer.drawGeometry(0, 3, m_vertices, m_indices);
    return true;
}

}  // namespace talmire::render
