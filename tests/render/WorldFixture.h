#pragma once

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetStore.h"
#include "game/world/World.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"

namespace talmire::render::fixtures {

// A software renderer, an asset store reading test images from a temporary override folder
// (fetched only when the test runs the store's jobs), the caches and an empty world.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.window) << SDL_GetError();
        window.renderer.reset();
        auto created = Renderer::create({window.window, false, "software"});
        ASSERT_TRUE(created) << created.error();
        window.renderer = std::move(*created);
        assets::AssetStoreConfig config;
        config.overrideDir = dir / "override";
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        config.startWorkers = false;
        store = std::make_unique<assets::AssetStore>(config);
        textures = std::make_unique<TextureCache>(r());
        TintCacheOptions tintOptions;
        tintOptions.worker = false;
        tints = std::make_unique<TintCache>(r(), tintOptions);
        world = std::make_unique<game::World>(&clock);
    }

    Renderer& r() { return *window.renderer; }

    // A PNG of one colour (0xAABBGGRR) under the override folder.
    void writeImage(const std::string& path, int width, int height, std::uint32_t rgba) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, rgba);
        const std::filesystem::path file = dir / "override" / path;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4));
    }

    // Fetches every requested asset; images reach the caches on their next use.
    void loadAssets() {
        while (store->runDueJobs() > 0) {
        }
    }

    talmire::testing::TestWindow window;
    testsupport::TempDir dir;
    testsupport::FakeClock clock;
    std::unique_ptr<assets::AssetStore> store;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TintCache> tints;
    std::unique_ptr<game::World> world;
};

}  // namespace talmire::render::fixtures
