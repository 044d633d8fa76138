#include "render/TintCache.h"

#include <gtest/gtest.h>

#include <chrono>

#include "assets/AssetHandle.h"
#include "render/TextureCache.h"
#include "render/Renderer.h"
#include "support/MemoryImageHandle.h"
#include "support/Patience.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::MemoryImageHandle;
using testing::near;
using testing::pixelAt;
using testing::rowGradient;
using testing::solidImage;
using testing::TestWindow;

constexpr std::uint32_t kOrange = 0x7f0080ff;  // red ff, green 80, blue 00; alpha 7f

TEST(TintKey, PathThenColourBytesThenMode) {
    EXPECT_EQ(tintKey("chars/hair.png", kOrange, 1), "chars/hair.png|ff8000|1");
    EXPECT_EQ(tintKey("a.png", 0xff000000, 0), "a.png|000000|0");
    EXPECT_EQ(tintKey("a.png", 0x00123456, 255), "a.png|563412|255");
}

class TintCacheWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.ok()) << SDL_GetError(); }
    Renderer& r() { return *w.renderer; }

    // A cache without a worker: tests recolour pending jobs themselves.
    static TintCacheOptions small(int pageSize, int pages, std::size_t uploadBudget = 0) {
        TintCacheOptions options;
        options.pageSize = pageSize;
        options.byteBudget = static_cast<std::size_t>(pageSize) * pageSize * 4 * pages;
        options.worker = false;
        options.uploadBudget = uploadBudget;
        return options;
    }

    // Copies the region's texels 1:1 to (dx, dy) on black and reads the window back. A plain
    // copy, because SDL's software renderer (the sanitized build's) samples geometry drawn from
    // part of a texture up to a texel off.
    assets::Image drawn(const TextureRegion& region, int dx, int dy) {
        r().setTarget(0);
        r().clear(0xff000000);
        const SDL_Rect from{region.x, region.y, region.w, region.h};
        const SDL_Rect to{dx, dy, region.w, region.h};
        EXPECT_EQ(SDL_RenderCopy(SDL_GetRenderer(w.window), r().findTexture(region.texture), &from, &to), 0);
        auto image = r().readPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : assets::Image{};
    }

    TestWindow w;
};

TEST_F(TintCacheWindow, RequestRecolourPlaceAndDraw) {
    TintCache cache(r(), small(64, 4));
    MemoryImageHandle body("body.png");

    // Still loading: nothing is recorded, so nothing is recoloured.
    EXPECT_EQ(cache.get(body, kOrange, 1), nullptr);
    EXPECT_EQ(cache.recolourPending(), 0);

    body.decode(solidImage(10, 6, 255, 255, 255));
    EXPECT_EQ(cache.get(body, kOrange, 1), nullptr);
    EXPECT_EQ(cache.get(body, kOrange, 1), nullptr);  // asked once only
    EXPECT_EQ(cache.recolourPending(), 1);

    const TextureRegion* region = cache.get(body, kOrange, 1);
    ASSERT_TRUE(region);
    EXPECT_EQ((std::array{region->x, region->y, region->w, region->h, region->textureW}),
              (std::array{2, 2, 10, 6, 64}));
    EXPECT_EQ(cache.heldBytes(), 10u * 6 * 4);
    EXPECT_TRUE(near(pixelAt(drawn(*region, 20, 20), 25, 23), 255, 128, 0));

    // Another mode of the same image is another entry, in the same page.
    EXPECT_EQ(cache.get(body, kOrange, 3), nullptr);
    EXPECT_EQ(cache.recolourPending(), 1);
    const TextureRegion* white = cache.get(body, kOrange, 3);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->texture, region->texture);
    EXPECT_EQ(cache.pageCount(), 1);
    EXPECT_TRUE(near(pixelAt(drawn(*white, 20, 20), 25, 23), 255, 255, 255));
}

