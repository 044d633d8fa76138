/*
 * Tests the procedural particle images, the helpers that build them (stop gradients, radial cuts,
 * coverage masks, point-in-polygon, luminance conversion) and ParticleRenderer, which packs
 * 32-pixel cells into one atlas texture and turns a ParticleSystem into quads. The pure image
 * tests need no window. The ParticleWindow fixture swaps in a software Renderer so the atlas and
 * whole frames can be read back as pixels. The expected numbers fit an atlas of ten 34-pixel
 * cells, 340 by 34, each a 32-pixel image inside a one-pixel transparent border. Kinds 0 to 7 are
 * drawn at construction and kinds 8 and 9 come from setImage.
 */
#include "render/ParticleRenderer.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cmath>
#include <string>

#include "assets/Image.h"
#include "render/ParticleImages.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::pixelAt;
using testing::TestWindow;

// Most shape checks compare alpha only, since every procedural image is white and only its
// coverage varies.
int alphaAt(const assets::Image& image, int x, int y) { return pixelAt(image, x, y).a; }

TEST(ParticleImages, ProceduralShapes) {
    // Kinds 0 to 7 each give a 32 by 32 RGBA buffer, 4096 bytes, whose four corners stay fully
    // transparent.
    for (int kind = 0; kind < 8; ++kind) {
        auto image = particleImage(kind);
        ASSERT_EQ(image.width, 32) << kind;
        ASSERT_EQ(image.pixels.size(), 32u * 32 * 4) << kind;
        EXPECT_EQ(pixelAt(image, 16, 16).r, 255);
        EXPECT_EQ(pixelAt(image, 0, 0).g, 255);  // white everywhere; the particle's colour tints it
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
            EXPECT_EQ(alphaAt(image, x, y), 0) << "kind " << kind << " corner " << x << "," << y;
    }
    // Kinds 8 and 9 have no procedural shape, and negative kinds are out of range; all three give
    // an empty pixel buffer.
    EXPECT_TRUE(particleImage(8).pixels.empty());
    EXPECT_TRUE(particleImage(9).pixels.empty());
    EXPECT_TRUE(particleImage(-1).pixels.empty());

    // Each case samples one pixel of one kind; the loop below allows 2 levels of rounding either
    // way.
    struct Case {
        int kind, x, y, alpha;
    } cases[] = {
        {0, 15, 15, 250},  // soft circle: close to full at the centre (sampled 0.3 pixel away on average)
        {2, 15, 15, 255},  // star: both bars meet at full strength
        {2, 2, 2, 0},      // star: outside the bars and the core
        {3, 27, 15, 255},  // ring: on the line
        {3, 16, 16, 0},    // ring: inside the halo's start
        {5, 16, 16, 230},  // chunk: 0.9 inside
        {7, 16, 16, 224},  // leaf: 0.85 with half the pixel under the midrib: 0.85 x 0.8 + 0.2
        {7, 14, 8, 217},   // leaf: 0.85 beside the midrib
        {7, 8, 16, 0},     // leaf: outside the ellipse
        {4, 16, 2, 0},     // streak: far above the line
    };
    for (const auto& c : cases) {
        auto image = particleImage(c.kind);
        EXPECT_NEAR(alphaAt(image, c.x, c.y), c.alpha, 2) << "kind " << c.kind << " at " << c.x << "," << c.y;
    }
    // The streak is a horizontal band through the middle rows: nearly full at its centre and still
    // above 50 near the left edge, while the point (16, 2) above it reads 0.
    EXPECT_GT(alphaAt(particleImage(4), 16, 15), 230);
    EXPECT_GT(alphaAt(particleImage(4), 2, 15), 50);  // the streak reaches across
}

