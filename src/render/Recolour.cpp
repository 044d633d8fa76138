/*
 * Recolours a copy of RGBA pixels in one of three modes and leaves alpha as it was. Multiply goes
 * through a lookup table that is filled lazily within the call. Ramp maps each red level through
 * the 256-entry table from tintRamp, and white overwrites the colour. Each call builds its own
 * tables, so nothing persists between calls.
 */
#include "render/Recolour.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace talmire::render {

namespace {

std::uint8_t toByte(double value) {
    // NaN and infinities become 0.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

// Multiply results depend only on (alpha, channel value, colour byte); rows of 256 values are
// made the first time an alpha level appears, since most images use few levels.
class MultiplyTable {
public:
    explicit MultiplyTable(std::uint32_t colour)
        : colourBytes{colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff},
          values(std::make_unique_for_overwrite<std::uint8_t[]>(256 * 256 * 3)) {}

    const std::uint8_t* row(std::uint8_t alpha) {
        std::uint8_t* out = values.get() + static_cast<std::size_t>(alpha) * 256 * 3;
        if (!made[alpha]) {
            const double a = alpha / 255.0;
            for (int c = 0; c < 256; ++c) {
                for (int channel = 0; channel < 3; ++channel) {
                    // Lightens the level toward white by transparency, then scales it by the
                    // colour byte. Alpha 255, level 128 and byte 200 give 100; alpha 128 and level
                    // 0 give about 0.498 * 200 ≈ 100.
                    const double v = (c / 255.0 * a + (1.0 - a)) * static_cast<double>(colourBytes[channel]);
                    out[c * 3 + channel] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
                }
            }
            made[alpha] = true;
        }
        return out;
    }

private:
    std::uint32_t colourBytes[3];
    std::unique_ptr<std::uint8_t[]> values;
    std::array<bool, 256> made{};
};

}  // namespace

RgbRamp tintRamp(std::uint32_t colour) {
    const double channel[3] = {(colour & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                               ((colour >> 16) & 0xff) / 255.0};
    const double lightness = 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
    // k is the colour's darkness, 0 for white.
    const double k = 1.0 - lightness;
    double shadow[3], highlight[3];
    for (int i = 0; i < 3; ++i) {
        shadow[i] = 0.35 * channel[i];
        highlight[i] = std::min(1.0, (1.0 + 0.7 * k) * channel[i] + 0.1 * k);
    }
    RgbRamp ramp{};
    for (int level = 0; level < 256; ++level) {
        const double t = level / 255.0;
        for (int i = 0; i < 3; ++i) {
            const double c = channel[i];
            // For pure red, the highlight's red caps at 1 and its green and blue become 0.1 * 0.79
            // ≈ 0.08. So level 255 maps to (255, 20, 20) and level 0 maps to (89, 0, 0).
            const double value = t > 0.66 ? (highlight[i] - c) * ((t - 0.66) / 0.34) + c
                                          : (c - shadow[i]) * (t / 0.66) + shadow[i];
            ramp[static_cast<std::size_t>(level)][static_cast<std::size_t>(i)] = toByte(value);
        }
    }
    return ramp;
}

assets::Image recolour(const PixelView& source, std::uint32_t colour, std::uint8_t mode) {
    assets::Image out;
    if (!source.pixels || source.width <= 0 || source.height <= 0) return out;
    out.width = source.width;
    out.height = source.height;
    const std::size_t count = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
    out.pixels.assign(source.pixels, source.pixels + count * 4);
    std::uint8_t* p = out.pixels.data();

    switch (mode) {
    case kRecolourMultiply: {
        MultiplyTable table(colour);
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            // Fully transparent pixels get black colour and never touch the table, so the alpha 0
            // row is never made.
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            const std::uint8_t* row = table.row(p[3]);
            p[0] = row[p[0] * 3];
            // Each level stores its three channel results side by side.
            p[1] = row[p[1] * 3 + 1];
            p[2] = row[p[2] * 3 + 2];
        }
        break;
    }
    case kRecolourRamp: {
        const RgbRamp ramp = tintRamp(colour);
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            // Only the red channel chooses the level; green and blue are overwritten.
            const auto& rgb = ramp[p[0]];
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
        }
        break;
    }
    case kRecolourWhite:
        for (std::size_t i = 0; i < count; ++i, p += 4) p[0] = p[1] = p[2] = 255;
        break;
    default:
        break;
    }
    return out;
}

}  // namespace talmire::render