TEST_F(TintCacheWindow, ImagesTooLargeForAPageGetATextureOfTheirOwn) {
    struct Case {
        int w, h;
        int textureW;
    } cases[] = {{60, 10, 64}, {61, 10, 61}, {10, 61, 10}};
    TintCache cache(r(), small(64, 4));
    for (const auto& c : cases) {
        MemoryImageHandle image("img" + std::to_string(c.w) + "x" + std::to_string(c.h));
        image.decode(solidImage(c.w, c.h, 1, 2, 3));
        cache.get(image, kOrange, 0);
        cache.recolourPending();
        const TextureRegion* region = cache.get(image, kOrange, 0);
        ASSERT_TRUE(region) << c.w << "x" << c.h;
        EXPECT_EQ(region->textureW, c.textureW) << c.w << "x" << c.h;
    }
    EXPECT_EQ(cache.pageCount(), 1);
}

// One page, held by image A; B does not fit beside it and waits for the page.
TEST_F(TintCacheWindow, AFullPageIsReusedWhenUnusedOrAfterThirtyFramesOfWaiting) {
    for (const bool keepUsingA : {false, true}) {
        TintCache cache(r(), small(64, 1));
        MemoryImageHandle a("a.png"), b("b.png");
        a.decode(solidImage(40, 40, 255, 0, 0));
        b.decode(solidImage(40, 40, 0, 0, 255));
        cache.get(a, kOrange, 0);
        cache.recolourPending();
        ASSERT_TRUE(cache.get(a, kOrange, 0));
        cache.get(b, kOrange, 0);
        cache.recolourPending();

        int frame = 1;
        const TextureRegion* region = nullptr;
        while (!region && frame < 100) {
            cache.beginFrame();
            ++frame;
            if (keepUsingA) {
                const bool aDrawn = cache.get(a, kOrange, 0) != nullptr;
                EXPECT_EQ(aDrawn, frame < 32) << "frame " << frame;
            }
            region = cache.get(b, kOrange, 0);
        }
        // B is first deferred at frame 2. While A stays visible, B may only take the page 30
        // frames later; otherwise at the first frame the page was not used in the frame before.
        EXPECT_EQ(frame, keepUsingA ? 32 : 3);
        ASSERT_TRUE(region);
        EXPECT_EQ(cache.pageCount(), 1);
        EXPECT_EQ(cache.heldBytes(), 40u * 40 * 4);
        EXPECT_TRUE(near(pixelAt(drawn(*region, 0, 0), 39, 39), 0, 0, 255));

        // A was evicted and is asked for again.
        EXPECT_EQ(cache.get(a, kOrange, 0), nullptr);
        EXPECT_EQ(cache.recolourPending(), 1);
    }
}

TEST_F(TintCacheWindow, APageIsReusedOnlyAfterItsUploadsAreDone) {
    // Each image takes 50 frames to upload at one row a frame; B needs A's page.
    TintCache cache(r(), small(64, 1, 50 * 4));
    MemoryImageHandle a("a.png"), b("b.png");
    a.decode(rowGradient(50, 50, 0));
    b.decode(rowGradient(50, 50, 200));
    cache.get(a, kOrange, 0);
    cache.get(b, kOrange, 0);
    cache.recolourPending();

    const TextureRegion* regionB = nullptr;
    for (int frame = 0; frame < 200 && !regionB; ++frame) {
        cache.beginFrame();
        regionB = cache.get(b, kOrange, 0);
    }
    ASSERT_TRUE(regionB);
    const auto image = drawn(*regionB, 0, 0);
    for (int y = 0; y < 50; ++y)
        EXPECT_TRUE(near(pixelAt(image, 25, y), y * 10 % 256, 255 - y * 10 % 256, 200)) << "row " << y;
    EXPECT_EQ(cache.get(a, kOrange, 0), nullptr);
    EXPECT_EQ(cache.heldBytes(), 50u * 50 * 4);
}

