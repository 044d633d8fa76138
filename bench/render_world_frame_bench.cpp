// One world frame at 1280 x 720 as the world scene draws it: the window cleared, the ground,
// 2,000 zone objects and 200 paperdoll characters of six layers built into depth-sorted draw
// lists and submitted into the view target, the view scaled into the window, the frame presented
// (which runs SDL's command queue) and a pixel read back, which waits until the driver has drawn
// it. Wall time beside the main thread's and the whole process's CPU time. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "FinishDrawing.h"
#include "assets/AssetStore.h"
#include "game/world/World.h"
#include "render/PaperdollDrawer.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"
#include "render/WorldRenderer.h"
#include "render/WorldViewTarget.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"

namespace {

using namespace talmire;

constexpr int kViewW = 1280;
constexpr int kViewH = 720;
constexpr int kCharacters = 200;
constexpr int kObjects = 2000;
// Indexes 0 to 5 also pick each piece's image colour in the Scene constructor.
const char* const kPieces[] = {"body_male", "underwear_male", "legs_plain", "chest_plain", "hair_short", "helm_iron"};
// Slot names for the three equipment layers every character wears.
const char* const kSlots[] = {"legs_feet", "chest", "head"};

// Writes a solid w by h PNG of four channels with a row stride of w * 4 bytes, creating the parent
// folders first.
void writeImage(const std::filesystem::path& file, int w, int h, std::uint32_t rgba) {
    std::filesystem::create_directories(file.parent_path());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, rgba);
    stbi_write_png(file.c_str(), w, h, 4, pixels.data(), w * 4);
}

// Everything a frame needs, loaded and warm.
struct Scene {
    // Members are built in order and destroyed in reverse. The window comes first so its renderer
    // exists for the caches and targets below, and they are all destroyed before it.
    testing::TestWindow window{kViewW, kViewH};
    testsupport::TempDir dir;
    testsupport::FakeClock clock;
    std::unique_ptr<assets::AssetStore> store;
    std::unique_ptr<render::TextureCache> textures;
    std::unique_ptr<render::TintCache> tints;
    std::unique_ptr<render::PaperdollDrawer> drawer;
    std::unique_ptr<render::WorldRenderer> renderer;
    std::unique_ptr<render::WorldViewTarget> viewTarget;
    assets::LayerManifest manifest;
    assets::GroundTilemap tilemap;
    // The world takes the clock's address, so the clock must be declared before it.
    game::World world{&clock};
    render::Camera camera;
    // Becomes true only when the warm-up ends with no loading markers and no fades left. Every
    // benchmark checks it before timing.
    bool ready = false;

