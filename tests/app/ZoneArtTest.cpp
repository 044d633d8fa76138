#include "app/world/ZoneArt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "FrontEndFixture.h"
#include "support/DevServer.h"

namespace talmire::app {
namespace {

// Zone art over the development server's asset folder, holding the sample art of
// tools/make-zone-art.js and a tilemap that does not read.
class ZoneArtTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        art = folder->path() / "art";
        auto made = testsupport::runProgram(
            {"node", std::string(TALMIRE_SOURCE_DIR) + "/tools/make-zone-art.js", art.string()});
        ASSERT_TRUE(made) << made.error();
        std::ofstream(art / "data/ground/broken.json") << "{\"version\": ";
        std::filesystem::copy_file(art / "data/ground/mistvale.json", art / "data/ground/mistvale_copy.json");
        auto started = testsupport::DevServer::start({.extraArgs = {"--assets", art.string()}});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        services.config = {"custom", server->baseUrl(), server->baseUrl()};
        services.makeAssetStoreConfig = Services::standard(services.config, clock, folder->path()).makeAssetStoreConfig;
        app = makeApp();
        ASSERT_TRUE(app);
        zoneArt = std::make_unique<ZoneArt>(*app->renderer, services.assetStoreConfig(net::Session{"", "", "dev"}));
    }

    // Updates (moving the clock past the store's retry waits) until `done` holds.
    bool updateUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            clock.advance(100);
            zoneArt->textures().beginFrame();
            zoneArt->update(world);
        }
        return true;
    }

    static game::Zone zone(std::string id, std::string tilemap) {
        game::Zone z;
        z.id = std::move(id);
        z.ground_tilemap = std::move(tilemap);
        return z;
    }

    std::filesystem::path art;
    std::unique_ptr<testsupport::DevServer> server;
    std::unique_ptr<App> app;
    game::World world{&clock};
    std::unique_ptr<ZoneArt> zoneArt;
};

TEST_F(ZoneArtTest, ReadinessFollowsTheZonesGround) {
    EXPECT_FALSE(zoneArt->isReady());  // the layer manifest is not dealt with yet
    EXPECT_EQ(zoneArt->imageRegion(""), nullptr);
    EXPECT_EQ(zoneArt->imageSize("", 7), (std::pair<double, double>{7, 7}));

    // A zone the World does not list yet is ready once the manifest has failed for good.
    world.currentZoneId = "mistvale";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    EXPECT_EQ(zoneArt->generation(), 1);

    // Its record arrives with a ground: not ready until the tilemap and its texture are in.
    world.zones.push_back(zone("mistvale", "data/ground/mistvale.json"));
    zoneArt->update(world);
    EXPECT_FALSE(zoneArt->isReady());
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    EXPECT_NE(zoneArt->textures().get(std::string("img/ground/mistvale_atlas.png"), std::nullopt), nullptr);
    EXPECT_EQ(zoneArt->imageSize("img/ground/mistvale_atlas.png", 0), (std::pair<double, double>{128, 32}));

    // A ground that does not read counts as ready; each zone change counts a generation.
    world.zones.push_back(zone("bog", "data/ground/broken.json"));
    world.currentZoneId = "bog";
    zoneArt->update(world);
    EXPECT_EQ(zoneArt->generation(), 2);
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));

    // A zone without a ground is ready at once.
    world.zones.push_back(zone("void", ""));
    world.currentZoneId = "void";
    zoneArt->update(world);
    EXPECT_TRUE(zoneArt->isReady());
    EXPECT_EQ(zoneArt->generation(), 3);
}

// A tilemap that failed once must not leave later grounds undrawn: the failure belongs to the
// path it happened on, whether the next path comes with another zone or with the same zone.
TEST_F(ZoneArtTest, AFailedGroundDoesNotOutliveItsPath) {
    world.zones.push_back(zone("bog", "data/ground/broken.json"));
    world.currentZoneId = "bog";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));  // failed counts as ready

    world.zones.push_back(zone("mistvale", "data/ground/mistvale.json"));
    world.currentZoneId = "mistvale";
    zoneArt->update(world);
    EXPECT_FALSE(zoneArt->isReady()) << "the new zone's ground is still on its way";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    EXPECT_NE(zoneArt->textures().get(std::string("img/ground/mistvale_atlas.png"), std::nullopt), nullptr);

    // Back to the broken ground, then the same zone's record names a good one.
    world.currentZoneId = "bog";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    world.zones.push_back(zone("bog", "data/ground/mistvale_copy.json"));
    zoneArt->update(world);
    EXPECT_FALSE(zoneArt->isReady()) << "the new path's ground is still on its way";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
}

TEST_F(ZoneArtTest, ALayerManifestThatDoesNotReadIsWarnedOnceAndFailsForGood) {
    std::filesystem::create_directories(art / "img/characters/layers");
    std::ofstream(art / "img/characters/layers/manifest.json") << "[]";
    zoneArt = std::make_unique<ZoneArt>(*app->renderer, services.assetStoreConfig(net::Session{"", "", "dev"}));
    world.currentZoneId = "mistvale";
    ::testing::internal::CaptureStderr();
    const bool ready = updateUntil([&] { return zoneArt->isReady(); });
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ready);
    EXPECT_NE(logged.find("[warn] layer manifest: bad root\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("layer manifest: layer manifest"), std::string::npos) << logged;
}

}  // namespace
}  // namespace talmire::app