TEST(ParticleImages, StopsMaskAndPolygon) {
    // Stops are (position, value) pairs joined linearly and clamped at both ends. At 0.2, halfway
    // from (0, 1) to (0.4, 0.8), the value is 0.9; at 0.7, halfway from (0.4, 0.8) to (1, 0), it
    // is 0.4.
    const std::vector<Stop> stops = {{0, 1}, {0.4, 0.8}, {1, 0}};
    EXPECT_EQ(evaluateStops(stops, -1), 1);
    EXPECT_DOUBLE_EQ(evaluateStops(stops, 0.2), 0.9);
    EXPECT_DOUBLE_EQ(evaluateStops(stops, 0.7), 0.4);
    EXPECT_EQ(evaluateStops(stops, 3), 0);
    // The point (3, 4) lies 5 from the centre, half of 10, so it reads the stops at 0.5: 0.8 x (1
    // - 0.1 / 0.6). The point (3, 4.1) lies just past 5 and gives 0, although the stops there are
    // still above 0.
    auto cut = radial(0, 0, 10, stops, 5);
    EXPECT_DOUBLE_EQ(cut(3, 4), 0.8 * (1 - 0.1 / 0.6));
    EXPECT_EQ(cut(3, 4.1), 0);

    // Coverage is scaled by 255, rounded and clamped: 0.5 / 255 scales to 0.5 and rounds to 1, 1.5
    // clamps to 255 and -1 clamps to 0. Indices 0 to 2 land on x 0 to 2 of the first row.
    CoverageMask mask;
    mask.m[0] = 0.5 / 255;  // halves round away from zero
    mask.m[1] = 1.5;
    mask.m[2] = -1;
    auto image = maskToImage(mask);
    EXPECT_EQ(alphaAt(image, 0, 0), 1);
    EXPECT_EQ(alphaAt(image, 1, 0), 255);
    EXPECT_EQ(alphaAt(image, 2, 0), 0);

    CoverageMask added;
    // Add sums the two coverages and caps the sum at 1: the left half gets 0.75 + 0.75, capped to
    // 1.0, and x 31 keeps only the first 0.75.
    paintMask(added, [](double, double) { return 0.75; }, PaintMode::Add);
    paintMask(added, [](double x, double) { return x < 16 ? 0.75 : 0.0; }, PaintMode::Add);
    EXPECT_EQ(added.m[0], 1.0);
    EXPECT_EQ(added.m[31], 0.75);
    CoverageMask over;
    // The default mode layers like alpha over: 0.5 + 0.5 x (1 - 0.5) = 0.75.
    paintMask(over, [](double, double) { return 0.5; });
    paintMask(over, [](double, double) { return 0.5; });
    EXPECT_EQ(over.m[5], 0.75);

    const std::array<double, 2> square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(pointInPolygon(square, 2, 2));
    EXPECT_FALSE(pointInPolygon(square, 5, 2));
}

TEST(ParticleImages, LuminanceSamplesAndWeighsOpacity) {
    // A 64 by 16 source whose grey level grows 4 per column and whose alpha grows 16 per row, from
    // 15 to 255.
    assets::Image wide{64, 16, std::vector<std::uint8_t>(64 * 16 * 4)};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            auto* p = &wide.pixels[(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 4);
            p[3] = static_cast<std::uint8_t>(y * 16 + 15);
        }
    }
    auto cell = luminanceImage(wide);
    ASSERT_EQ(cell.width, 32);
    ASSERT_EQ(cell.height, 32);
    for (int r = 0; r < 32; r += 3) {
        for (int c = 0; c < 32; c += 5) {
            // The 32-pixel cell takes source column 2c and source row r / 2. For c = 10 and r = 6:
            // grey 80, alpha 63, so 80 / 255 x 63 / 255 x 255 = 19.76, floored to 19.
            const double expected = (c * 2 * 4) / 255.0 * ((r / 2) * 16 + 15) / 255.0 * 255;
            EXPECT_NEAR(alphaAt(cell, c, r), std::floor(expected), 1) << c << "," << r;
            // The colour channels are white; brightness and opacity travel in alpha alone.
            EXPECT_EQ(pixelAt(cell, c, r).b, 255);
        }
    }
    // Colour counts only through its brightness: pure green weighs 0.587.
    assets::Image green{1, 1, {0, 255, 0, 255}};
    // One green pixel stretched over the whole cell gives 0.587 x 255 = 149.7, so about 149.
    EXPECT_NEAR(alphaAt(luminanceImage(green), 7, 7), 149, 1);

    // Opaque black has no brightness and clear white has no opacity, so each gives a cell with no
    // alpha at all.
    for (auto pixel : {std::array<std::uint8_t, 4>{0, 0, 0, 255}, {255, 255, 255, 0}}) {
        assets::Image flat{8, 8, {}};
        for (int i = 0; i < 64; ++i) flat.pixels.insert(flat.pixels.end(), pixel.begin(), pixel.end());
        auto out = luminanceImage(flat);
        int total = 0;
        for (int i = 0; i < 32 * 32; ++i) total += out.pixels[i * 4 + 3];
        EXPECT_EQ(total, 0);
    }
}

