/*
 * Drives PaperdollDrawer through the world fixture's asset store, texture cache and tint cache.
 * Each test checks the status and quads a draw returns while manifests and layer images load, fail
 * or change. The fixture writes layer images for a "male" body and places a layered hero at (20,
 * 10), drawn through a camera that maps world to screen one to one. After every draw the tint
 * cache runs, so a recoloured image shows up on a later draw. The mounted tests add ride
 * manifests, tack images and a horse sheet, then follow the drawer's gallop clock.
 */
#include "render/PaperdollDrawer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "WorldFixture.h"

namespace talmire::render {
namespace {

using talmire::testing::near;
using talmire::testing::pixelAt;

class PaperdollDrawerTest : public fixtures::WorldFixture {
protected:
    void SetUp() override {
        fixtures::WorldFixture::SetUp();
        // Pieces of the "male" body with two 8 x 16 frames of "idle_down", side by side.
        for (const char* key : {"body_male", "underwear_male", "hair_short", "helm_iron", "helm_gold"}) {
            assets::LayerManifest::Body body;
            body.image = std::string("layers/") + key + ".png";
            // Every piece shares the same two idle_down frames, so all quads line up at the hero's
            // position.
            body.animations["idle_down"] = {{0, 0, 8, 16, 0, 0}, {8, 0, 8, 16, 0, 0}};
            manifest.pieces[key].bodies["male"] = body;
        }
        // The body is opaque white, underwear and hair are fully transparent, and the helm is
        // grey. No helm_gold image is written, so that piece starts out missing.
        writeImage("layers/body_male.png", 16, 16, 0xffffffff);
        writeImage("layers/underwear_male.png", 16, 16, 0x00000000);
        writeImage("layers/hair_short.png", 16, 16, 0x00000000);
        writeImage("layers/helm_iron.png", 16, 16, 0xff808080);

        hero.id = "hero";
        hero.x = 20;
        hero.y = 10;
        hero.is_layered = true;
        game::LayeredAppearance look;
        look.body = "male";
        look.race = "human";
        look.skinTint = "#00ff00";  // the body is recoloured green
        look.hair = "short";
        look.layers = {{"head", "helm_iron", ""}};
        hero.layered_appearance = look;
    }

    CharacterDrawStatus drawOnce(PaperdollDrawer& drawer, DrawList& list, const std::string& animation = "idle_down",
                                 std::int64_t now = 0) {
        list.clear();
        drawer.beginFrame();
        // A centre of (80, 60) on a 160 x 120 screen puts world and screen coordinates on the same
        // grid.
        const Camera camera{160, 120, 80, 60, 0, 0, 1.0};
        // The 5 is the draw depth that the first test reads back from the layer.
        const CharacterDrawStatus status = drawer.draw({world.get(), &hero, &camera, 1, &animation, 5, now}, list);
        // Recolouring runs after the draw, so a tinted image requested by this draw can only
        // appear on a following one.
        tints->recolourPending();
        tints->collectFinished();
        return status;
    }

    // Draws a few frames, seconds apart, so that missing images run out of fetch attempts.
    CharacterDrawStatus settle(PaperdollDrawer& drawer, DrawList& list, int frames = 4) {
        CharacterDrawStatus status = CharacterDrawStatus::Loading;
        for (int i = 0; i < frames; ++i) {
            // Each round moves the clock 5000 ms and runs pending fetches before drawing, so
            // retries of a missing image are used up after a few rounds.
            clock.advance(5000);
            loadAssets();
            status = drawOnce(drawer, list);
        }
        return status;
    }

    assets::LayerManifest manifest;
    game::Character hero;
};

TEST_F(PaperdollDrawerTest, StatusesFromManifestToLastCompleteLook) {
    PaperdollDrawer drawer(store.get(), textures.get(), tints.get());
    DrawList list;
    // Even with no manifest the drawer emits one layer, named after the character and placed at
    // its depth.
    EXPECT_EQ(drawOnce(drawer, list), CharacterDrawStatus::Loading);  // no manifest yet
    ASSERT_EQ(list.layers().size(), 1u);
    EXPECT_EQ(list.layers()[0].name, "hero");
    EXPECT_DOUBLE_EQ(list.layers()[0].depth, 5);
    // Once manifestFailed is set, the same draw reports Failed instead of Loading.
    drawer.manifestFailed = true;
    EXPECT_EQ(drawOnce(drawer, list), CharacterDrawStatus::Failed);

    drawer.manifest = &manifest;
    EXPECT_EQ(drawOnce(drawer, list), CharacterDrawStatus::Loading);  // images still loading
    ASSERT_EQ(settle(drawer, list), CharacterDrawStatus::Drawn);
    // The quads come out in drawing order. x 20 is hero.x and w 8 is the frame width.
    ASSERT_EQ(list.quads().size(), 4u);  // body, underwear, hair, head
    EXPECT_FLOAT_EQ(list.quads()[0].x, 20);
    EXPECT_FLOAT_EQ(list.quads()[0].w, 8);

    list.build(160, 120);
    r().setTarget(0);
    r().clear(0xff000000);
    r().submit(list);
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels);
    // (22, 12) lies inside the 8 x 16 frame at (20, 10). The helm, drawn last, covers the white
    // body there.
    EXPECT_TRUE(near(pixelAt(*pixels, 22, 12), 128, 128, 128));  // the helm on top
    // x = 30 is past the frame's right edge at 28, so nothing is drawn there.
    EXPECT_TRUE(near(pixelAt(*pixels, 30, 12), 0, 0, 0));