    Scene() {
        // Without a window nothing is loaded and ready stays false, so the benchmarks skip.
        if (!window.ok()) return;
        const auto override = dir / "override";
        for (int i = 0; i < 6; ++i) {
            assets::LayerManifest::Body body;
            body.image = std::string("layers/") + kPieces[i] + ".png";
            for (const char* name : {"idle_down", "walk_down"})
                for (int f = 0; f < 8; ++f) body.animations[name].push_back({f * 32, 0, 32, 48, 0, 0});
            manifest.pieces[kPieces[i]].bodies["male"] = body;
            // For i up to 5 the product stays below 0x1000000 (6 * 0x203040 = 0xC12180), so the
            // alpha byte OR'd in stays whole.
            writeImage(override / body.image, 256, 48, 0xff000000u | (0x203040u * (i + 1)));
        }
        // Eight object images, picked by i % 8 when the objects are made.
        for (int i = 0; i < 8; ++i)
            writeImage(override / ("img/object" + std::to_string(i) + ".png"), 32, 32, 0xff00a000u + i);
        writeImage(override / "img/tiles.png", 64, 64, 0xff306030u);

        assets::AssetStoreConfig config;
        config.overrideDir = override;
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        // Workers are not started. The warm-up below drains due jobs itself with runDueJobs on
        // this thread.
        config.startWorkers = false;
        store = std::make_unique<assets::AssetStore>(config);
        textures = std::make_unique<render::TextureCache>(*window.renderer);
        render::TintCacheOptions tintOptions;
        tintOptions.worker = false;
        tints = std::make_unique<render::TintCache>(*window.renderer, tintOptions);
        drawer = std::make_unique<render::PaperdollDrawer>(store.get(), textures.get(), tints.get());
        drawer->manifest = &manifest;
        renderer = std::make_unique<render::WorldRenderer>(*window.renderer, *store, *textures);
        renderer->setCharacterDrawer(drawer.get());
        renderer->setTintCache(tints.get());
        viewTarget = std::make_unique<render::WorldViewTarget>(*window.renderer);

        // 320 x 180 tiles of 16 pixels make a 5120 x 2880 ground, larger than the 1280 x 720 view.
        tilemap.width = 320;
        tilemap.height = 180;
        tilemap.tileSize = 16;
        tilemap.atlas = "img/tiles.png";
        // Ids 1 to 16 map onto a 4 x 4 grid of 16-pixel tiles in the 64 x 64 atlas. For example,
        // id 6 gives ((5 % 4) * 16, (5 / 4) * 16) = (16, 16).
        for (int id = 1; id <= 16; ++id) tilemap.tiles[id] = {((id - 1) % 4) * 16, ((id - 1) / 4) * 16};
        tilemap.cells.resize(320 * 180);
        // Each cell gets an id from 1 to 16, cycling by 7 so that neighbouring cells differ.
        for (std::size_t i = 0; i < tilemap.cells.size(); ++i) tilemap.cells[i] = 1 + static_cast<int>(i * 7 % 16);
        tilemap.frameMs = 250;
        tilemap.frames = 4;
        // Forty cells, spread by i * 997 over the 57,600 cells, animate through tiles 1 to 4, four
        // frames of 250 ms.
        for (int i = 0; i < 40; ++i) tilemap.animated[i * 997 % (320 * 180)] = {1, 2, 3, 4};
        renderer->setGroundTilemap(&tilemap);

        game::Zone zone;
        zone.id = "z";
        zone.ground_tilemap = "ground.json";
        zone.background_color = "#203040";
        world.zones.push_back(zone);
        world.currentZoneId = "z";
        for (int i = 0; i < kObjects; ++i) {
            game::ZoneObject object;
            object.id = "object" + std::to_string(i);
            // x runs from -32 to 1311 and y from -32 to 751, so some objects straddle the view's
            // edges.
            object.x = (i * 131) % (kViewW + 64) - 32;
            object.y = (i * 89) % (kViewH + 64) - 32;
            object.image_filepath = "img/object" + std::to_string(i % 8) + ".png";
            world.zoneObjects.push_back(object);
        }
        for (int i = 0; i < kCharacters; ++i) {
            game::Character c;
            c.id = "c" + std::to_string(i);
            c.type = "player";
            // Stays within 0 to 1247 and 0 to 671, so each 32 x 48 character fits inside the view.
            c.x = (i * 173) % (kViewW - 32);
            c.y = (i * 97) % (kViewH - 48);
            c.is_layered = true;
            // Odd characters walk and even ones stand idle.
            c.spritesheet_selected = i % 2 ? "walk_down" : "idle_down";
            game::LayeredAppearance look;
            look.body = "male";
            look.race = "human";
            look.hair = "short";
            look.layers = {{kSlots[0], "legs_plain", ""}, {kSlots[1], "chest_plain", ""}, {kSlots[2], "helm_iron", ""}};
            c.layered_appearance = look;
            world.characters.emplace(c.id, c);
        }
        camera = {kViewW, kViewH, kViewW / 2.0, kViewH / 2.0, 0, 0, 1.0};

        // Warm up: request, load and upload every image, render every chunk, finish the fades.
        for (int frame = 0; frame < 20; ++frame) {
            // Each warm-up frame is 300 ms later on the fake clock, so animations, loads and fades
            // advance.
            frameOnce(frame * 300);
            // Runs queued asset jobs until a pass runs none, so each frame's requests are loaded
            // before the next frame.
            while (store->runDueJobs() > 0) {
            }
        }
        ready = renderer->loadingMarkers().empty() && renderer->fades().empty();
    }

