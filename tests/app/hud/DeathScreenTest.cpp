#include "app/hud/DeathScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ImageUpload.h"
#include "render/TextureRegion.h"
#include "support/TestWindow.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using talmire::testing::near;
using talmire::testing::pixelAt;
using talmire::testing::TestWindow;

constexpr int kScreenWidth = 400, kScreenHeight = 300;
constexpr std::uint32_t kGreen = 0xff00ff00u;
constexpr std::uint32_t kRed = 0xff0000ffu;

// A w x h picture whose left half is `left` and right half `right`.
assets::Image halves(int w, int h, std::uint32_t left, std::uint32_t right) {
    assets::Image image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = x < w / 2 ? left : right;
            for (int k = 0; k < 4; ++k) image.pixels.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
        }
    return image;
}

struct DeathScreenTest : ::testing::Test {
    TestWindow window{kScreenWidth, kScreenHeight};
    ui::Theme theme;
    std::unique_ptr<ui::UiRoot> root;
    DeathScreen* screen = nullptr;
    std::vector<int> textures;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        root = std::make_unique<ui::UiRoot>(theme);
        screen = root->rootWidget.add<DeathScreen>();
        screen->visible = true;
        fit(kScreenWidth, kScreenHeight);
    }
    void TearDown() override {
        root.reset();
        for (int t : textures) window.renderer->destroyTexture(t);
    }

    void fit(int w, int h) {
        root->setSize(static_cast<float>(w), static_cast<float>(h));
        screen->fitToScreen(root->rootWidget.rect);
        root->setSize(static_cast<float>(w), static_cast<float>(h));
    }

    render::TextureRegion upload(const assets::Image& image) {
        const int t = uploadImage(*window.renderer, image);
        textures.push_back(t);
        return {t, 0, 0, image.width, image.height, image.width, image.height};
    }

    // Drawn over white, so that the screen's dimming shows as a grey.
    assets::Image frame() {
        window.renderer->clear(0xffffffffu);
        root->render(*window.renderer);
        auto image = window.renderer->readPixels(0, 0, kScreenWidth, kScreenHeight);
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::move(*image) : assets::Image{};
    }

    void click(const ui::Widget& widget) {
        const int x = static_cast<int>(widget.rect.x + widget.rect.w / 2);
        const int y = static_cast<int>(widget.rect.y + widget.rect.h / 2);
        root->handleEvent(ui::testing::motionEvent(x, y));
        root->handleEvent(ui::testing::downEvent(x, y));
        root->handleEvent(ui::testing::upEvent(x, y));
    }
};

// White under black at alpha 200.
bool dimmed(const assets::Image& image, int x, int y) { return near(pixelAt(image, x, y), 55, 55, 55, 4); }
bool green(const assets::Image& image, int x, int y) { return near(pixelAt(image, x, y), 0, 255, 0, 4); }

