#pragma once

// The world scene of the world benchmarks, built once and warm: the App in a 1280 x 720 window
// (run under Xvfb), the sample zone art of tools/make-zone-art.js, and a scripted session with
// the own character among 200 paperdoll characters and 2,000 zone objects, at night (darkness
// above the threshold) in the rain. A few characters lose or regain hp each frame, so floating
// texts keep rising. Beside it, a view target of its own for the world renderer's frame alone.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "FinishDrawing.h"
#include "app/App.h"
#include "app/Services.h"
#include "app/SessionFeed.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"
#include "audio/NullBackend.h"
#include "core/ServerSelection.h"
#include "render/WorldViewTarget.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace talmire::bench {

// The App of the world benchmarks: a window without vsync, the UI art, a silent mixer, and an
// asset store of its own in `dir`.
inline auto makeBenchApp(const char* title, testsupport::FakeClock& clock, const std::filesystem::path& dir) {
    app::AppConfig config;
    config.title = title;
    config.vsync = false;
    config.assetsDir = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui";
    config.clock = &clock;
    config.audioBackendFactory = [] { return std::make_unique<audio::NullBackend>(); };
    assets::AssetStoreConfig appStore;
    appStore.cacheDir = dir / "app-cache";
    appStore.shippedDir = dir / "app-shipped";
    appStore.clock = &clock;
    config.assetStore = appStore;
    return app::App::create(std::move(config));
}

class WorldSceneRig {
public:
    static constexpr int kCharacters = 200;
    static constexpr int kObjects = 2000;
    static constexpr int kHitsPerFrame = 4;  // characters whose hp changes each frame
    static constexpr double kOwnX = 1024;
    static constexpr double kOwnY = 1024;
    static constexpr const char* kZone = "mistvale";

    testsupport::FakeClock clock;
    app::Services services;
    std::unique_ptr<app::App> app;
    std::unique_ptr<app::testing::SessionFeed> feed;
    app::WorldScene* scene = nullptr;
    std::unique_ptr<render::WorldViewTarget> viewTarget;
    // Empty once the scene is up, its art loaded and the night dark.
    std::string error;

    // `more` (SessionFeed&, json& own) adds to the own character's record before it is sent
    // and pushes what else a benchmark wants in the world before the scene is made.
    template <class More>
    WorldSceneRig(const char* title, More more) {
        auto made = testsupport::TempDir::create();
        if (!made) {
            error = made.error();
            return;
        }
        dir = std::make_unique<testsupport::TempDir>(std::move(*made));
        const auto art = dir->path() / "art";
        if (auto drawn = testsupport::runProgram(
                {"node", std::string(TALMIRE_SOURCE_DIR) + "/tools/make-zone-art.js", art.string()});
            !drawn) {
            error = drawn.error();
            return;
        }

        auto created = makeBenchApp(title, clock, dir->path());
        if (!created) {
            error = created.error();
            return;
        }
        app = std::move(*created);
        services = app::Services::standard(core::configForEnvironment("dev"), clock, dir->path());
        services.hudSettingsPath = dir->path() / "hud-settings.json";

        assets::AssetStoreConfig zoneStore;
        zoneStore.overrideDir = art;
        zoneStore.cacheDir = dir->path() / "zone-cache";
        zoneStore.shippedDir = dir->path() / "zone-shipped";
        zoneStore.clock = &clock;
        auto zoneArt = std::make_unique<app::ZoneArt>(*app->renderer, zoneStore);

        feed = std::make_unique<app::testing::SessionFeed>(app::testing::SessionFeed::Budget::Shipped);
        fillWorld(more);
        feed->session().update();
        auto worldScene = std::make_unique<app::WorldScene>(services, feed->releaseSession(), std::move(zoneArt));
        scene = worldScene.get();
        app->push(std::move(worldScene));
        viewTarget = std::make_unique<render::WorldViewTarget>(*app->renderer);

        // Load and upload the zone's art, and let the fades and the darkness settle.
        for (int i = 0; i < 600 && !(i > 120 && scene->art().isReady() && scene->renderedDarkness() > 10); ++i)
            frame();
        if (!scene->art().isReady()) error = "the zone art did not load";
        else if (scene->renderedDarkness() <= 10) error = "the night is not dark";
    }

    explicit WorldSceneRig(const char* title) : WorldSceneRig(title, [](app::testing::SessionFeed&, app::json&) {}) {}

