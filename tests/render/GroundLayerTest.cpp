/*
 * Checks the ground and background layers on a real software renderer. Each ground test builds a
 * small tilemap over a four-colour tileset and lets GroundLayer bake chunk textures and queue
 * animated tiles into a DrawList. The test then either submits the list and reads pixels back, or
 * inspects the layer's cached chunks directly. The cases cover the 16-cell chunk grid with its
 * narrow edge chunks, timed animation steps, rejection of unusable camera positions and tile
 * sizes, least-recently-used eviction past 24 chunks, and rebuilding after the renderer loses its
 * targets. The background test checks that tiling is aligned to the world origin and that the
 * frame clock advances and resets as expected.
 */
#include "render/GroundLayer.h"

#include <gtest/gtest.h>

#include <limits>

#include "render/BackgroundLayer.h"
#include "render/Renderer.h"
#include "support/TestWindow.h"

namespace talmire::render {
namespace {

using testing::near;
using testing::pixelAt;
using testing::TestWindow;

constexpr std::uint32_t kTileColours[] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xff00ffffu};  // red, green, blue, yellow

// A software renderer on a window of the given size, and a tileset of four 4 x 4 tiles in a row.
class GroundWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.window) << SDL_GetError();
        window.renderer.reset();
        auto created = Renderer::create({window.window, false, "software"});
        ASSERT_TRUE(created) << created.error();
        window.renderer = std::move(*created);
        // Pixel column x of the 16 x 4 strip takes colour x / 4, so tile n (0-based) covers x =
        // 4n..4n+3; for example, x = 9 is green.
        std::vector<std::uint32_t> pixels(16 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = kTileColours[x / 4];
        tilesetTexture = r().createTexture(16, 4, 0);
        ASSERT_NE(tilesetTexture, 0);
        ASSERT_TRUE(r().updateTexture(tilesetTexture, 0, 0, 16, 4, pixels.data(), 16 * 4));
        // The region spans the whole 16 x 4 texture, so tile offsets from the map are texture
        // coordinates as they stand.
        tileset = {tilesetTexture, 0, 0, 16, 4, 16, 4};
    }

    Renderer& r() { return *window.renderer; }

    // Tile ids 1..4 are the four colours.
    static assets::GroundTilemap makeMap(int width, int height, int fill) {
        assets::GroundTilemap map;
        map.width = width;
        map.height = height;
        map.tileSize = 4;
        // Id n samples tileset x = (n - 1) * 4, so id 3 is the blue column at x 8..11. Id 0 has no
        // entry, and the empty-cell check in the first test expects it to draw nothing.
        for (int id = 1; id <= 4; ++id) map.tiles[id] = {(id - 1) * 4, 0};
        // Cells are row-major, so cell (x, y) is index x + y * width, as the tests below index
        // them.
        map.cells.assign(static_cast<std::size_t>(width * height), fill);
        return map;
    }

    // A camera that shows world (0, 0) at the screen's top-left.
    static Camera cameraAt(int screenW, int screenH, double worldX = 0, double worldY = 0) {
        // A Camera holds the world point at the screen centre, so adding half the screen puts
        // (worldX, worldY) at the top-left; cameraAt(160, 120) centres on (80, 60).
        return Camera{screenW, screenH, worldX + screenW / 2, worldY + screenH / 2, 0, 0, 1.0};
    }

    // The order matters: the layer queues into the list, build sizes it to the window, and only
    // then is it submitted over a black clear, so any pixel the layer skips reads back as black.
    void drawFrame(GroundLayer& ground, const Camera& camera, std::int64_t now) {
        DrawList list;
        ground.draw(tileset, camera, now, list);
        list.build(static_cast<float>(TestWindow::kWidth), static_cast<float>(TestWindow::kHeight));
        r().setTarget(0);
        r().clear(0xff000000);
        r().submit(list);
    }

    TestWindow window;
    int tilesetTexture = 0;
    TextureRegion tileset;
};