    // A new helm whose image does not exist yet: the last complete look stays.
    hero.layered_appearance->layers = {{"head", "helm_gold", ""}};
    // While helm_gold is missing, the drawer keeps drawing the previous complete set of four quads
    // and reports DrawnLast.
    EXPECT_EQ(drawOnce(drawer, list), CharacterDrawStatus::DrawnLast);
    EXPECT_EQ(list.quads().size(), 4u);
    ::testing::internal::CaptureStderr();
    // stderr is captured so the logged fetch failures don't clutter the output. Once retries run
    // out the status stays DrawnLast.
    EXPECT_EQ(settle(drawer, list), CharacterDrawStatus::DrawnLast);  // the image failed for good

    writeImage("layers/helm_gold.png", 16, 16, 0xff00ffff);
    // Both the store's entry and the drawer's record of the failed image have to be dropped before
    // the new file is fetched.
    store->evict("layers/helm_gold.png");
    drawer.forgetImage("layers/helm_gold.png");
    EXPECT_EQ(settle(drawer, list), CharacterDrawStatus::Drawn);

    // A character seen for the first time with a failed layer is not drawn.
    hero.id = "newcomer";
    hero.layered_appearance->layers = {{"head", "helm_missing", ""}};
    manifest.pieces["helm_missing"].bodies["male"] = {"layers/helm_missing.png", {{"idle_down", {{0, 0, 8, 16, 0, 0}}}},
                                                      std::nullopt};
    EXPECT_EQ(settle(drawer, list), CharacterDrawStatus::Failed);
    EXPECT_TRUE(list.quads().empty());
    ::testing::internal::GetCapturedStderr();
}

TEST_F(PaperdollDrawerTest, TintedLayerComesFromTheTintCache) {
    PaperdollDrawer drawer(store.get(), textures.get(), tints.get());
    drawer.manifest = &manifest;
    // With only body, underwear and hair left, the pixel checked below shows the tinted body.
    hero.layered_appearance->layers.clear();
    DrawList list;
    ASSERT_EQ(settle(drawer, list), CharacterDrawStatus::Drawn);
    list.build(160, 120);
    r().setTarget(0);
    r().clear(0xff000000);
    r().submit(list);
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels);
    // The final argument allows a tolerance of 8 for rounding in the multiply.
    EXPECT_TRUE(near(pixelAt(*pixels, 22, 12), 0, 255, 0, 8));  // white body multiplied by green

    // A tint that does not parse draws the untinted image.
    hero.layered_appearance->skinTint = "#00ff0";
    ASSERT_EQ(settle(drawer, list), CharacterDrawStatus::Drawn);
    list.build(160, 120);
    r().clear(0xff000000);
    r().submit(list);
    pixels = r().readPixels(0, 0, 160, 120);
    EXPECT_TRUE(near(pixelAt(*pixels, 22, 12), 255, 255, 255));
}

TEST_F(PaperdollDrawerTest, MountedRiderFallsBackToStandingWithoutARideManifest) {
    PaperdollDrawer drawer(store.get(), textures.get(), tints.get());
    drawer.manifest = &manifest;
    hero.mounted = true;
    hero.mount_spritesheet_id = "horse";
    hero.mount_ride_layers = {"ride/horse.json", "ride/saddle.png", "ride/bridle.png", "ride/reins.png",
                              "ride/front.png", ""};
    // An image file sits where the ride JSON is expected. The parse failure is logged with its
    // path, and the rider is drawn standing.
    writeImage("ride/horse.json", 1, 1, 0);  // not a ride manifest: logged once, then standing
    DrawList list;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settle(drawer, list), CharacterDrawStatus::Drawn);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ride/horse.json: horse ride: "), std::string::npos) << log;
    EXPECT_EQ(list.quads().size(), 4u);
    // A standing rider never starts the gallop clock.
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 0);
}

