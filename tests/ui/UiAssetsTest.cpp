/*
 * Tests load UiAssets from the assets_ui folder under TALMIRE_SOURCE_DIR through a test window's
 * renderer and check the Theme it builds. They also check that unloading releases the atlas
 * texture. One test rebuilds a folder step by step and checks the error for each missing or broken
 * file, in load order: the font first, then the panel art. The last test reads panel.png directly,
 * with no renderer.
 */
#include "ui/UiAssets.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "assets/Image.h"
#include "render/Renderer.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"

namespace talmire::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(TALMIRE_SOURCE_DIR) / "assets_ui";

TEST(UiAssets, LoadsTheShippedFolder) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    auto assets = UiAssets::load(*window.renderer, kAssets);
    ASSERT_TRUE(assets) << assets.error();
    const Theme& theme = (*assets)->theme();
    // The theme points at the font held by the assets themselves, so the theme must not outlive
    // them.
    EXPECT_EQ(theme.font, &(*assets)->font());
    EXPECT_NE(theme.font->texture(), 0);
    EXPECT_EQ(theme.font->pixelHeight(), 18);
    // The panel art lies in the glyph atlas.
    EXPECT_EQ(theme.panelArt.texture, theme.font->texture());
    EXPECT_EQ(theme.panelArt.w, 48);
    EXPECT_EQ(theme.panelArt.h, 48);
    // A source width equal to the atlas size means the panel art's coordinates are taken within
    // the shared glyph atlas.
    EXPECT_EQ(theme.panelArt.textureW, Font::kAtlasSize);
    EXPECT_EQ(theme.sliceBorder, 16);
    EXPECT_EQ(theme.textColor, 0xffdce6ebu);
    EXPECT_EQ(theme.closeRingColor, 0xff0e123cu);

    const int atlas = theme.font->texture();
    // Destroying the assets must take the atlas out of the renderer; findTexture then finds
    // nothing under the old id.
    assets->reset();
    EXPECT_EQ(window.renderer->findTexture(atlas), nullptr);
}

TEST(UiAssets, FailuresNameWhatIsMissingOrBroken) {
    talmire::testing::TestWindow window;
    ASSERT_TRUE(window.ok());
    const testsupport::TempDir temp;
    const fs::path& folder = temp.path();
    fs::create_directories(folder / "fonts");
    const fs::path font = folder / "fonts" / "Barlow-Regular.ttf";
    const fs::path panel = folder / "panel.png";

    // Only the empty fonts folder exists, so loading stops at the font, and the message carries
    // its full path.
    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "cannot open font " + font.string());

    std::ofstream(font) << "not a font at all";
    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "not a TrueType font: " + font.string());

    fs::copy_file(kAssets / "fonts" / "Barlow-Regular.ttf", font, fs::copy_options::overwrite_existing);
    // With a valid font in place, the failure moves on to the panel art, showing the font is
    // loaded before the art is looked for.
    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "UI panel art: cannot open " + panel.string());

    // A PNG signature followed by junk gets past the open and fails in decoding; only the prefix
    // is checked, since the decoder's own wording follows it.
    std::ofstream(panel) << "\x89PNG\r\n\x1a\n broken";
    const auto broken = UiAssets::load(*window.renderer, folder);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("UI panel art: image decode failed: ")) << broken.error();

    fs::copy_file(kAssets / "panel.png", panel, fs::copy_options::overwrite_existing);
    // These two files are all a folder needs for a successful load.
    EXPECT_TRUE(UiAssets::load(*window.renderer, folder));
}

// What a panel holds may start 6 pixels inside its frame (the party frames' title does): the
// frame art's corners keep their ornaments within that margin, so inside it every corner pixel
// is the panel's plain fill, as the middle column of the same row is.
TEST(UiAssets, PanelCornersAreBareInsideTheMargin) {
    const auto art = assets::loadImageFile(kAssets / "panel.png");
    ASSERT_TRUE(art) << art.error();
    ASSERT_EQ(art->width, 48);
    const auto at = [&](int x, int y) {
        // Pixels are RGBA, four bytes each, row by row across 48 columns: (6, 6) starts at (6 * 48
        // + 6) * 4 = 1176.
        const std::size_t i = (static_cast<std::size_t>(y) * 48 + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 4>{art->pixels[i], art->pixels[i + 1], art->pixels[i + 2], art->pixels[i + 3]};
    };
    constexpr int kMargin = 6, kCorner = 16;
    for (int y = kMargin; y < kCorner; ++y) {
        for (int x = kMargin; x < kCorner; ++x) {
            // Each (x, y) is mirrored into all four corners, and each pixel is compared with
            // column 24 of its own row, so a fill that shades from top to bottom still passes.
            for (const auto& [cx, cy] : {std::pair{x, y}, {47 - x, y}, {x, 47 - y}, {47 - x, 47 - y}})
                EXPECT_EQ(at(cx, cy), at(24, cy)) << "corner pixel " << cx << "," << cy;
        }
    }
}

}  // namespace
}  // namespace talmire::ui