TEST_F(TintCacheWindow, TrimsLeastRecentlyUsedOverTheByteBudget) {
    // Pages of 16 pixels hold 1,024 bytes; images of 20 x 20 (1,600 bytes) get textures of their own.
    TintCache cache(r(), small(16, 1));
    MemoryImageHandle a("a.png"), b("b.png"), c("c.png"), d("d.png");
    for (auto* image : {&a, &b, &c, &d}) image->decode(solidImage(20, 20, 9, 9, 9));

    for (auto* image : {&a, &b, &c}) cache.get(*image, kOrange, 1);
    cache.recolourPending();
    const int textureA = cache.get(a, kOrange, 1)->texture;
    const int textureB = cache.get(b, kOrange, 1)->texture;
    ASSERT_TRUE(cache.get(c, kOrange, 1));
    EXPECT_EQ(cache.heldBytes(), 3u * 1600);  // nothing trimmed: all used this frame

    for (int frame = 0; frame < 2; ++frame) {
        cache.beginFrame();
        ASSERT_TRUE(cache.get(c, kOrange, 1));
    }
    cache.beginFrame();
    cache.get(d, kOrange, 1);
    cache.recolourPending();
    ASSERT_TRUE(cache.get(d, kOrange, 1));

    // A and B were last used three frames ago; C in the previous frame stops the trimming.
    EXPECT_EQ(cache.heldBytes(), 2u * 1600);
    EXPECT_EQ(r().findTexture(textureA), nullptr);
    EXPECT_EQ(r().findTexture(textureB), nullptr);
    EXPECT_TRUE(cache.get(c, kOrange, 1));
    EXPECT_EQ(cache.get(a, kOrange, 1), nullptr);
    EXPECT_EQ(cache.get(b, kOrange, 1), nullptr);
    EXPECT_EQ(cache.recolourPending(), 2);
}

TEST_F(TintCacheWindow, ARecolourWithoutASourceImageStaysNull) {
    TintCache cache(r(), small(64, 1));
    MemoryImageHandle gone("gone.png");
    gone.decode(solidImage(8, 8, 1, 1, 1));
    cache.get(gone, kOrange, 1);
    gone.forget();  // the asset was dropped before the worker got to it
    cache.recolourPending();
    for (int frame = 0; frame < 3; ++frame) {
        cache.beginFrame();
        EXPECT_EQ(cache.get(gone, kOrange, 1), nullptr);
    }
    EXPECT_EQ(cache.recolourPending(), 0);
    EXPECT_EQ(cache.heldBytes(), 0u);
}

TEST_F(TintCacheWindow, TheWorkerRecoloursAndIsJoinedWithJobsPending) {
    TintCacheOptions options = small(256, 4);
    options.worker = true;
    MemoryImageHandle body("body.png");
    body.decode(solidImage(32, 32, 255, 255, 255));
    std::vector<MemoryImageHandle> queued;
    {
        TintCache cache(r(), options);
        cache.get(body, kOrange, 1);
        // The worker is a real thread: poll frame by frame until its result arrives.
        const TextureRegion* region = nullptr;
        testsupport::waitUntil(
            [&] { return region != nullptr; },
            [&] {
                cache.beginFrame();
                region = cache.get(body, kOrange, 1);
            },
            std::chrono::milliseconds(1));
        ASSERT_TRUE(region);
        EXPECT_TRUE(near(pixelAt(drawn(*region, 0, 0), 5, 5), 255, 128, 0));

        // Leave plenty of work behind; destruction must still stop and join the worker.
        for (int i = 0; i < 40; ++i) {
            queued.emplace_back("big" + std::to_string(i));
            queued.back().decode(solidImage(512, 512, 7, 7, 7));
            cache.get(queued.back(), kOrange, 2);
        }
    }
    // Jobs dropped with the cache no longer hold their images.
    for (const auto& image : queued) EXPECT_EQ(image.sharers(), 1);
}

// The caches take the asset store's own handles as they come.
TEST_F(TintCacheWindow, BothCachesTakeAssetStoreHandles) {
    auto entry = std::make_shared<assets::detail::AssetEntry>();
    entry->path = "chars/body.png";
    const assets::AssetHandle handle(entry);
    TextureCache textures(r(), 64);
    TintCache tints(r(), small(64, 1));
    EXPECT_EQ(textures.get(handle), nullptr);
    EXPECT_EQ(tints.get(handle, kOrange, 3), nullptr);
    EXPECT_EQ(tints.recolourPending(), 0);

    entry->image = {4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0x40)};
    entry->state.store(assets::AssetState::Ready, std::memory_order_release);
    EXPECT_NE(textures.get(handle), nullptr);
    EXPECT_EQ(tints.get(handle, kOrange, 3), nullptr);
    EXPECT_EQ(tints.recolourPending(), 1);
    EXPECT_NE(tints.get(handle, kOrange, 3), nullptr);
}

}  // namespace
}  // namespace talmire::render
