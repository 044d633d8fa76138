/*
 * Tests recolour, which maps an RGBA image through a mode and a packed colour, and tintRamp, the
 * 256-entry table that mode 2 reads. recolourPixel wraps one pixel in a 1 by 1 image, so each
 * table case pins one mode's arithmetic. A later test checks that whole images keep their size and
 * match the single-pixel results. It also checks that empty images, and buffers shorter than their
 * size, give empty output.
 */
#include "render/Recolour.h"

#include <gtest/gtest.h>

#include <array>

namespace talmire::render {
namespace {

using Rgba = std::array<int, 4>;

// Checks that the size survives and returns the four bytes of the one output pixel.
Rgba recolourPixel(Rgba in, std::uint32_t colour, std::uint8_t mode) {
    assets::Image image{1, 1, {static_cast<std::uint8_t>(in[0]), static_cast<std::uint8_t>(in[1]),
                       static_cast<std::uint8_t>(in[2]), static_cast<std::uint8_t>(in[3])}};
    const assets::Image out = recolour(image, colour, mode);
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(out.height, 1);
    return {out.pixels.at(0), out.pixels.at(1), out.pixels.at(2), out.pixels.at(3)};
}

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kRust = 0xff3264c8;   // red 200, green 100, blue 50
constexpr std::uint32_t kOlive = 0x003c64c8;  // red 200, green 100, blue 60; alpha 0 is ignored

// In mode 1 each channel is scaled by the colour: 128 x 100 / 255 rounds to 50. The transparent
// cases fit lightening each channel toward white by its clear share first, c + (255 - c)(1 - a /
// 255). Grey 100 at alpha 200 becomes 133.4, and 133.4 x 200 / 255 gives 105. Mode 2 indexes the
// ramp by red alone. Mode 3 whitens the colour channels, and other modes copy.
TEST(Recolour, EachModeOnOnePixel) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint32_t colour;
        Rgba in, out;
    } cases[] = {
        {"multiply by white keeps opaque pixels", 1, kWhite, {12, 200, 77, 255}, {12, 200, 77, 255}},
        {"multiply", 1, kRust, {255, 128, 0, 255}, {200, 50, 0, 255}},
        {"multiply clears transparent pixels", 1, kRust, {90, 40, 10, 0}, {0, 0, 0, 0}},
        {"half transparent black is lightened first", 1, kRust, {0, 0, 0, 128}, {100, 50, 25, 128}},
        {"partly transparent grey", 1, kRust, {100, 100, 100, 200}, {105, 52, 26, 200}},
        {"transparent white multiplies to the colour", 1, kRust, {255, 255, 255, 64}, {200, 100, 50, 64}},
        {"ramp shadow is 35 percent", 2, kOlive, {0, 0, 0, 255}, {70, 35, 21, 255}},
        {"ramp reads the red channel only", 2, kOlive, {84, 7, 250, 10}, {135, 67, 40, 10}},
        {"ramp reaches the colour near 0.66", 2, kOlive, {168, 0, 0, 255}, {200, 100, 60, 255}},
        {"ramp highlight", 2, kOlive, {255, 255, 255, 255}, {255, 151, 96, 255}},
        {"ramp keeps transparent pixels' alpha", 2, kOlive, {255, 1, 2, 0}, {255, 151, 96, 0}},
        {"white silhouette", 3, kRust, {10, 20, 30, 40}, {255, 255, 255, 40}},
        {"white keeps transparency", 3, kRust, {10, 20, 30, 0}, {255, 255, 255, 0}},
        {"copy", 0, kRust, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"unknown modes copy", 9, kRust, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) EXPECT_EQ(recolourPixel(c.in, c.colour, c.mode), c.out) << c.what;
}

TEST(Recolour, RampEnds) {
    const RgbRamp white = tintRamp(kWhite);
    // Index 0 is 35 percent of the colour, and index 255 is the colour itself when the colour is
    // white.
    EXPECT_EQ(white[0], (std::array<std::uint8_t, 3>{89, 89, 89}));  // 0.35 x 255 = 89.25
    EXPECT_EQ(white[255], (std::array<std::uint8_t, 3>{255, 255, 255}));  // L = 1: the highlight is the colour
    const RgbRamp black = tintRamp(0xff000000);
    EXPECT_EQ(black[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
    // A black colour keeps the ramp black through the point where it would reach the colour.
    EXPECT_EQ(black[168], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(Recolour, KeepsTheImageShapeAndEveryPixel) {
    // Rows of the same pixels, so each output pixel must equal the single-pixel result.
    assets::Image image{3, 2, {}};
    // A row of shadow, orange and fully clear pixels, laid down twice to make the 3 by 2 image.
    const Rgba pixels[] = {{0, 0, 0, 255}, {255, 128, 0, 255}, {90, 40, 10, 0}};
    for (int row = 0; row < 2; ++row)
        for (const auto& p : pixels)
            for (int v : p) image.pixels.push_back(static_cast<std::uint8_t>(v));
    for (std::uint8_t mode : {0, 1, 2, 3}) {
        const assets::Image out = recolour(image, kRust, mode);
        ASSERT_EQ(out.pixels.size(), image.pixels.size());
        EXPECT_EQ(out.width, 3);
        EXPECT_EQ(out.height, 2);
        for (int i = 0; i < 6; ++i) {
            // Pixel i repeats source pixel i % 3, since both rows are identical.
            const Rgba expect = recolourPixel(pixels[i % 3], kRust, mode);
            const Rgba got{out.pixels[i * 4], out.pixels[i * 4 + 1], out.pixels[i * 4 + 2], out.pixels[i * 4 + 3]};
            EXPECT_EQ(got, expect) << "mode " << int(mode) << " pixel " << i;
        }
    }
    const assets::Image empty = recolour(assets::Image{}, kRust, 1);
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.pixels.empty());
    // A record whose buffer is shorter than its size is treated as empty, not read past its end.
    EXPECT_TRUE(recolour(assets::Image{4, 4, std::vector<std::uint8_t>(8)}, kRust, 1).pixels.empty());
}

}  // namespace
}  // namespace talmire::render
