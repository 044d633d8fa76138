/*
 * Paints the 32 x 32 particle images procedurally. Each shape is a coverage function of a
 * pixel-unit point. paintMask averages it over 16 sub-samples per pixel into a CoverageMask, and
 * several paints can layer onto one mask by Over or Add. maskToImage then turns the mask into
 * white pixels with the coverage as alpha. luminanceImage derives the same kind of white image
 * from an arbitrary picture instead.
 */
#include "render/ParticleImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talmire::render {

namespace {

constexpr double kCentre = 16;

double distanceFromCentre(double x, double y) { return std::hypot(x - kCentre, y - kCentre); }

}  // namespace

void paintMask(CoverageMask& mask, const ShapeFunction& f, PaintMode mode) {
    for (int i = 0; i < kParticleImageSide; ++i) {
        for (int j = 0; j < kParticleImageSide; ++j) {
            double sum = 0;
            // Samples sit at the centres of a 4 x 4 grid inside pixel (j, i); i is the row, so it
            // feeds y.
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l) sum += f(j + (l + 0.5) / 4, i + (k + 0.5) / 4);
            const double s = sum * 0.0625;
            double& m = mask.m[i * kParticleImageSide + j];
            // Over composites the new coverage on top, so m = 0.5 and s = 0.5 give 0.75. Add sums
            // and caps at 1, giving 1.0 for the same values.
            m = mode == PaintMode::Over ? m * (1 - s) + s : std::min(m + s, 1.0);
        }
    }
}

assets::Image maskToImage(const CoverageMask& mask) {
    assets::Image image{kParticleImageSide, kParticleImageSide, {}};
    image.pixels.resize(static_cast<std::size_t>(kParticleImageSide) * kParticleImageSide * 4);
    for (std::size_t p = 0; p < mask.m.size(); ++p) {
        image.pixels[p * 4] = image.pixels[p * 4 + 1] = image.pixels[p * 4 + 2] = 255;
        image.pixels[p * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(mask.m[p], 0.0, 1.0) * 255));
    }
    return image;
}

double evaluateStops(std::span<const Stop> stops, double x) {
    if (stops.empty()) return 0;
    // Values before the first stop or after the last hold the end values. A repeated t never
    // divides by zero, because any x at or below it has already returned, so the pair acts as a
    // step.
    if (x <= stops.front().t) return stops.front().value;
    for (std::size_t k = 1; k < stops.size(); ++k) {
        if (x <= stops[k].t) {
            const Stop& a = stops[k - 1];
            const Stop& b = stops[k];
            // With stops {0, 1}, {0.4, 0.8}, {1, 0} and x = 0.7, this gives 0.8 + 0.5 * (0 - 0.8)
            // = 0.4.
            return a.value + (x - a.t) / (b.t - a.t) * (b.value - a.value);
        }
    }
    return stops.back().value;
}

ShapeFunction radial(double cx, double cy, double radius, std::vector<Stop> stops, double cutoff) {
    return [=, stops = std::move(stops)](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (cutoff >= 0 && d > cutoff) return 0.0;
        return evaluateStops(stops, d / radius);
    };
}

bool pointInPolygon(std::span<const std::array<double, 2>> corners, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const auto& a = corners[i];
        const auto& b = corners[j];
        // Counts the edges crossed by a ray from the point toward +x. The y test is false for
        // horizontal edges, so the division never has a zero denominator.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside;
}

void star(CoverageMask& mask) {
    static const std::vector<Stop> profile = {{0, 0}, {0.35, 0.6}, {0.5, 1}, {0.65, 0.6}, {1, 0}};
    // Paints bars over rows 14..17 and then columns 14..17, brightest at the centre where x / 32 =
    // 0.5. The second bar is added, so the crossing saturates instead of being composited.
    paintMask(mask, [](double x, double y) { return y >= 14 && y < 18 ? evaluateStops(profile, x / 32) : 0.0; });
    paintMask(
        mask, [](double x, double y) { return x >= 14 && x < 18 ? evaluateStops(profile, y / 32) : 0.0; },
        PaintMode::Add);
    static const std::vector<Stop> core = {{0, 1}, {1, 0}};
    paintMask(mask, [](double x, double y) {
        // A core square fading from 1 at the centre to 0 at 4.8 pixels. Its corners lie beyond 4.8
        // and so get the last stop, 0.
        if (std::abs(x - kCentre) > 4.8 || std::abs(y - kCentre) > 4.8) return 0.0;
        return evaluateStops(core, distanceFromCentre(x, y) / 4.8);
    });
}