TEST_F(PaperdollDrawerTest, SprintingRiderGallopsOnceTheGallopImageIsLoaded) {
    // frame_ms 100 sets how long each gallop frame lasts, and rider_title "ride" selects the
    // rider's ride_down frames. The three gallop_down frames lie at x 0, 24 and 48.
    const char* ride = R"({"cell": 64,
        "animations": {"walk_down": [{"x": 0, "y": 0, "w": 24, "h": 24}, {"x": 24, "y": 0, "w": 24, "h": 24}],
                       "gallop_down": [{"x": 0, "y": 0, "w": 24, "h": 24}, {"x": 24, "y": 0, "w": 24, "h": 24},
                                       {"x": 48, "y": 0, "w": 24, "h": 24}]},
        "saddle_points": {"walk_down": [[10, 5], [10, 6]], "gallop_down": [[10, 5], [10, 5], [10, 5]]},
        "rider": {"cell": 32, "anchor": [4, 8]},
        "gallop": {"frame_ms": 100, "rider_title": "ride", "titles": ["gallop_down"]}})";
    // The ride JSON goes into the override directory under the same relative path the hero refers
    // to.
    const auto file = dir / "override" / "ride/horse.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << ride;
    // ride/gallop.png is left out so the gallop image arrives late.
    for (const char* image : {"ride/saddle.png", "ride/bridle.png", "ride/reins.png", "ride/front.png",
                              "img/horse.png", "ride/body.png"})
        writeImage(image, 72, 24, 0xff405060);
    // The body's ride variant has walk_down at x 0, ride_down at x 8, and anchor (4, 8).
    assets::LayerManifest::Ride variant{"ride/body.png", {{"walk_down", {{0, 0, 8, 16, 0, 0}}},
                                                          {"ride_down", {{8, 0, 8, 16, 0, 0}}}}, 4, 8};
    manifest.pieces["body_male"].bodies["male"].ride = variant;
    game::Spritesheet horse;
    horse.id = "horse";
    horse.image_path = "img/horse.png";
    horse.animations = {{"walk_down", "", {{1, 0, 0, 24, 24}, {2, 24, 0, 24, 24}}}};
    world->spritesheets.merge({horse});
    hero.mounted = true;
    hero.sprinting = true;
    hero.mount_spritesheet_id = "horse";
    hero.mount_ride_layers = {"ride/horse.json", "ride/saddle.png", "ride/bridle.png", "ride/reins.png",
                              "ride/front.png", "ride/gallop.png"};

    PaperdollDrawer drawer(store.get(), textures.get(), tints.get());
    drawer.manifest = &manifest;
    DrawList list;
    EXPECT_EQ(drawOnce(drawer, list, "walk_down", 1000), CharacterDrawStatus::Loading);
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 0);
    // The ride manifest, then the tack and the walking horse arrive; the gallop image is late.
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 4; ++frame) {
        loadAssets();
        drawOnce(drawer, list, "walk_down", 1000);
    }
    ASSERT_NE(drawer.rideManifest("ride/horse.json"), nullptr);
    ASSERT_EQ(drawOnce(drawer, list, "walk_down", 1000), CharacterDrawStatus::Drawn);
    ASSERT_FALSE(drawer.layers().empty());
    // With the gallop image still missing, the horse uses its walking sheet and the gallop clock
    // stays at 0.
    EXPECT_EQ(drawer.layers()[0].source.image, "img/horse.png");
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 0);

    writeImage("ride/gallop.png", 72, 24, 0xff405060);
    clock.advance(2000);  // the next fetch attempt finds it
    for (int frame = 0; frame < 2; ++frame) {
        loadAssets();
        drawOnce(drawer, list, "walk_down", 1000);
    }
    ::testing::internal::GetCapturedStderr();
    std::vector<std::string> groups;
    for (const auto& layer : drawer.layers()) groups.push_back(layer.source.group);
    // Only body_male has a ride variant, so underwear and hair drop out and the rider is a single
    // body layer between reins and front.
    EXPECT_EQ(groups, (std::vector<std::string>{"horse", "saddle", "bridle", "reins", "body", "front"}));
    EXPECT_EQ(drawer.layers()[0].source.image, "ride/gallop.png");
    EXPECT_EQ(drawer.layers()[4].frame.x, 8);  // the gallop's rider frames
    // The gallop starts at now = 1000 on frame 1.
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 1);
    EXPECT_EQ(list.quads().size(), 6u);

    drawOnce(drawer, list, "walk_down", 1250);
    // 250 ms at 100 ms per frame moves frame 1 to frame 3, which is the third gallop frame at x
    // 48.
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 3);
    EXPECT_EQ(drawer.layers()[0].frame.x, 48);
    drawOnce(drawer, list, "idle_down", 1300);  // standing still never gallops
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 0);
    EXPECT_EQ(drawOnce(drawer, list, "walk_down", 1400), CharacterDrawStatus::Drawn);
    EXPECT_EQ(drawer.mountClock().frameOf("hero"), 1);  // the gallop starts again
}

}  // namespace
}  // namespace talmire::render