    // The world scene's frame: the window cleared, the world drawn into the view target, the
    // view scaled into the window, presented and finished.
    render::DrawStats frameOnce(std::int64_t now) {
        render::Renderer& r = *window.renderer;
        render::DrawStats stats;
        r.clear(0xff000000);
        // Called before the world is drawn, once per frame, as TintCache::beginFrame is called in
        // the tint benchmark.
        tints->beginFrame();
        // If the view target cannot begin, the world is not drawn, but the window is still
        // cleared, presented and finished.
        if (viewTarget->begin(kViewW, kViewH)) {
            renderer->render(stats, world, camera, now, {});
            viewTarget->end();
            viewTarget->present({0, 0, kViewW, kViewH});
        }
        r.present();
        // Called after present, so the timing includes the driver finishing the frame, not only
        // the queuing of its commands.
        bench::finishDrawing(window.window);
        return stats;
    }
};

Scene& scene() {
    // Built on first use and shared by every benchmark here, so loading and warm-up are never
    // timed.
    static Scene instance;
    return instance;
}

// The whole frame, presented every time.
void WorldFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Starts past the warm-up's last time of 5700 ms and moves 16 ms per frame, so animations keep
    // advancing.
    std::int64_t now = 100000;
    render::DrawStats stats;
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) stats = s.frameOnce(now += 16);
    cpu.report(state);
    // Both counters come from the last timed frame's stats.
    state.counters["quads"] = stats.quadsDrawn;
    state.counters["batches"] = stats.batches;
}
// Real time is reported because the work is finished by the driver and the rasteriser, not only on
// this thread.
BENCHMARK(WorldFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor of a frame on the same window and target: cleared, an empty view scaled in,
// presented and finished.
void ClearAndPresent(benchmark::State& state) {
    // The same steps as frameOnce without the world render, so WorldFrame minus this is the cost
    // of drawing the world.
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the scene did not load");
        return;
    }
    render::Renderer& r = *s.window.renderer;
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) {
        r.clear(0xff000000);
        if (s.viewTarget->begin(kViewW, kViewH)) {
            s.viewTarget->end();
            s.viewTarget->present({0, 0, kViewW, kViewH});
        }
        r.present();
        bench::finishDrawing(s.window.window);
    }
    cpu.report(state);
}
BENCHMARK(ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same frame's two draw lists built again, without filling or submitting.
void WorldFrameListBuild(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // One frame refreshes the renderer's lists. They are then copied, so the loop rebuilds copies
    // and leaves the renderer's own lists alone.
    s.frameOnce(200000);
    render::DrawList ground = s.renderer->groundList();
    render::DrawList entities = s.renderer->entityList();
    for (auto _ : state) {
        // The same quads are built again on every pass.
        ground.build(kViewW, kViewH);
        entities.build(kViewW, kViewH);
        benchmark::DoNotOptimize(entities.vertices().data());
    }
    state.counters["quads"] = static_cast<double>(ground.quads().size() + entities.quads().size());
    // Bytes counted are the vertices of both lists at sizeof(SDL_Vertex) each, per iteration.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>((ground.vertices().size() + entities.vertices().size()) *
                                                      sizeof(SDL_Vertex)));
}
BENCHMARK(WorldFrameListBuild)->Unit(benchmark::kMicrosecond);

// The floor of the build: copying the same vertex bytes.
void CopyOfTheFramesVertexBytes(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the scene did not load");
        return;
    }
    s.frameOnce(300000);
    const auto& g = s.renderer->groundList();
    const auto& e = s.renderer->entityList();
    // The same byte count that WorldFrameListBuild reports per build, so the two rates compare
    // directly.
    const std::size_t vertexBytes = (g.vertices().size() + e.vertices().size()) * sizeof(SDL_Vertex);
    std::vector<char> source(vertexBytes, 1);
    std::vector<char> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        // DoNotOptimize and ClobberMemory keep the copy from being removed or hoisted out of the
        // loop.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(CopyOfTheFramesVertexBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
