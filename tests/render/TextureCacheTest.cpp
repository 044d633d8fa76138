/*
 * Tests TextureRegion's texture coordinates, the default atlas page size, and TextureCache.
 * TextureCache turns decoded images into drawable regions, either packed into shared atlas pages
 * or, when an image is larger than a page, in a texture of its own. Uploads go whole rows at a
 * time under a per-frame byte budget, and beginFrame opens each new frame's allowance. get returns
 * null, with the path reported as uploading, until every row is in place. Images come from
 * MemoryImageHandle, which counts as loaded only after decode.
 */
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "support/MemoryImageHandle.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::MemoryImageHandle;
using testing::near;
using testing::pixelAt;
using testing::rowGradient;
using testing::solidImage;
using testing::TestWindow;

TEST(TextureRegion, QuadTakesNormalisedCoordinatesOfItsPart) {
    // The fields are texture 5, position (64, 0), size 64 x 64, in a 256 x 256 texture. A 32 x 32
    // part at the region's origin gives u from 64/256 = 0.25 to 96/256 = 0.375, and v from 0 to
    // 32/256 = 0.125. The last two arguments only place the quad.
    const TextureRegion region{5, 64, 0, 64, 64, 256, 256};
    const Quad q = region.quad(0, 0, 32, 32, 100, 50);
    EXPECT_EQ(q.texture, 5);
    EXPECT_FLOAT_EQ(q.x, 100);
    EXPECT_FLOAT_EQ(q.y, 50);
    EXPECT_FLOAT_EQ(q.w, 32);
    EXPECT_FLOAT_EQ(q.h, 32);
    EXPECT_FLOAT_EQ(q.u0, 0.25f);
    EXPECT_FLOAT_EQ(q.v0, 0.0f);
    EXPECT_FLOAT_EQ(q.u1, 0.375f);
    EXPECT_FLOAT_EQ(q.v1, 0.125f);
    EXPECT_EQ(q.colour, 0xffffffffu);
    EXPECT_EQ(q.rotation, 0);
    EXPECT_EQ(q.blend, 0);

    // A frame of a sprite sheet inside the region.
    const Quad frame = TextureRegion{5, 2, 2, 96, 32, 100, 50}.quad(48, 16, 16, 16, 0, 0);
    EXPECT_FLOAT_EQ(frame.u0, 0.5f);
    EXPECT_FLOAT_EQ(frame.v0, 0.36f);
    EXPECT_FLOAT_EQ(frame.u1, 0.66f);
    EXPECT_FLOAT_EQ(frame.v1, 0.68f);
}

TEST(TextureCache, DefaultPageSizeFollowsTheRendererUpTo4096) {
    struct Case {
        int maxTexture, page;
    } cases[] = {{0, 4096}, {-3, 4096}, {1, 1}, {2048, 2048}, {4096, 4096}, {4097, 4096}, {16384, 4096}};
    for (const auto& c : cases) EXPECT_EQ(defaultPageSize(c.maxTexture), c.page) << c.maxTexture;
}

class TextureCacheWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.ok()) << SDL_GetError(); }
    Renderer& r() { return *w.renderer; }

    // Copies the region's texels 1:1 to (dx, dy) on black and reads the window back. A plain
    // copy, because SDL's software renderer (the sanitized build's) samples geometry drawn from
    // part of a texture up to a texel off.
    assets::Image drawn(const TextureRegion& region, int dx, int dy) {
        r().setTarget(0);
        r().clear(0xff000000);
        // The copy goes through the window's SDL renderer directly, looking up the SDL texture
        // behind the region's id.
        const SDL_Rect from{region.x, region.y, region.w, region.h};
        const SDL_Rect to{dx, dy, region.w, region.h};
        EXPECT_EQ(SDL_RenderCopy(SDL_GetRenderer(w.window), r().findTexture(region.texture), &from, &to), 0);
        auto image = r().readPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : assets::Image{};
    }

    // Frames (beginFrame plus a few gets each) until the image is drawable; 0 if never within 50.
    static int framesUntilReady(TextureCache& cache, const MemoryImageHandle& image) {
        for (int frame = 1; frame <= 50; ++frame) {
            // The first frame needs no beginFrame: a new cache can upload at once.
            if (frame > 1) cache.beginFrame();
            const TextureRegion* region = nullptr;
            // Up to three gets a frame: the counts in the table show that asking again within a
            // frame does not buy more rows.
            for (int call = 0; call < 3 && !region; ++call) region = cache.get(image);
            if (region) return frame;
            // Until the region is ready, the path must be reported as uploading.
            EXPECT_TRUE(cache.isUploading(image.path()));
        }
        return 0;
    }

    TestWindow w;
};