TEST_F(GroundWindow, ChunksAndAnimatedTilesReachThePixels) {
    auto map = makeMap(40, 20, 1);
    // Cell (1, 17) covers pixels x 4..7, y 68..71, in the second row of 16-cell chunks.
    map.cells[1 + 17 * 40] = 2;    // a green tile in chunk (0, 1)
    map.cells[39 + 19 * 40] = 0;   // no tile in the last cell
    // Cell 5 is (5, 0), at pixels x 20..23; its colour is picked from its entry in animated
    // according to now, in steps of frameMs.
    map.frameMs = 200;
    map.frames = 4;
    map.animated[5] = {3, 4, 2};   // blue, yellow, green, blue
    GroundLayer ground(r());
    ground.setTilemap(&map);
    const Camera camera = cameraAt(160, 120);

    drawFrame(ground, camera, 1000);
    // 40 x 20 cells in 16-cell chunks gives ceil(40 / 16) = 3 columns and ceil(20 / 16) = 2 rows.
    ASSERT_EQ(ground.chunks().size(), 6u);  // columns 0..2, rows 0..1
    const GroundChunk& edge = ground.chunks().at({2, 1});
    // The last column and row hold only 40 - 32 = 8 and 20 - 16 = 4 cells, so the edge chunk is
    // clipped to 32 x 16 pixels instead of a full 64 x 64.
    EXPECT_EQ(edge.width, 8 * 4);
    EXPECT_EQ(edge.height, 4 * 4);
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels) << pixels.error();
    EXPECT_TRUE(near(pixelAt(*pixels, 2, 2), 255, 0, 0));
    EXPECT_TRUE(near(pixelAt(*pixels, 6, 70), 0, 255, 0));     // cell (1, 17)
    EXPECT_TRUE(near(pixelAt(*pixels, 22, 2), 0, 0, 255));     // the animated cell at step 0
    EXPECT_TRUE(near(pixelAt(*pixels, 158, 78), 0, 0, 0));     // the empty cell
    EXPECT_TRUE(near(pixelAt(*pixels, 150, 70), 255, 0, 0));   // inside the narrow edge chunk
    // The map is 20 cells x 4 = 80 pixels tall, so y = 100 is past its bottom.
    EXPECT_TRUE(near(pixelAt(*pixels, 100, 100), 0, 0, 0));    // below the map

    // Each entry gives the colour the animated cell should show when drawn at that time.
    const struct { std::int64_t now; int r, g, b; } steps[] = {
        {1200, 255, 255, 0}, {1400, 0, 255, 0}, {1600, 0, 0, 255}, {1800, 0, 0, 255},
    };
    for (const auto& s : steps) {
        drawFrame(ground, camera, s.now);
        // Only cell 5's 4 x 4 area is read, so (2, 2) is its centre.
        pixels = r().readPixels(20, 0, 4, 4);
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(near(pixelAt(*pixels, 2, 2), s.r, s.g, s.b)) << s.now;
    }
}

TEST_F(GroundWindow, AllAnimatedChunkHasNoTextureAndViewsOffTheMapDrawNothing) {
    auto map = makeMap(4, 4, 1);
    for (int cell = 0; cell < 16; ++cell) map.animated[cell] = {2};
    GroundLayer ground(r());
    ground.setTilemap(&map);
    DrawList list;
    ground.draw(tileset, cameraAt(160, 120), 0, list);
    ASSERT_EQ(ground.chunks().size(), 1u);
    // With every cell animated there is nothing static to bake, so the chunk keeps texture 0 and
    // each of the 16 cells is queued as its own layer.
    EXPECT_EQ(ground.chunks().begin()->second.texture, 0);
    EXPECT_EQ(list.layers().size(), 16u);  // the animated tiles alone

    // passCount must not move when the view misses the map on either axis, so off-map views cost
    // no chunk work.
    const std::uint64_t passes = ground.passCount();
    DrawList off;
    // A 160-wide view starting at world x -500 ends at -340, left of the map; the next call does
    // the same above it.
    ground.draw(tileset, cameraAt(160, 120, -500, 0), 0, off);
    ground.draw(tileset, cameraAt(160, 120, 0, -500), 0, off);
    EXPECT_TRUE(off.layers().empty());
    EXPECT_EQ(ground.passCount(), passes);
}

TEST_F(GroundWindow, HostileCameraPositionsAndTileSizesDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        int tileSize;
    } cases[] = {
        {nan, 0, 4},     {0, nan, 4},           {inf, 0, 4},   {-inf, 0, 4},       {0, inf, 4},
        {1e308, 0, 4},   {-1e308, -1e308, 4},   {3e9, 0, 4},   {0, -3e9, 4},       {0, 0, 2147483647},
        {0, 0, kMaxGroundTileSize + 1},
    };
    // Each case pairs one unusable camera centre or tile size with an otherwise valid map and
    // animated cell. Values like 3e9 overflow int pixel coordinates, and 2147483647 or
    // kMaxGroundTileSize + 1 exceed the allowed tile size. A fresh layer per case keeps one case
    // from leaving chunks behind for the next.
    for (const Case& c : cases) {
        auto map = makeMap(40, 20, 1);
        map.tileSize = c.tileSize;
        map.animated[5] = {3, 4};
        GroundLayer ground(r());
        ground.setTilemap(&map);
        DrawList list;
        ground.draw(tileset, Camera{160, 120, c.x, c.y, 0, 0, 1.0}, 0, list);
        EXPECT_TRUE(ground.chunks().empty()) << c.x << ", " << c.y << ", " << c.tileSize;
        EXPECT_TRUE(list.layers().empty()) << c.x << ", " << c.y << ", " << c.tileSize;
    }
}

