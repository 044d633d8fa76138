#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "assets/Image.h"

namespace talmire::render {

// The side of every particle image, in pixels.
inline constexpr int kParticleImageSide = 32;

// Coverage 0..1 per pixel, row by row: the working surface of the procedural particle images.
struct CoverageMask {
    std::array<double, kParticleImageSide * kParticleImageSide> m{};
};

// A point of a piecewise linear profile; lists run in increasing t.
struct Stop {
    double t = 0;
    double value = 0;
};

// Coverage at a point in pixel units, (0, 0) the top-left corner of the image.
using ShapeFunction = std::function<double(double x, double y)>;

enum class PaintMode : int {
    Over = 0,
    Add = 1,
};

// Paints f averaged over 4 x 4 samples per pixel.
void paintMask(CoverageMask& mask, const ShapeFunction& f, PaintMode mode = PaintMode::Over);
// White, with the coverage as alpha.
assets::Image maskToImage(const CoverageMask& mask);

double evaluateStops(std::span<const Stop> stops, double x);
// A radial profile of the distance from (cx, cy) over radius; 0 beyond cutoff when cutoff >= 0.
ShapeFunction radial(double cx, double cy, double radius, std::vector<Stop> stops, double cutoff = -1);
// Even-odd crossing rule.
bool pointInPolygon(std::span<const std::array<double, 2>> corners, double x, double y);

// The shapes of the images that are more than one radial profile, painted on a mask.
void star(CoverageMask& mask);
void ring(CoverageMask& mask);
void streak(CoverageMask& mask);
void chunk(CoverageMask& mask);
void leaf(CoverageMask& mask);

// The 32 x 32 procedural image of kinds 0..7; an empty image for any other kind.
assets::Image particleImage(std::int32_t kind);

// A 32 x 32 white image whose alpha is the source's brightness times its opacity, sampled at
// whole-pixel steps. The source must hold width x height RGBA pixels.
assets::Image luminanceImage(const assets::Image& source);

}  // namespace talmire::render