TEST_F(TextureCacheWindow, UploadsWholeRowsUnderTheFrameBudget) {
    struct Case {
        std::size_t budget;
        int w, h;
        int frames;
    } cases[] = {
        {4194304, 1024, 2048, 2},  // 1024 rows of 4096 bytes a frame
        {100, 1024, 3, 3},         // less than a row left still lets one row through, then nothing
        {2 * 4096 + 1, 1024, 5, 2},  // two rows, then the last byte lets a third through
        {0, 1024, 2048, 1},  // no limit
        {4096, 20, 10, 1},   // a small image in an atlas page
    };
    for (const auto& c : cases) {
        TextureCache cache(r(), 2048);
        cache.setUploadBudget(c.budget);
        MemoryImageHandle image("img/" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
        image.decode(solidImage(c.w, c.h, 10, 20, 30));
        EXPECT_EQ(framesUntilReady(cache, image), c.frames) << c.budget << " " << c.w << "x" << c.h;
        // Once drawable, the image is no longer reported as uploading.
        EXPECT_FALSE(cache.isUploading(image.path()));
    }
}

TEST_F(TextureCacheWindow, RowsUploadedOverSeveralFramesLandInPlace) {
    TextureCache cache(r(), 64);
    // A 20-pixel row is 80 bytes, so each frame moves two rows plus the part-row that the leftover
    // 40 bytes lets through. The two images share the budget across frames.
    cache.setUploadBudget(200);  // two and a half rows of 20 pixels
    MemoryImageHandle tall("tall.png"), wide("wide.png");
    tall.decode(rowGradient(20, 12, 0));
    wide.decode(rowGradient(30, 5, 200));

    const TextureRegion* tallRegion = nullptr;
    const TextureRegion* wideRegion = nullptr;
    for (int frame = 0; frame < 20 && !(tallRegion && wideRegion); ++frame) {
        cache.beginFrame();
        tallRegion = cache.get(tall);
        wideRegion = cache.get(wide);
    }
    ASSERT_TRUE(tallRegion && wideRegion);
    EXPECT_EQ(tallRegion->texture, wideRegion->texture);  // one atlas page
    EXPECT_EQ(cache.pageCount(), 1);
    // The first image in a page sits at (2, 2), not at the page's corner.
    EXPECT_EQ((std::pair{tallRegion->x, tallRegion->y}), (std::pair{2, 2}));
    EXPECT_EQ(tallRegion->textureW, 64);

    for (const auto* region : {tallRegion, wideRegion}) {
        const auto image = drawn(*region, 40, 30);
        const int blue = region == tallRegion ? 0 : 200;
        for (int y = 0; y < region->h; ++y) {
            // In each row, y has red y x 10 and green 255 - y x 10, with the image's own blue.
            // Checking both end columns of every row shows that rows sent in different frames
            // landed at the right offset.
            for (int x : {0, region->w - 1}) {
                EXPECT_TRUE(near(pixelAt(image, 40 + x, 30 + y), y * 10, 255 - y * 10, blue))
                    << "row " << y << " column " << x << " of the " << (blue ? "wide" : "tall") << " image";
            }
        }
    }
}

TEST_F(TextureCacheWindow, ImagesLargerThanAPageGetATextureOfTheirOwn) {
    TextureCache cache(r(), 64);
    MemoryImageHandle big("big.png"), small("small.png");
    big.decode(solidImage(100, 10, 0, 255, 0));
    small.decode(solidImage(8, 8, 255, 0, 0));

    const TextureRegion* region = cache.get(big);
    ASSERT_TRUE(region);
    const int ownTexture = region->texture;
    // 100 pixels is wider than the 64-pixel page, so the image gets a 100 x 10 texture of its own
    // and no page is created.
    EXPECT_EQ((std::array{region->x, region->y, region->textureW, region->textureH}), (std::array{0, 0, 100, 10}));
    EXPECT_EQ(cache.pageCount(), 0);
    // Drawn at (10, 10), the last texel (99, 9) lands at 109,19.
    EXPECT_TRUE(near(pixelAt(drawn(*region, 10, 10), 109, 19), 0, 255, 0));

    // Releasing an image that has its own texture destroys that texture. The next get makes a new
    // one with a new id, since ids are not reused.
    cache.release(big.path());
    EXPECT_EQ(r().findTexture(ownTexture), nullptr);
    region = cache.get(big);
    ASSERT_TRUE(region);
    EXPECT_NE(region->texture, ownTexture);

    // An image in an atlas page keeps its place.
    const TextureRegion* inPage = cache.get(small);
    ASSERT_TRUE(inPage);
    const TextureRegion before = *inPage;
    // Releasing an image held in a page, or a path never seen, leaves the page as it is. The same
    // image comes back at the same texture and position.
    cache.release(small.path());
    cache.release("never-seen.png");
    const TextureRegion* again = cache.get(small);
    ASSERT_TRUE(again);
    EXPECT_EQ((std::array{again->texture, again->x, again->y}), (std::array{before.texture, before.x, before.y}));
}

TEST_F(TextureCacheWindow, AnImageTheRendererCannotHoldStaysFailed) {
    const int limit = r().maxTextureSize();
    if (limit <= 0) GTEST_SKIP() << "the renderer reports no maximum texture size";
    TextureCache cache(r(), 64);
    MemoryImageHandle huge("huge.png");
    huge.decode(solidImage(limit + 1, 1, 1, 2, 3));
    // An image one pixel wider than the renderer allows never gets a region, and the failure is
    // remembered: it is not left uploading for a retry.
    EXPECT_EQ(cache.get(huge), nullptr);
    EXPECT_EQ(cache.get(huge), nullptr);
    EXPECT_FALSE(cache.isUploading(huge.path()));
}

TEST_F(TextureCacheWindow, ImagesNotYetDecodedLeaveNoTrace) {
    TextureCache cache(r(), 64);
    MemoryImageHandle loading("loading.png");
    // An image still loading makes get return null without recording anything: nothing is
    // uploading and no page exists. An empty path gives null too.
    EXPECT_EQ(cache.get(loading), nullptr);
    EXPECT_FALSE(cache.isUploading(loading.path()));
    EXPECT_EQ(cache.pageCount(), 0);
    EXPECT_EQ(cache.get(MemoryImageHandle("")), nullptr);

    loading.decode(solidImage(4, 4, 9, 9, 9));
    // Once decoded, the small image becomes drawable on the very next get.
    EXPECT_NE(cache.get(loading), nullptr);
}

}  // namespace
}  // namespace talmire::render