void ring(CoverageMask& mask) {
    paintMask(mask, [](double x, double y) { return std::abs(distanceFromCentre(x, y) - 11.2) <= 1.5 ? 1.0 : 0.0; });
    static const std::vector<Stop> halo = {{0, 0}, {0.5, 0.2}, {1, 0}};
    paintMask(mask, [](double x, double y) {
        const double d = distanceFromCentre(x, y);
        if (d > 15.36) return 0.0;
        // The halo peaks at 0.2 at d = 11.68. Any d below 8 gives a negative t and so the first
        // stop, 0.
        return evaluateStops(halo, (d - 8) / (15.36 - 8));
    });
}

void streak(CoverageMask& mask) {
    static const std::vector<Stop> fade = {{0, 1}, {1, 0}};
    paintMask(mask, [](double x, double y) {
        // Distance is stretched 1.8 times along x and 0.6 along y, so the streak runs past the
        // image sides but reaches only 6.72 pixels up and down.
        const double e = std::hypot((x - kCentre) / 1.8, (y - kCentre) / 0.6);
        if (e > 11.2) return 0.0;
        // The fade runs to 14.4 but the cut is at 11.2, which leaves a hard edge at about 0.22.
        return evaluateStops(fade, e / 14.4);
    });
}

void chunk(CoverageMask& mask) {
    std::array<std::array<double, 2>, 6> corners;
    for (int i = 0; i < 6; ++i) {
        const double angle = i / 6.0 * 2 * std::numbers::pi - std::numbers::pi / 2;
        // Radii between 4.16 and 11.84 pixels, fixed by sin(2.7 i), make an irregular but
        // repeatable hexagon whose first corner points straight up.
        const double distance = (std::sin(2.7 * i) * 0.12 + 0.25) * 32;
        corners[i] = {kCentre + std::cos(angle) * distance, kCentre + std::sin(angle) * distance};
    }
    paintMask(mask, [&corners](double x, double y) { return pointInPolygon(corners, x, y) ? 0.9 : 0.0; });
}

void leaf(CoverageMask& mask) {
    paintMask(mask, [](double x, double y) {
        const double ex = (x - kCentre) / 3.84;
        const double ey = (y - kCentre) / 11.2;
        return ex * ex + ey * ey <= 1 ? 0.85 : 0.0;
    });
    paintMask(mask, [](double x, double y) {
        // The vein spans x 15.5..16.5, so columns 15 and 16 each get half of it (s = 0.2), turning
        // 0.85 into 0.85 * 0.8 + 0.2 = 0.88.
        return std::abs(x - kCentre) <= 0.5 && std::abs(y - kCentre) <= 9.6 ? 0.4 : 0.0;
    });
}

assets::Image particleImage(std::int32_t kind) {
    CoverageMask mask;
    switch (kind) {
    case 0:
        paintMask(mask, radial(16, 16, 16, {{0, 1}, {0.4, 0.8}, {1, 0}}));
        break;
    case 1: {
        const double puffs[5][3] = {{16, 16, 11.2}, {11.2, 12.8, 8}, {19.84, 18.56, 8.96}, {14.4, 20.8, 7.04},
                                    {19.2, 12.16, 6.4}};
        for (const auto& puff : puffs)
            paintMask(mask, radial(puff[0], puff[1], puff[2], {{0, 0.7}, {0.6, 0.3}, {1, 0}}, puff[2]));
        break;
    }
    case 2:
        star(mask);
        break;
    case 3:
        ring(mask);
        break;
    case 4:
        streak(mask);
        break;
    case 5:
        chunk(mask);
        break;
    case 6:
        paintMask(mask, radial(16, 16, 11.2, {{0, 1}, {0.25, 0.9}, {0.5, 0.3}, {1, 0}}));
        break;
    case 7:
        leaf(mask);
        break;
    default:
        return {};
    }
    return maskToImage(mask);
}

assets::Image luminanceImage(const assets::Image& source) {
    assets::Image out{kParticleImageSide, kParticleImageSide, {}};
    out.pixels.resize(static_cast<std::size_t>(kParticleImageSide) * kParticleImageSide * 4);
    for (int r = 0; r < kParticleImageSide; ++r) {
        for (int c = 0; c < kParticleImageSide; ++c) {
            // Nearest sampling by integer scaling: in a 64-pixel-wide source, column 5 reads
            // source column 10.
            const std::size_t sx = static_cast<std::size_t>(c) * source.width / kParticleImageSide;
            const std::size_t sy = static_cast<std::size_t>(r) * source.height / kParticleImageSide;
            const std::uint8_t* s = &source.pixels[(sy * source.width + sx) * 4];
            const double brightness = (0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2]) / 255;
            // Luma is weighted by the source opacity, so dark or transparent pixels vanish. The
            // cast below truncates rather than rounds.
            const double alpha = brightness * (s[3] / 255.0) * 255;
            std::uint8_t* d = &out.pixels[(static_cast<std::size_t>(r) * kParticleImageSide + c) * 4];
            d[0] = d[1] = d[2] = 255;
            d[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0));
        }
    }
    return out;
}

}  // namespace talmire::render
