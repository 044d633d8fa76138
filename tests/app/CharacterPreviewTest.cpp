/*
 * Checks the character preview and the HUD image upload against a real renderer. The fixture
 * writes a layer manifest and PNG layers into an override folder and builds an asset store config
 * around it. drawUntil then polls update() and draw() until a condition on the drawn pixels holds.
 * Pixels are read back one at a time as 0xBBGGRR, so the edges of a scaled, centred figure can be
 * found exactly.
 */
#include "app/frontend/CharacterPreview.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "AppFixture.h"
#include "app/ImageUpload.h"
#include "render/Renderer.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

class CharacterPreviewTest : public AppTest {
protected:
    std::filesystem::path overrideDir() const { return folder->path() / "override"; }

    void writeFile(const std::string& path, const std::string& text) {
        const auto file = overrideDir() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // On a little-endian machine 0xff0000ff lays out as bytes ff, 00, 00, ff (opaque red), which
    // pixel() reads back as 0x0000ff.
    void writeImage(const std::filesystem::path& file, int w, int h, std::uint32_t rgba) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, rgba);
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, pixels.data(), w * 4));
    }

    assets::AssetStoreConfig storeConfig() {
        assets::AssetStoreConfig config;
        config.overrideDir = overrideDir();
        config.cacheDir = folder->path() / "preview-cache";
        config.shippedDir = folder->path() / "preview-shipped";
        config.clock = &clock;
        config.workers = 1;
        return config;
    }

    // Updates and draws until `done` says so; true when it did.
    bool drawUntil(CharacterPreview& preview, const game::LayeredAppearance* look, const ui::Rect& rect,
                   const std::function<bool()>& done) {
        // drawn keeps the condition false until one update and draw have run, so done() never
        // judges an undrawn target.
        bool drawn = false;
        return testsupport::waitUntil([&] { return drawn && done(); }, [&] {
            preview.update();
            renderer().setTarget(0);
            renderer().clear(0xff000000);
            preview.draw(look, "down", rect);
            drawn = true;
        });
    }

    render::Renderer& renderer() { return *app->renderer; }

    std::uint32_t pixel(int x, int y) {
        auto image = renderer().readPixels(x, y, 1, 1);
        // A failed read gives a value with its top byte set, which the three combined bytes cannot
        // produce, so every colour check then fails.
        if (!image) return 0xdeadbeef;
        return image->pixels[0] | image->pixels[1] << 8 | image->pixels[2] << 16;
    }

    std::unique_ptr<App> app;
};

TEST_F(CharacterPreviewTest, DrawsTheFigureAtAWholeScaleCentredOnceEveryLayerIsReady) {
    app = makeApp(false);
    ASSERT_TRUE(app);
    writeFile(CharacterPreview::kManifestPath, R"({"pieces": {"body_male": {"kind": "base", "bodies": {"male":
        {"image": "layers/body.png", "animations": {"idle_down": [{"x": 0, "y": 0, "w": 64, "h": 64}]}}}}}})");
    writeImage(overrideDir() / "layers" / "body.png", 64, 64, 0xff0000ff);  // red

    CharacterPreview preview(renderer(), storeConfig());
    game::LayeredAppearance look;
    look.body = "male";
    const ui::Rect rect{0, 0, 200, 300};
    ASSERT_TRUE(drawUntil(preview, &look, rect, [&] { return pixel(100, 150) == 0x0000ff; }))
        << "the figure never showed";
    EXPECT_TRUE(preview.hasManifest());
    // Scale 3: 192 x 192 at (4, 54).
    EXPECT_EQ(pixel(4, 54), 0x0000ffu);
    // 200 / 64 and 300 / 64 round down to 3 and 4, and the smaller is used. The last pixels are 4
    // + 191 = 195 and 54 + 191 = 245, and each zero check below lies one pixel past an edge.
    EXPECT_EQ(pixel(195, 245), 0x0000ffu);
    EXPECT_EQ(pixel(3, 54), 0u);
    EXPECT_EQ(pixel(196, 150), 0u);
    EXPECT_EQ(pixel(100, 53), 0u);
    EXPECT_EQ(pixel(100, 246), 0u);

    // A figure larger than its rect is still drawn, at scale 1.
    renderer().clear(0xff000000);
    // At scale 1 the offset is (20 − 64) / 2 = −22, so the figure spans −12 to 51 and covers the
    // origin.
    preview.draw(&look, "down", {10, 10, 20, 20});
    EXPECT_EQ(pixel(10 + (20 - 64) / 2, 10 + (20 - 64) / 2 + 10), 0u) << "left of the centred figure";
    EXPECT_EQ(pixel(0, 0), 0x0000ffu);

    // A costume, or no appearance, shows the silhouette.
    look.costume = true;
    renderer().clear(0xff000000);
    preview.draw(&look, "down", {0, 0, 100, 100});
    EXPECT_NE(pixel(50, 60), 0x0000ffu);
    EXPECT_NE(pixel(50, 60), 0u);
}

