/*
 * Exercises the world renderer, sprite residency and light collection against the fixture's
 * software renderer and manual-job asset store. Most tests follow the same order: script the
 * world, render once so the renderer asks the store for its images, run the store's jobs, then
 * render again at chosen times. The checks then read the renderer's entity draw list, loading
 * markers, fade table or read-back pixels. The residency and light tests call `SpriteResidency`
 * and `collectLights` directly. One test wires the residency in as the renderer's image filter.
 */
#include "render/WorldRenderer.h"

#include <gtest/gtest.h>

#include <optional>

#include "WorldFixture.h"
#include "render/DarknessOverlay.h"
#include "render/SpriteResidency.h"

namespace talmire::render {
namespace {

using talmire::testing::near;
using talmire::testing::pixelAt;

// Fixture helpers that build worlds and read the renderer's sorted entity list by layer name.
class WorldRendererTest : public fixtures::WorldFixture {
protected:
    // A camera that shows world (0, 0) at the screen's top-left of a 160 x 120 target.
    static Camera camera() { return Camera{160, 120, 80, 60, 0, 0, 1.0}; }

    // Builds a "player" character. Tests change `type`, `z` or the sheet fields afterwards for
    // mounts and raised characters.
    static game::Character character(const std::string& id, double x, double y, const std::string& image) {
        game::Character c;
        c.id = id;
        c.type = "player";
        c.x = x;
        c.y = y;
        c.image_filepath = image;
        return c;
    }

    struct LayerView {
        double depth;
        std::string name;
    };

    // Follows `order()`, which holds indexes into `layers()`, so the result is in draw order
    // rather than insertion order.
    std::vector<LayerView> sortedLayers(const DrawList& list) {
        std::vector<LayerView> out;
        for (int index : list.order()) out.push_back({list.layers()[index].depth, std::string(list.layers()[index].name)});
        return out;
    }

    // Returns a copy of the first layer with that name. On a miss it records a test failure and
    // returns a value-initialised layer, so the caller's indexing uses `first` 0 instead of
    // crashing.
    DrawList::Layer layerNamed(const DrawList& list, const std::string& name) {
        for (const DrawList::Layer layer : list.layers())
            if (layer.name == name) return layer;
        ADD_FAILURE() << "no layer " << name;
        return {};
    }

    // Selects target 0 before each render so read-backs see this pass. The stats are fresh each
    // call and are discarded.
    void renderPass(WorldRenderer& renderer, std::int64_t now, const std::vector<app::EffectSprite>& sprites = {}) {
        DrawStats stats;
        r().setTarget(0);
        renderer.render(stats, *world, camera(), now, sprites);
    }

