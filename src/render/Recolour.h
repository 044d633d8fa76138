#pragma once

#include <array>
#include <cstdint>

#include "assets/Image.h"
#include "render/PixelView.h"

namespace talmire::render {

// Recolour modes. Any other value copies the image unchanged.
inline constexpr std::uint8_t kRecolourCopy = 0;
inline constexpr std::uint8_t kRecolourMultiply = 1;  // lighten by transparency, then multiply
inline constexpr std::uint8_t kRecolourRamp = 2;      // map the red channel's grey level through tintRamp
inline constexpr std::uint8_t kRecolourWhite = 3;     // white silhouette

using RgbRamp = std::array<std::array<std::uint8_t, 3>, 256>;

// The colour an image's grey levels map to for a tint: grey 0 is 35 % of the colour, the levels
// rise linearly to the colour itself at 0.66 and then to a highlight, a brightened colour that
// is brightened more the darker the colour is. colour is 0xAABBGGRR; alpha is ignored.
RgbRamp tintRamp(std::uint32_t colour);

// A copy of the image recoloured in one of the modes above; alpha is never changed. colour is
// 0xAABBGGRR; its alpha is ignored. Touches no shared state, so any thread may call it.
assets::Image recolour(const PixelView& source, std::uint32_t colour, std::uint8_t mode);
inline assets::Image recolour(const assets::Image& source, std::uint32_t colour, std::uint8_t mode) {
    return recolour(viewOf(source), colour, mode);
}

}  // namespace talmire::render