// Fixed life, size and colour and a one-point curve keep every drawn quad's size and tint
// predictable. A size of 8 gives a quad 16 wide.
game::ParticlePreset still(const char* name, std::int32_t kind, bool additive) {
    game::ParticlePreset p(name, 1, additive, kind);
    p.lifeMin = p.lifeMax = 10;
    p.sizeMin = p.sizeMax = 8;
    p.hasArea = true;  // spawn exactly at the point
    p.curve = {{1, 1}};
    p.colorStart = p.colorEnd = {255, 128, 0};
    return p;
}

// A software renderer on a window wide enough to show the whole atlas, and a camera that shows
// world (0, 0) at the screen's top-left.
class ParticleWindow : public ::testing::Test {
protected:
    // 400 pixels is wide enough for the 340-pixel atlas copied at the top-left.
    static constexpr int kW = 400;
    static constexpr int kH = 120;

    void SetUp() override {
        ASSERT_TRUE(window.window) << SDL_GetError();
        // The window's own renderer is released first so the window is free to take the software
        // one.
        window.renderer.reset();
        auto created = Renderer::create({window.window, false, "software"});
        ASSERT_TRUE(created) << created.error();
        window.renderer = std::move(*created);
    }

    Renderer& r() { return *window.renderer; }
    static Camera camera() { return Camera{kW, kH, kW / 2.0, kH / 2.0, 0, 0, 1.0}; }

    // The atlas copied 1:1 over black at the top-left; red then equals the alpha of each pixel.
    // A plain copy, because textured triangles may sample a neighbouring texel.
    assets::Image atlasPixels(const ParticleRenderer& particles) {
        r().clear(0xff000000);
        SDL_Rect to{0, 0, kParticleAtlasWidth, kParticleAtlasHeight};
        SDL_RenderCopy(SDL_GetRenderer(window.window), r().findTexture(particles.atlasTexture()), nullptr, &to);
        auto image = r().readPixels(0, 0, kParticleAtlasWidth, kParticleAtlasHeight);
        EXPECT_TRUE(image) << image.error();
        // On a failed read this returns an empty image, so the caller's size assertions fail
        // instead of reading pixels that are not there.
        return image ? *image : assets::Image{};
    }

    TestWindow window{kW, kH};
};

TEST_F(ParticleWindow, AtlasHoldsTheProceduralCellsInsideBorders) {
    ParticleRenderer particles(r());
    ASSERT_NE(particles.atlasTexture(), 0);
    // Only the eight procedural kinds are loaded when the renderer is built.
    for (int kind = 0; kind < 10; ++kind) EXPECT_EQ(particles.loaded(kind), kind < 8) << kind;

    auto atlas = atlasPixels(particles);
    ASSERT_EQ(atlas.width, kParticleAtlasWidth);
    for (int kind = 0; kind < 8; ++kind) {
        auto image = particleImage(kind);
        // The cell for kind k starts at x 34k + 1 and y 1, just inside its border.
        for (auto [x, y] : {std::pair{16, 16}, {15, 15}, {10, 20}, {27, 15}, {16, 4}})
            EXPECT_NEAR(pixelAt(atlas, 34 * kind + 1 + x, 1 + y).r, alphaAt(image, x, y), 2) << kind;
        for (int y = 0; y < 34; ++y) {  // the border columns stay transparent
            EXPECT_EQ(pixelAt(atlas, 34 * kind, y).r, 0);
            EXPECT_EQ(pixelAt(atlas, 34 * kind + 33, y).r, 0);
        }
    }
    // Columns from 272 belong to the unloaded cells 8 and 9 and stay clear.
    for (int x = 34 * 8; x < kParticleAtlasWidth; ++x) EXPECT_EQ(pixelAt(atlas, x, 17).r, 0);
}