TEST_F(DeathScreenTest, ThePictureStandsAboveTheTitleNeverEnlargedAtMostHalfTheScreenWide) {
    EXPECT_EQ(screen->anchor, 0);
    EXPECT_EQ(screen->rect, (ui::Rect{0, 0, kScreenWidth, kScreenHeight}));
    EXPECT_EQ(screen->title->text, "YOU DIED!");
    EXPECT_EQ(screen->title->offset, (ui::Rect{0, 24, 400, 40}));
    EXPECT_EQ(screen->respawnButton->offset, (ui::Rect{0, 84, 180, 40}));

    // On 400 x 300 the picture's bottom is at 150 + 24 - 20 - 8 = 146 and the room above it
    // reaches up to 24: 122 px.
    const struct Case {
        int w, h;
        ui::Rect placed;
    } cases[] = {
        {100, 50, {150, 96, 100, 50}},     // small: drawn as it is
        {800, 100, {100, 121, 200, 25}},   // wide: half the screen
        {100, 244, {175, 24, 50, 122}},    // tall: the room above the title
    };
    for (const Case& c : cases) {
        const render::TextureRegion region = upload(halves(c.w, c.h, kGreen, kGreen));
        screen->setArt(&region);
        EXPECT_EQ(screen->art.artWidth, c.w);
        const assets::Image image = frame();
        const int left = static_cast<int>(c.placed.x), top = static_cast<int>(c.placed.y);
        const int right = static_cast<int>(c.placed.x + c.placed.w), bottom = static_cast<int>(c.placed.y + c.placed.h);
        EXPECT_TRUE(green(image, left + 1, top + 1)) << c.w << "x" << c.h;
        EXPECT_TRUE(green(image, right - 2, bottom - 2)) << c.w << "x" << c.h;
        EXPECT_TRUE(dimmed(image, left - 2, top + 1)) << c.w << "x" << c.h;
        EXPECT_TRUE(dimmed(image, right + 1, bottom - 2)) << c.w << "x" << c.h;
        EXPECT_TRUE(dimmed(image, left + 1, top - 2)) << c.w << "x" << c.h;
        EXPECT_TRUE(dimmed(image, left + 1, bottom + 1)) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(dimmed(frame(), 5, 5)) << "the whole screen is dimmed";
}

TEST_F(DeathScreenTest, ARegionOfATextureIsDrawnAloneAndNoPictureWithoutOne) {
    // The right half of a red and green texture: only green shows.
    const render::TextureRegion whole = upload(halves(64, 32, kRed, kGreen));
    const render::TextureRegion rightHalf{whole.texture, 32, 0, 32, 32, 64, 32};
    screen->setArt(&rightHalf);
    EXPECT_EQ(screen->art.artWidth, 32);
    EXPECT_EQ(screen->art.artHeight, 32);
    assets::Image image = frame();
    EXPECT_TRUE(green(image, 185, 115));  // placed at (184, 114, 32, 32)
    EXPECT_TRUE(green(image, 214, 144));

    // Not loaded (yet): no picture, the size kept for when it comes.
    screen->setArt(nullptr);
    EXPECT_EQ(screen->art.texture, 0);
    EXPECT_EQ(screen->art.artWidth, 32);
    image = frame();
    EXPECT_TRUE(dimmed(image, 200, 130));

    // A screen too low for any room above the title draws no picture.
    screen->setArt(&rightHalf);
    fit(kScreenWidth, 40);
    image = frame();
    for (int y = 0; y < 40; y += 4) EXPECT_FALSE(green(image, 200, y)) << y;
}

TEST_F(DeathScreenTest, RespawnIsSentOnceUntilTheSceneClearsIt) {
    int sent = 0;
    bool connected = false;
    screen->onRespawn = [&] {
        ++sent;
        return connected;
    };

    // Not connected: the request is not sent, and the button may be clicked again.
    click(*screen->respawnButton);
    click(*screen->respawnButton);
    EXPECT_EQ(sent, 2);
    EXPECT_FALSE(screen->respawning);
    EXPECT_EQ(screen->respawnButton->label, "Respawn");

    connected = true;
    click(*screen->respawnButton);
    click(*screen->respawnButton);
    EXPECT_EQ(sent, 3) << "a second click while respawning sends nothing";
    EXPECT_TRUE(screen->respawning);
    EXPECT_EQ(screen->respawnButton->label, "Respawning...");

    screen->setRespawning(false);
    EXPECT_EQ(screen->respawnButton->label, "Respawn");
    click(*screen->respawnButton);
    EXPECT_EQ(sent, 4);

    // Without a callback a click does nothing.
    screen->setRespawning(false);
    screen->onRespawn = nullptr;
    click(*screen->respawnButton);
    EXPECT_FALSE(screen->respawning);

    // While shown it takes every click, even away from the button.
    EXPECT_TRUE(screen->isModal());
    EXPECT_TRUE(root->handleEvent(ui::testing::downEvent(5, 5)));
}

}  // namespace
}  // namespace talmire::app
