#include "ui/UiAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    EXPECT_EQ(theme.font, &(*assets)->font());
    EXPECT_NE(theme.font->texture(), 0);
    EXPECT_EQ(theme.font->pixelHeight(), 18);
    // The panel art lies in the glyph atlas.
    EXPECT_EQ(theme.panelArt.texture, theme.font->texture());
    EXPECT_EQ(theme.panelArt.w, 48);
    EXPECT_EQ(theme.panelArt.h, 48);
    EXPECT_EQ(theme.panelArt.textureW, Font::kAtlasSize);
    EXPECT_EQ(theme.sliceBorder, 16);
    EXPECT_EQ(theme.textColor, 0xffdce6ebu);
    EXPECT_EQ(theme.closeRingColor, 0xff0e123cu);

    const int atlas = theme.font->texture();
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

    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "cannot open font " + font.string());

    std::ofstream(font) << "not a font at all";
    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "not a TrueType font: " + font.string());

    fs::copy_file(kAssets / "fonts" / "Barlow-Regular.ttf", font, fs::copy_options::overwrite_existing);
    EXPECT_EQ(testsupport::errorOf(UiAssets::load(*window.renderer, folder)), "UI panel art: cannot open " + panel.string());

    std::ofstream(panel) << "\x89PNG\r\n\x1a\n broken";
    const auto broken = UiAssets::load(*window.renderer, folder);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("UI panel art: image decode failed: ")) << broken.error();

    fs::copy_file(kAssets / "panel.png", panel, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(UiAssets::load(*window.renderer, folder));
}

}  // namespace
}  // namespace talmire::ui