    // Seven entities: one object, one item and five characters. Image sizes are fixed by the
    // `writeImage` calls at the end, which only write files; nothing is fetched until
    // `loadAssets`.
    void scriptWorld() {
        world->currentZoneId = "z1";
        game::Zone zone;
        zone.id = "z1";
        zone.background_color = "#1A2b3c";
        world->zones.push_back(zone);

        game::ZoneObject tree;
        tree.id = "tree";
        tree.x = 20;
        tree.y = 10;
        tree.image_filepath = "img/tree.png";  // 8 x 16
        world->zoneObjects.push_back(tree);

        game::ZoneItem coin;
        coin.id = "coin";
        coin.x = 100;
        coin.y = 90;
        coin.image_filepath = "img/coin.png";  // 4 x 4
        world->zoneItems.add(coin);

        // Two characters at one depth draw in id order; z 1 at y 10 covers z 0 far below.
        auto b = character("b", 50, 40, "img/hero.png");
        auto a = character("a", 50, 40, "img/hero.png");
        // Character depth adds 100000 per z level: at z 1 and y 10 with a 16-high image, "high"
        // sorts at 100026.
        auto high = character("high", 10, 10, "img/hero.png");
        high.z = 1;
        // At z 0, y 99990 plus 16 gives 100006, still below "high".
        auto low = character("low", 10, 99990, "img/hero.png");
        world->characters.emplace("b", b);
        world->characters.emplace("a", a);
        world->characters.emplace("high", high);
        world->characters.emplace("low", low);

        // A mount: one rect collider at y 10, 20 high, at y 100 sorts at 129.5.
        game::Spritesheet horse;
        horse.id = "horse";
        horse.image_path = "img/horse.png";
        game::ColliderShape foot;
        foot.y = 10;
        foot.height = 20;
        horse.colliders = {foot};
        // The mount has no image path, so its art and its depth both come from this registered
        // sheet.
        world->spritesheets.merge({horse});
        auto mount = character("mount", 120, 100, "");
        mount.type = "npc_mount";
        mount.spritesheet_id = "horse";
        world->characters.emplace("mount", mount);

        writeImage("img/tree.png", 8, 16, 0xff00ff00);
        writeImage("img/coin.png", 4, 4, 0xff00ffff);
        writeImage("img/hero.png", 16, 16, 0xffff0000);
        writeImage("img/horse.png", 24, 24, 0xff808080);
    }
};

// Covers a six-digit hex colour with mixed case, a five-digit string and a non-hex digit. The last
// two are expected to give black, as is a current zone id that matches no zone.
TEST_F(WorldRendererTest, ClearColourComesFromTheZone) {
    WorldRenderer renderer(r(), *store, *textures);
    struct Case { const char* colour; int r, g, b; } cases[] = {
        {"#1A2b3c", 0x1a, 0x2b, 0x3c}, {"1a2b3", 0, 0, 0}, {"#1a2b3g", 0, 0, 0},
    };
    world->currentZoneId = "z1";
    for (const Case& c : cases) {
        // Replaces the zone list on each case so the previous colour cannot leak into the next
        // pass.
        world->zones = {game::Zone{}};
        world->zones[0].id = "z1";
        world->zones[0].background_color = c.colour;
        renderPass(renderer, 0);
        // Samples an interior pixel of a 4 x 4 corner read-back.
        auto pixels = r().readPixels(0, 0, 4, 4);
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(near(pixelAt(*pixels, 1, 1), c.r, c.g, c.b)) << c.colour;
    }
    world->currentZoneId = "elsewhere";
    renderPass(renderer, 0);
    auto pixels = r().readPixels(0, 0, 4, 4);
    EXPECT_TRUE(near(pixelAt(*pixels, 1, 1), 0, 0, 0));
}

TEST_F(WorldRendererTest, EntityListSortsByDepthThenNameWithLateImagesFadingIn) {
    scriptWorld();
    WorldRenderer renderer(r(), *store, *textures);

    // Nothing is loaded yet: everything waits, characters get loading markers.
    renderPass(renderer, 1000);
    // Before any image is loaded, the five characters get markers while the tree and coin get
    // none. Yet all seven entities already have fade entries.
    EXPECT_TRUE(renderer.entityList().layers().empty());
    EXPECT_EQ(renderer.loadingMarkers().size(), 5u);
    EXPECT_EQ(renderer.fades().size(), 7u);

    loadAssets();
    // The fade clock starts at the first pass that finds the image ready (4000 here), not at the
    // pass that requested it.
    renderPass(renderer, 4000);
    const auto layers = sortedLayers(renderer.entityList());
    std::vector<std::string> names;
    for (const auto& layer : layers) names.push_back(layer.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tree", "a", "b", "coin", "mount", "low", "high"}));
    EXPECT_DOUBLE_EQ(layerNamed(renderer.entityList(), "tree").depth, 26);        // y + image height
    EXPECT_DOUBLE_EQ(layerNamed(renderer.entityList(), "coin").depth, 94);
    // Mount depth comes from its collider: 100 + 10 + 20 = 130, less 0.5.
    EXPECT_DOUBLE_EQ(layerNamed(renderer.entityList(), "mount").depth, 129.5);
    EXPECT_DOUBLE_EQ(layerNamed(renderer.entityList(), "high").depth, 100026);
    EXPECT_DOUBLE_EQ(layerNamed(renderer.entityList(), "low").depth, 100006);
    EXPECT_TRUE(renderer.loadingMarkers().empty());

    // Just ready: alpha 0, half way after 125 ms, full and forgotten after 250 ms.
    const Quad& tree = renderer.entityList().quads()[layerNamed(renderer.entityList(), "tree").first];
    // Alpha lives in the top byte of the quad colour.
    EXPECT_EQ(tree.colour >> 24, 0u);
    // The quad sits at the object's world position, sized to its 8 x 16 image; the camera maps
    // world to screen one to one.
    EXPECT_FLOAT_EQ(tree.x, 20);
    EXPECT_FLOAT_EQ(tree.y, 10);
    EXPECT_FLOAT_EQ(tree.w, 8);
    EXPECT_FLOAT_EQ(tree.h, 16);
    renderPass(renderer, 4125);
    const Quad& half = renderer.entityList().quads()[layerNamed(renderer.entityList(), "tree").first];
    EXPECT_NEAR(static_cast<int>(half.colour >> 24), 128, 1);
    renderPass(renderer, 4250);
    EXPECT_TRUE(renderer.fades().empty());
    const Quad& full = renderer.entityList().quads()[layerNamed(renderer.entityList(), "tree").first];
    EXPECT_EQ(full.colour >> 24, 255u);

    // The drawn pixels: the hero in red over the clear colour.
    auto pixels = r().readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels);
    // (56, 46) lies inside the 16 x 16 hero image drawn for "a" and "b" at (50, 40).
    EXPECT_TRUE(near(pixelAt(*pixels, 56, 46), 0, 0, 255));
    // The tree spans x 20..27; "high" at x 10 covers 10..25, so x 27 shows tree green.
    EXPECT_TRUE(near(pixelAt(*pixels, 27, 20), 0, 255, 0));  // right of "high", which covers the rest
    // (150, 5) is clear of every entity, so the zone's background colour shows.
    EXPECT_TRUE(near(pixelAt(*pixels, 150, 5), 0x1a, 0x2b, 0x3c));
}

TEST_F(WorldRendererTest, DimmingOffsetsHighlightsAndSpellVisuals) {
    scriptWorld();
    WorldRenderer renderer(r(), *store, *textures);
    renderer.setTintCache(tints.get());
    // Three passes: one to request images, one after loading to start fades, and one 1000 ms later
    // so every fade is complete.
    renderPass(renderer, 0);
    loadAssets();
    renderPass(renderer, 0);
    renderPass(renderer, 1000);  // fades done

    renderer.dimmedId = "a";
    // A dim alpha of 0.5 makes the dimmed character's quad alpha about 128.
    renderer.dimAlpha = 0.5;
    renderer.setDrawOffsets({{"b", {3, -2}}});
    renderer.setHighlights({{"high", 1.0}});
    auto bolt = std::make_shared<game::Spritesheet>();
    bolt->image_path = "img/coin.png";
    app::EffectSprite sprite;
    sprite.sheet = bolt;
    sprite.frame = {1, 0, 0, 4, 4};
    sprite.x = 70;
    sprite.y = 70;
    sprite.depth = 3;
    sprite.rotation = 90;
    // The highlight outline relies on a recoloured silhouette from the tint cache. Each frame runs
    // the cache's begin, recolour and collect steps around the render, giving the cache time to
    // produce it.
    for (int frame = 0; frame < 3; ++frame) {  // the silhouette is recoloured on demand
        tints->beginFrame();
        renderPass(renderer, 2000 + frame, {sprite});
        tints->recolourPending();
        tints->collectFinished();
    }
    const DrawList& list = renderer.entityList();
    const Quad& dimmed = list.quads()[layerNamed(list, "a").first];
    EXPECT_NEAR(static_cast<int>(dimmed.colour >> 24), 128, 1);
    const Quad& moved = list.quads()[layerNamed(list, "b").first];
    // The draw offset (3, -2) moves "b" from (50, 40) to (53, 38).
    EXPECT_FLOAT_EQ(moved.x, 53);
    EXPECT_FLOAT_EQ(moved.y, 38);

    const DrawList::Layer& high = layerNamed(list, "high");
    ASSERT_EQ(high.count, 9);  // eight outline quads under the sprite
    const Quad& outline = list.quads()[high.first];
    EXPECT_EQ(outline.colour, 0x991424ffu);  // alpha 0.6 of 255 rounded
    // The first outline quad is at x 12. The sprite itself is the ninth quad and sits at the
    // character's x 10.
    EXPECT_FLOAT_EQ(outline.x, 12);
    EXPECT_FLOAT_EQ(list.quads()[high.first + 8].x, 10);

    // A character without any image draws nothing, and its dimming and offset touch no one else.
    auto ghost = character("zz", 0, 0, "");
    world->characters.emplace("zz", ghost);
    renderer.dimmedId = "zz";
    renderer.setDrawOffsets({{"zz", {50, 50}}});
    renderPass(renderer, 3000);
    const auto& after = renderer.entityList();
    // The mount keeps full alpha and its own x, so the ghost's dimming and offset reach no other
    // layer.
    EXPECT_EQ(after.quads()[layerNamed(after, "mount").first].colour >> 24, 255u);
    EXPECT_FLOAT_EQ(after.quads()[layerNamed(after, "mount").first].x, 120);
    world->characters.erase("zz");
    renderer.dimmedId = "a";
    renderer.setDrawOffsets({});
    renderPass(renderer, 3001, {sprite});

    // Effect sprites get layers named "spell:" plus their index in the sprite list.
    const DrawList::Layer& spell = layerNamed(renderer.entityList(), "spell:0");
    // Sprite depth 3 times 100000, plus y 70 and the frame height 4, gives 300074.
    EXPECT_DOUBLE_EQ(spell.depth, 300074);
    EXPECT_FLOAT_EQ(renderer.entityList().quads()[spell.first].rotation, 90);
    // The pivot is the frame centre: x 70 plus half the 4-wide frame.
    EXPECT_FLOAT_EQ(renderer.entityList().quads()[spell.first].pivotX, 72);
}

TEST_F(WorldRendererTest, AnimatedObjectsShowTheirFirstAnimationAndFarmPlotsLayerTheirCrop) {
    world->currentZoneId = "z1";
    world->zones.push_back(game::Zone{});
    world->zones[0].id = "z1";
    game::Spritesheet embedded;
    embedded.id = "fountain";
    embedded.image_path = "img/fountain.png";
    embedded.frame_ms = 100;
    // The fountain's sheet is embedded in the object, not registered. Its first animation, "idle",
    // has frames at x 0 and x 4.
    embedded.animations = {{"idle", "", {{1, 0, 0, 4, 4}, {2, 4, 0, 4, 4}}}, {"walk", "", {{1, 0, 4, 4, 4}}}};
    game::ZoneObject fountain;
    fountain.id = "fountain";
    fountain.x = 30;
    fountain.y = 30;
    fountain.spritesheet = embedded;
    world->zoneObjects.push_back(fountain);

    game::Spritesheet crops = embedded;
    crops.id = "crops";
    crops.image_path = "img/crops.png";
    world->spritesheets.merge({crops});
    // Each stage gets a fresh station list, fresh image files and a new renderer, so the two cases
    // share no renderer state.
    for (auto [id, stage] : {std::pair{"plotA", 0}, {"plotB", 2}}) {
        game::Station plot;
        plot.kind = game::StationKind::FarmPlot;
        plot.id = id;
        plot.x = 80;
        plot.y = 60;
        plot.spritesheet_id = "crops";
        plot.image_filepath = "img/soil.png";
        plot.growth_stage = stage;
        plot.zone_id = "z1";
        // Clears the previous iteration's plot so only the current one is drawn.
        world->stations.replaceAll({});
        ASSERT_TRUE(world->stations.add(plot, "z1"));
        writeImage("img/fountain.png", 8, 8, 0xffffffff);
        writeImage("img/crops.png", 8, 8, 0xff00ff00);
        writeImage("img/soil.png", 16, 16, 0xff204060);

        WorldRenderer renderer(r(), *store, *textures);
        renderPass(renderer, 0);
        loadAssets();
        renderPass(renderer, 0);
        // At 150 ms with 100 ms frames, the step is 150 / 100 = 1, the second "idle" frame.
        renderPass(renderer, 150);
        const DrawList& list = renderer.entityList();
        const Quad& water = list.quads()[layerNamed(list, "fountain").first];
        EXPECT_EQ(water.w, 4);  // the "idle" frame, step 2 after 150 ms
        // Multiplying `u0` by the atlas width and subtracting the image's atlas x gives the texel
        // offset inside the image. For the second frame that offset is 4.
        EXPECT_NEAR(water.u0 * textures->get(store->requestImage("img/fountain.png"))->textureW -
                        textures->get(store->requestImage("img/fountain.png"))->x,
                    4, 1e-3);
        // Stage 0 draws soil and crop in one layer of two quads below 200000. Stage 2 splits the
        // plant into its own ":plant" layer at 200000 or more.
        if (stage == 0) {
            const DrawList::Layer& layer = layerNamed(list, id);
            EXPECT_EQ(layer.count, 2);
            EXPECT_LT(layer.depth, 200000);
        } else {
            EXPECT_EQ(layerNamed(list, id).count, 1);
            const DrawList::Layer& plant = layerNamed(list, std::string(id) + ":plant");
            EXPECT_EQ(plant.count, 1);
            EXPECT_GE(plant.depth, 200000);
        }
    }
}

TEST_F(WorldRendererTest, CameraFollowsTheOwnSpriteAndKeepsTheLastFrameSize) {
    WorldRenderer renderer(r(), *store, *textures);
    // With no own character the frame size is 0, and world (0, 0) maps to screen x 640 for a
    // 1281-wide window.
    Camera camera = renderer.makeCamera(*world, 1281, 721);
    EXPECT_DOUBLE_EQ(camera.frameWidth, 0);
    EXPECT_DOUBLE_EQ(camera.worldToScreen(0, 0).x, 640);

    game::Spritesheet hero;
    hero.id = "hero";
    hero.animations = {{"idle_down", "", {{1, 0, 0, 32, 48}, {2, 0, 0, 30, 50}}}};
    world->spritesheets.merge({hero});
    auto own = character("me", 100, 200, "");
    own.spritesheet_id = "hero";
    own.spritesheet_selected = "idle_down";
    own.animation_step = 2;
    world->characters.emplace("me", own);
    world->myCharacterId = "me";
    // The own character's frame at step 2 is 30 x 50. The camera centres on (100 + 15, 200 + 25) =
    // (115, 225).
    camera = renderer.makeCamera(*world, 1280, 720);
    EXPECT_DOUBLE_EQ(camera.frameWidth, 30);
    EXPECT_DOUBLE_EQ(camera.frameHeight, 50);
    EXPECT_DOUBLE_EQ(camera.worldToScreen(115, 225).x, 640);

    // An unknown sheet leaves the last frame size in place rather than resetting it to 0.
    world->characters["me"].spritesheet_id = "unregistered";
    camera = renderer.makeCamera(*world, 1280, 720);
    EXPECT_DOUBLE_EQ(camera.frameWidth, 30);
    world->myCharacterId = "gone";
    camera = renderer.makeCamera(*world, 1280, 720);
    EXPECT_DOUBLE_EQ(camera.x, 0);
    EXPECT_DOUBLE_EQ(camera.frameHeight, 50);
    // With its sheet unknown, the character's shown step is 1 even though `animation_step` is 2.
    EXPECT_EQ(renderer.shownStep(world->characters["me"]), 1);
}

TEST_F(WorldRendererTest, ResidencyStampsMountArtNearTheView) {
    game::Spritesheet horse;
    horse.id = "horse";
    horse.image_path = "img/horse.png";
    horse.animations = {{"walk_down", "img/horse_walk.png", {}}};
    world->spritesheets.merge({horse});
    auto rider = character("rider", 0, 0, "");
    rider.mounted = true;
    rider.mount_spritesheet_id = "horse";
    rider.mount_ride_layers = {"m.json", "s.png", "b.png", "r.png", "img/front.png", "img/gallop.png"};
    world->characters.emplace("rider", rider);
    const Camera view{160, 120, 80, 60, 0, 0, 1.0};  // visible 0..160 x 0..120

    SpriteResidency residency;
    // Before any update nothing is tracked, and untracked paths count as wanted.
    EXPECT_TRUE(residency.isWanted("img/anything.png"));
    EXPECT_TRUE(residency.update(*world, view, 1000).empty());
    EXPECT_TRUE(residency.isWanted("img/horse.png"));  // tracked and stamped in the same update
    EXPECT_TRUE(residency.isWanted("img/front.png"));
    EXPECT_FALSE(residency.isWanted("img/gallop.png"));  // not sprinting
    EXPECT_FALSE(residency.isTracked("img/anything.png"));

    // x 672 is the view's right edge 160 plus a 512 margin; this position still counts as near.
    world->characters["rider"].x = 160 + 512;  // exactly at the margin
    residency.update(*world, view, 2000);
    EXPECT_TRUE(residency.isWanted("img/horse_walk.png"));
    // x 760 is past the margin, so the mount art is no longer stamped.
    world->characters["rider"].x = 160 + 600;
    residency.update(*world, view, 3000);
    EXPECT_FALSE(residency.isWanted("img/horse.png"));
    // 30 s after the last stamp at 2000, the four tracked paths are returned once. The later
    // update at 90000 returns nothing.
    const auto evicted = residency.update(*world, view, 32000);
    // The sheet, its walk image, the front layer and the never stamped gallop image, once.
    EXPECT_EQ(evicted.size(), 4u);
    EXPECT_TRUE(residency.update(*world, view, 90000).empty());
    EXPECT_FALSE(residency.isWanted("img/horse.png"));
    // Back in view and sprinting, the sheet and the gallop layer are wanted again.
    world->characters["rider"].x = 10;
    world->characters["rider"].sprinting = true;
    residency.update(*world, view, 91000);
    EXPECT_TRUE(residency.isWanted("img/horse.png"));
    EXPECT_TRUE(residency.isWanted("img/gallop.png"));
}

TEST_F(WorldRendererTest, MountArtTheResidencyRefusesIsNeitherRequestedNorKept) {
    game::Spritesheet horse;
    horse.id = "horse";
    horse.image_path = "img/horse.png";
    game::Spritesheet lost;
    lost.id = "lost";
    lost.image_path = "img/missing.png";
    world->spritesheets.merge({horse, lost});
    auto broken = character("broken", 60, 40, "");  // the view shows 0..160 x 0..120
    broken.type = "npc_mount";
    broken.spritesheet_id = "lost";
    world->characters.emplace("broken", broken);
    writeImage("img/horse.png", 24, 24, 0xff808080);

    // Wired as the zone art wires them: the residency filters, and what it evicts is forgotten
    // by the renderer, the texture cache and the store.
    WorldRenderer renderer(r(), *store, *textures);
    SpriteResidency residency;
    renderer.setImageFilter([&](const std::string& path) { return residency.isWanted(path); });
    // Applies the residency's evictions to renderer, texture cache and store before rendering, and
    // reports how many store jobs ran.
    const auto frame = [&](std::int64_t now) {
        clock.set(now);
        for (const std::string& path : residency.update(*world, camera(), now)) {
            renderer.forgetImage(path);
            textures->release(path);
            store->evict(path);
        }
        renderPass(renderer, now);
        return store->runDueJobs();  // the fetch attempts this frame asked for, or retries due
    };
    const auto failedMarker = [&](const std::string& id) -> std::optional<bool> {
        for (const LoadingMarker& marker : renderer.loadingMarkers())
            if (marker.id == id) return marker.failed;
        return std::nullopt;
    };

    // A near mount whose image cannot be had shows a failed marker once its fetches give up.
    std::int64_t now = 1000;
    // The first frame near the view starts a fetch, and the marker is not yet failed.
    EXPECT_GT(frame(now), 0);
    EXPECT_EQ(failedMarker("broken"), false);
    while (failedMarker("broken") != true && now < 600000) frame(now += 1000);
    ASSERT_EQ(failedMarker("broken"), true);

    // Far away, a mount's sheet is never fetched and its marker does not count as failed.
    auto far = character("far", 5000, 40, "");
    far.type = "npc_mount";
    far.spritesheet_id = "horse";
    world->characters.emplace("far", far);
    // No job may run while "far" is out of view. This also shows that the broken mount's retries
    // have ended.
    for (const std::int64_t from = now; now <= from + 65000; now += 500) ASSERT_EQ(frame(now), 0) << now - from;
    EXPECT_EQ(failedMarker("far"), false);

    // Near, it is fetched and drawn; far again, it is evicted after 30 s and stays evicted.
    world->characters["far"].x = 100;
    EXPECT_EQ(frame(now += 500), 1);
    frame(now += 500);
    // Once drawn, "far" has no marker at all.
    EXPECT_EQ(failedMarker("far"), std::nullopt);
    world->characters["far"].x = 5000;
    for (const std::int64_t from = now; now <= from + 65000; now += 500) ASSERT_EQ(frame(now), 0) << now - from;
    EXPECT_EQ(failedMarker("far"), false);
    // It was evicted, not kept: near again, it is fetched again.
    world->characters["far"].x = 100;
    // One job again, because the sheet was evicted rather than kept.
    EXPECT_EQ(frame(now += 500), 1);
}

TEST_F(WorldRendererTest, LightsOfObjectsFixedStationsAndSpellsNearTheView) {
    game::Spritesheet lamp;
    lamp.id = "lamp";
    lamp.lights = {{5, -10, 40}};
    lamp.animations = {{"idle", "", {{1, 0, 0, 20, 30}}}};
    game::ZoneObject near;
    near.id = "near";
    // Lights count within 1024 of the view's left edge at 0: x -1024 is included and -1025 is
    // excluded.
    near.x = -1024;  // exactly at the margin of a view starting at 0
    near.y = 50;
    near.spritesheet = lamp;
    game::ZoneObject far = near;
    far.id = "far";
    far.x = -1025;
    world->zoneObjects = {near, far};
    world->spritesheets.merge({lamp});
    game::Station forge;
    forge.id = "forge";
    forge.x = 100;
    forge.y = 100;
    forge.spritesheet_id = "lamp";
    forge.is_fixed = true;
    forge.zone_id = "z1";
    game::Station loose = forge;
    loose.id = "loose";
    loose.is_fixed = false;
    world->currentZoneId = "z1";
    ASSERT_TRUE(world->stations.add(forge, "z1"));
    ASSERT_TRUE(world->stations.add(loose, "z1"));
    app::EffectSprite spell;
    spell.sheet = std::make_shared<game::Spritesheet>(lamp);
    spell.x = 30;
    spell.y = 40;

    // The starting entry does not survive; `collectLights` leaves exactly three lights.
    std::vector<LightPoint> lights{{1, 2, 3}};
    collectLights(*world, camera(), lights, {spell});
    ASSERT_EQ(lights.size(), 3u);
    // The light offset (5, -10) applied to the object at (-1024, 50).
    EXPECT_DOUBLE_EQ(lights[0].x, -1019);
    EXPECT_DOUBLE_EQ(lights[0].y, 40);
    const game::Bounds box = game::stationFootprint(forge, 20, 30);
    // A fixed station's light is placed relative to its footprint box. The non-fixed "loose"
    // station adds no light.
    EXPECT_DOUBLE_EQ(lights[1].x, box.x + 5);
    EXPECT_DOUBLE_EQ(lights[1].y, box.y - 10);
    // The spell at (30, 40) plus the offset 5 gives 35, with the sheet's radius of 40.
    EXPECT_DOUBLE_EQ(lights[2].x, 35);
    EXPECT_DOUBLE_EQ(lights[2].radius, 40);
}

}  // namespace
}  // namespace talmire::render