TEST_F(ParticleWindow, DownloadedImagesReplaceOnlyRainAndSnow) {
    ParticleRenderer particles(r());
    assets::Image white{4, 4, std::vector<std::uint8_t>(64, 255)};
    // setImage accepts kinds 8 and 9 only, and only when the buffer holds width x height x 4
    // bytes; 10 bytes for a 4 by 4 image fall short.
    EXPECT_FALSE(particles.setImage(3, white));  // the ring stays
    EXPECT_FALSE(particles.setImage(8, assets::Image{}));
    EXPECT_FALSE(particles.setImage(8, assets::Image{4, 4, std::vector<std::uint8_t>(10, 255)}));  // short pixels
    EXPECT_FALSE(particles.loaded(8));

    // A snow flake as the asset store hands it over: decoded from WebP.
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 0);
    // Opaque white on the left 8 columns, then encoded as lossless WebP so the image reaches
    // setImage through the real decoder.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) std::fill_n(&rgba[(y * 16 + x) * 4], 4, 255);  // left half opaque white
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 16, 16, 16 * 4, &encoded);
    ASSERT_GT(size, 0u);
    auto decoded = assets::decodeImage(std::string_view(reinterpret_cast<const char*>(encoded), size));
    WebPFree(encoded);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(particles.setImage(9, *decoded));
    EXPECT_TRUE(particles.loaded(9));

    auto atlas = atlasPixels(particles);
    // Cell 9 starts at x 307. The 16-pixel source is stretched to 32, so columns 0 to 15 of the
    // cell are opaque and 16 to 31 are clear, with no blending across the seam.
    const int cell = 34 * 9 + 1;
    EXPECT_EQ(pixelAt(atlas, cell + 3, 10).r, 255);
    EXPECT_EQ(pixelAt(atlas, cell + 15, 30).r, 255);
    EXPECT_EQ(pixelAt(atlas, cell + 16, 10).r, 0);
    EXPECT_EQ(pixelAt(atlas, cell + 31, 1).r, 0);
    EXPECT_NEAR(pixelAt(atlas, 34 * 3 + 1 + 27, 16).r, 255, 2);  // the ring cell unchanged
}