    // A paperdoll character as the server describes it, in one of four tunics.
    static app::json character(const std::string& id, const std::string& name, double x, double y, int i) {
        const char* tunics[] = {"#b03a2e", "#2e6db0", "#3a8a3a", "#8a6a2e"};
        return {{"id", id}, {"name", name}, {"type", "player"}, {"zone_id", kZone}, {"x", x}, {"y", y},
                {"vital_hp", 100}, {"vital_hp_max", 100}, {"vital_mp", 40}, {"vital_mp_max", 40},
                {"guild_tag", i % 3 == 0 ? "OAK" : ""},
                {"spritesheet", {{"selected", i % 2 ? "walk_down" : "idle_down"}}},
                {"is_layered", true},
                {"layered_appearance",
                 {{"body", i % 2 ? "male" : "female"}, {"race", "human"}, {"skin", "skin_2"}, {"skinTint", "#c68642"},
                  {"hair", "short"}, {"hairColor", "auburn"}, {"hairTint", "#a0461e"},
                  {"layers", {{{"slot", "chest"}, {"key", "tunic_plain"}, {"tint", tunics[i % 4]}},
                              {{"slot", "legs_feet"}, {"key", "boots_leather"}, {"tint", ""}}}}}}};
    }

    // The zone's characters as the server lists them: the own one and the 200 others.
    static app::json characterList(app::json own) {
        app::json characters = app::json::array({std::move(own)});
        for (int i = 0; i < kCharacters; ++i) {
            const double x = kOwnX - 600 + (i * 173) % 1200;
            const double y = kOwnY - 330 + (i * 97) % 640;
            characters.push_back(character("c-" + std::to_string(i), "Traveller " + std::to_string(i), x, y, i + 1));
        }
        return characters;
    }

    // One App frame: the clock moves 50 ms every three frames, so each runs one fixed update.
    void frame() {
        static constexpr int kSteps[] = {17, 17, 16};
        clock.advance(kSteps[frameIndex++ % 3]);
        changeHp();
        app->frame();
        while (scene->art().assets().runDueJobs() > 0) {
        }
    }

    void finishDrawing() { bench::finishDrawing(app->window); }

    // The world renderer's frame of the same world and camera, as the world renderer benchmark
    // draws it: cleared, the world into the view target, the view scaled in, presented.
    render::DrawStats worldRendererFrame() {
        render::Renderer& r = *app->renderer;
        const render::Camera& camera = scene->camera();
        render::DrawStats stats;
        clock.advance(16);
        r.setTarget(0);
        r.clear(0xff000000);
        if (viewTarget->begin(camera.screenWidth, camera.screenHeight)) {
            scene->art().worldRenderer().render(stats, scene->gameSession().world, camera, clock.now(), {});
            viewTarget->end();
            viewTarget->present(
                {0, 0, static_cast<float>(camera.screenWidth), static_cast<float>(camera.screenHeight)});
        }
        r.present();
        return stats;
    }

    // A few characters take a hit and heal back, so floating texts keep rising.
    void changeHp() {
        game::World& world = scene->gameSession().world;
        for (int k = 0; k < kHitsPerFrame; ++k) {
            hit = (hit + 37) % kCharacters;
            if (game::Character* c = world.findCharacter("c-" + std::to_string(hit)))
                c->vital_hp = c->vital_hp >= 100 ? 70 : 100;
        }
    }

private:
    // What the server sends on entering: the own character among 200 others, 2,000 objects, a
    // rainy zone lit by the hour, and the world's time at night.
    template <class More>
    void fillWorld(More& more) {
        using app::json;
        feed->push("resultWorldState_MyCharacter", json{{"character_id", "c-1001"}, {"zone_id", kZone}});
        feed->push("resultWorldState_Zones",
                   json::array({{{"id", kZone}, {"name", "Mistvale"}, {"width", 2048}, {"height", 2048},
                                 {"lighting_mode", "dynamic"}, {"lighting_default_darkness", 0},
                                 {"weather_status", "rain"}, {"background_color", "#2e4a2a"},
                                 {"ground_tilemap", "data/ground/mistvale.json"}}}));
        feed->push("resultWorldState_WorldTime", json{{"hour", 23}, {"year", 1}, {"month", 11}, {"day", 3}});
        json own = character("c-1001", "Ayla", kOwnX, kOwnY, 0);
        more(*feed, own);
        feed->push("resultWorldState_Characters", characterList(std::move(own)));
        json objects = json::array();
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back({{"id", "zo-" + std::to_string(i)}, {"type", "object"}, {"zone_id", kZone},
                               {"x", kOwnX - 680 + (i * 131) % 1360}, {"y", kOwnY - 400 + (i * 89) % 800},
                               {"image_filepath", "img/sample/board.png"}});
        }
        feed->push("resultWorldState_ZoneObjects", objects);
    }

    std::unique_ptr<testsupport::TempDir> dir;
    int frameIndex = 0;
    int hit = 0;
};

}  // namespace talmire::bench