TEST_F(GroundWindow, EvictsLeastRecentlyUsedBeyondTwentyFour) {
    auto map = makeMap(16 * 30, 16, 1);  // one row of 30 chunks, each 64 x 64 pixels
    GroundLayer ground(r());
    ground.setTilemap(&map);
    DrawList list;
    // A 1920-pixel view shows all 30 chunks at once. Chunks used in the current pass are kept even
    // beyond the limit of 24.
    ground.draw(tileset, cameraAt(30 * 64, 64), 0, list);
    EXPECT_EQ(ground.chunks().size(), 30u);  // all used in this pass: none evicted

    list.clear();
    // The view now covers only chunks 24..29. All 30 chunks share the same earlier use, so the six
    // evicted to get back to 24 are the lowest keys, 0..5.
    ground.draw(tileset, cameraAt(6 * 64, 64, 24 * 64, 0), 0, list);
    ASSERT_EQ(ground.chunks().size(), 24u);
    EXPECT_FALSE(ground.chunks().contains({5, 0}));  // the first six in key order went
    EXPECT_TRUE(ground.chunks().contains({6, 0}));
    EXPECT_TRUE(ground.chunks().contains({29, 0}));

    list.clear();
    // Chunks 0 and 1 are rebuilt. Among the least recently used chunks, 6..23, the two lowest
    // keys, 6 and 7, are the ones dropped.
    ground.draw(tileset, cameraAt(2 * 64, 64, 0, 0), 0, list);  // two new chunks push out the oldest two
    EXPECT_EQ(ground.chunks().size(), 24u);
    EXPECT_TRUE(ground.chunks().contains({0, 0}));
    EXPECT_FALSE(ground.chunks().contains({6, 0}));
    EXPECT_FALSE(ground.chunks().contains({7, 0}));
    EXPECT_TRUE(ground.chunks().contains({8, 0}));
}

TEST_F(GroundWindow, LostRenderTargetsMakeTheChunksAgain) {
    // Fill 3 is the blue tile, checked at (4, 4) after the rebuild.
    auto map = makeMap(20, 20, 3);
    GroundLayer ground(r());
    ground.setTilemap(&map);
    const Camera camera = cameraAt(160, 120);
    drawFrame(ground, camera, 0);
    const int before = ground.chunks().at({0, 0}).texture;
    ASSERT_NE(before, 0);

    SDL_Event event{};
    event.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&event);
    // The event is removed from the queue right after it is pushed; the layer must still treat the
    // chunks as lost before the next frame.
    SDL_FlushEvent(SDL_RENDER_TARGETS_RESET);
    drawFrame(ground, camera, 16);
    const int after = ground.chunks().at({0, 0}).texture;
    EXPECT_NE(after, before);
    // The rebuilt chunk gets a new texture id, and the old id no longer resolves in the renderer.
    EXPECT_EQ(r().findTexture(before), nullptr);  // the old texture was given back
    auto pixels = r().readPixels(0, 0, 8, 8);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(near(pixelAt(*pixels, 4, 4), 0, 0, 255));

    // A device reset must force the same rebuild as a lost render target.
    event.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&event);
    SDL_FlushEvent(SDL_RENDER_DEVICE_RESET);
    drawFrame(ground, camera, 32);
    EXPECT_NE(ground.chunks().at({0, 0}).texture, after);
}

TEST_F(GroundWindow, BackgroundTilesFromTheWorldOriginAndAnimates) {
    game::Spritesheet sheet;
    sheet.id = "sky";
    sheet.animations.push_back({"", "", {{1, 0, 0, 4, 4}, {2, 4, 0, 4, 4}, {3, 8, 0, 4, 4}}});
    BackgroundLayer background;
    DrawList list;
    // World origin at screen x 10: columns start at 10 - 3 x 4 = -2.
    const Camera camera{160, 120, 70, 60, 0, 0, 1.0};
    background.draw(sheet, tileset, camera, 0, list);
    ASSERT_FALSE(list.quads().empty());
    EXPECT_FLOAT_EQ(list.quads().front().x, -2);
    EXPECT_FLOAT_EQ(list.quads().front().y, 0);
    // Columns starting at x = -2 must reach 160: (160 + 2) / 4 = 40.5, rounded up to 41. Rows
    // starting at y = 0 need 120 / 4 = 30.
    EXPECT_EQ(list.quads().size(), 41u * 30u);

    // The steps run in order on the same layer; each gives the frame index expected after drawing
    // at that time.
    const struct { std::int64_t now; std::int64_t frame; } steps[] = {{79, 0}, {80, 1}, {250, 0}, {420, 2}, {1000, 0}};
    for (const auto& s : steps) {
        list.clear();
        background.draw(sheet, tileset, camera, s.now, list);
        EXPECT_EQ(background.frameIndex(), s.frame) << s.now;
    }
    // A different sheet id restarts the animation at frame 0, even at a later time.
    sheet.id = "other";
    list.clear();
    background.draw(sheet, tileset, camera, 2000, list);
    EXPECT_EQ(background.frameIndex(), 0);
}

}  // namespace
}  // namespace talmire::render