TEST_F(CharacterPreviewTest, TheSilhouetteStandsInUntilThereIsAManifest) {
    app = makeApp(false);
    ASSERT_TRUE(app);
    writeFile(CharacterPreview::kManifestPath, "{not json");
    CharacterPreview preview(renderer(), storeConfig());
    game::LayeredAppearance look;
    look.body = "male";
    ::testing::internal::CaptureStderr();
    const bool done = drawUntil(preview, &look, {0, 0, 100, 100}, [&] { return preview.manifestDone(); });
    for (int i = 0; i < 5; ++i) preview.update();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    EXPECT_FALSE(preview.hasManifest());
    std::size_t warnings = 0;
    for (std::size_t at = logged.find("[warn] layer manifest: "); at != std::string::npos;
         at = logged.find("[warn] layer manifest: ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << logged;
    EXPECT_NE(logged.find("[warn] layer manifest: invalid JSON\n"), std::string::npos) << logged;

    // The silhouette of a 100 x 100 rect: body (30, 40) 40 x 50, head (39, 15) 22 x 22.
    renderer().clear(0xff000000);
    preview.draw(&look, "down", {0, 0, 100, 100});
    // The test does not fix the silhouette's colour; it reads it here and compares the other
    // pixels with it.
    const std::uint32_t grey = pixel(50, 60);
    EXPECT_NE(grey, 0u);
    EXPECT_EQ(pixel(30, 40), grey);
    // The body spans x 30–69 and y 40–89, and the head x 39–60 and y 15–36. Each zero check lies
    // one pixel outside these, with rows 37–39 as the gap.
    EXPECT_EQ(pixel(69, 89), grey);
    EXPECT_EQ(pixel(29, 60), 0u);
    EXPECT_EQ(pixel(50, 90), 0u);
    EXPECT_EQ(pixel(39, 15), grey);
    EXPECT_EQ(pixel(60, 36), grey);
    EXPECT_EQ(pixel(50, 14), 0u);
    EXPECT_EQ(pixel(50, 38), 0u) << "a gap between head and body";
}

TEST_F(CharacterPreviewTest, ImagesBecomeTexturesOrAZeroId) {
    app = makeApp();
    ASSERT_TRUE(app);
    const auto file = folder->path() / "hud" / "radar.png";
    writeImage(file, 12, 7, 0xff00ff00);
    const HudTexture art = loadHudArt(renderer(), file);
    EXPECT_NE(art.texture, 0);
    EXPECT_EQ(art.width, 12);
    EXPECT_EQ(art.height, 7);

    const auto missing = folder->path() / "hud" / "missing.png";
    ::testing::internal::CaptureStderr();
    const HudTexture none = loadHudArt(renderer(), missing);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(none.texture, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_NE(logged.find("[warn] HUD art " + missing.string() + ": cannot open"), std::string::npos) << logged;

    assets::Image image{2, 2, std::vector<std::uint8_t>(16, 255)};
    EXPECT_NE(uploadImage(renderer(), image), 0);
    EXPECT_EQ(uploadImage(renderer(), assets::Image{}), 0);
    image.pixels.resize(4);  // fewer bytes than the size says
    // A 2 x 2 RGBA image needs 16 bytes, so 4 bytes yields id 0.
    EXPECT_EQ(uploadImage(renderer(), image), 0);
}

}  // namespace
}  // namespace talmire::app