TEST_F(ParticleWindow, QuadsTakeTheirCellLayerAndPlace) {
    ParticleRenderer particles(r());
    game::ParticleSystem system(1, 900);
    // Rain and smoke blend normally and the spark is additive, so the three split into two layers.
    system.spawnPreset(still("rain", 8, false), 10.7, 50);
    system.spawnPreset(still("spark", 6, true), 200, 60.2);
    system.spawnPreset(still("smoke", 1, false), -10.7, 20);

    DrawStats stats = particles.draw(system, camera());
    const auto& list = particles.drawList();
    // The normal layer comes first, so the quads run rain, smoke and then spark at index 2; each
    // layer costs one batch.
    ASSERT_EQ(list.layers().size(), 2u);
    EXPECT_EQ(list.layers()[0].name, "particles");
    EXPECT_EQ(list.layers()[0].count, 2);
    EXPECT_EQ(list.layers()[1].name, "particles-additive");
    EXPECT_EQ(list.layers()[1].count, 1);
    EXPECT_EQ(stats.batches, 2);

    const Quad& rain = list.quads()[0];
    EXPECT_EQ(rain.texture, particles.atlasTexture());
    // Positions are truncated toward zero: 10.7 gives a centre of 10, and -10.7 gives -10, not
    // -11.
    EXPECT_FLOAT_EQ(rain.x + rain.w / 2, 10);  // 10.7 truncates to 10
    EXPECT_FLOAT_EQ(rain.w, 16);
    // With no rain image yet, kind 8 falls back to the cell of kind 0: u0 = 1 / 340 skips the
    // border, and v1 = 33 / 34 stops one row short of the atlas bottom.
    EXPECT_FLOAT_EQ(rain.u0, 1.0f / 340);  // no rain image yet: the soft circle
    EXPECT_FLOAT_EQ(rain.v1, 33.0f / 34);
    // Colours pack alpha in the high byte and red in the low byte: opaque (255, 128, 0) becomes
    // 0xff0080ff.
    EXPECT_EQ(rain.colour, 0xff0080ffu);
    EXPECT_EQ(rain.blend, 0);
    EXPECT_FLOAT_EQ(rain.rotation, 0);
    EXPECT_FLOAT_EQ(list.quads()[1].x + 8, -10);  // toward zero, not down

    const Quad& spark = list.quads()[2];
    EXPECT_EQ(spark.blend, 1);
    // Kind 6 spans pixels 205 to 237 of the 340-pixel atlas.
    EXPECT_FLOAT_EQ(spark.u0, (34 * 6 + 1) / 340.0f);
    EXPECT_FLOAT_EQ(spark.u1, (34 * 6 + 33) / 340.0f);
    EXPECT_FLOAT_EQ(spark.pivotY, 60);

    assets::Image white{2, 2, std::vector<std::uint8_t>(16, 255)};
    ASSERT_TRUE(particles.setImage(8, white));
    particles.draw(system, camera());
    // Once kind 8 has its image, the rain quad points at its own cell.
    EXPECT_FLOAT_EQ(particles.drawList().quads()[0].u0, (34 * 8 + 1) / 340.0f);
}

TEST_F(ParticleWindow, ParticlesFlungToInfinityAreNotDrawn) {
    ParticleRenderer particles(r());
    game::ParticleSystem system(1, 900);
    auto wild = still("wild", 0, false);
    // Speeds and gravity this large overflow to infinity once the particles move, and such quads
    // are dropped.
    wild.speedMin = wild.speedMax = 1e308;
    wild.gravity = 1e308;
    wild.count = 20;
    wild.hasArea = false;
    system.spawnPreset(wild, 10, 10);
    system.spawnPreset(still("calm", 0, false), 50, 50);
    system.update(100);
    particles.draw(system, camera());
    ASSERT_EQ(particles.drawList().quads().size(), 1u);
    EXPECT_FLOAT_EQ(particles.drawList().quads()[0].pivotX, 50);
}

// A soft circle of size 12 at (100, 60) and a blue additive chunk at (300, 60), drawn over black.
TEST_F(ParticleWindow, FrameShowsTintedParticles) {
    ParticleRenderer particles(r());
    game::ParticleSystem system(1, 900);
    auto orange = still("orange", 0, false);
    orange.sizeMin = orange.sizeMax = 12;
    system.spawnPreset(orange, 100, 60);
    auto glow = still("glow", 5, true);
    glow.colorStart = glow.colorEnd = {0, 0, 255};
    system.spawnPreset(glow, 300, 60);

    r().clear(0xff000000);
    particles.draw(system, camera());
    auto frame = r().readPixels(0, 0, kW, kH);
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_TRUE(testing::near(pixelAt(*frame, 100, 60), 255, 128, 0, 12));
    // Additive blue on black shows the chunk's coverage: 0.9 x 255 is about 230.
    EXPECT_TRUE(testing::near(pixelAt(*frame, 300, 60), 0, 0, 230, 12));  // a chunk of 0.9 coverage
    // (100, 40) is 20 pixels above the orange centre, outside its 12-pixel reach.
    EXPECT_TRUE(testing::near(pixelAt(*frame, 100, 40), 0, 0, 0));
    EXPECT_TRUE(testing::near(pixelAt(*frame, 200, 60), 0, 0, 0));
}

}  // namespace
}  // namespace talmire::render
