#include "app/session/ZoneArt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "FrontEndFixture.h"
#include "assets/HorseRideManifest.h"
#include "assets/Image.h"
#include "assets/LayerManifest.h"
#include "support/DevServer.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

// Zone art over the development server's asset folder, holding the sample art of
// tools/make-zone-art.js (the layer manifest among it) and a tilemap that does not read.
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
        // The asset cache is the test's own: in the per-user one, files that another test cached
        // would be ready before this test's server is asked.
        services.makeAssetStoreConfig = [make = Services::standard(services.config, clock, folder->path()).makeAssetStoreConfig,
                                         cache = folder->path() / "asset-cache"](const net::Session& session,
                                                                                 const core::Config& config) {
            assets::AssetStoreConfig settings = make(session, config);
            settings.cacheDir = cache;
            return settings;
        };
        app = makeApp();
        ASSERT_TRUE(app);
        zoneArt = std::make_unique<ZoneArt>(*app->renderer, services.assetStoreConfig(net::Session{"", "", "dev"}));
    }

    // Updates (moving the clock past the store's retry waits) until `done` holds.
    bool updateUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, [&] {
            clock.advance(100);
            zoneArt->textures().beginFrame();
            zoneArt->update(world);
        });
    }

    // The server keeps the tilemap's next request until release().
    void holdTilemap(const std::string& path) {
        auto held = server->respond({{"method", "GET"}, {"path", "/client-assets/dev/" + path}, {"action", "hold"}});
        ASSERT_TRUE(held) << held.error();
    }
    // Lets the held request through once it has reached the server.
    void release() {
        std::string failure;
        const bool released = testsupport::waitUntil([&] {
            auto reply = server->call("POST", "/__test/release");
            if (!reply) failure = reply.error();
            return !reply || reply->body.find("\"released\":1") != std::string::npos;
        });
        ASSERT_EQ(failure, "");
        ASSERT_TRUE(released) << "the request never reached the server";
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

    // A zone the World does not list yet is ready once the layer manifest is read.
    world.currentZoneId = "mistvale";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    EXPECT_EQ(zoneArt->generation(), 1);
    EXPECT_NE(zoneArt->drawer().manifest, nullptr);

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

    // Each good tilemap is held by the server until the ground has been seen waiting for it.
    holdTilemap("data/ground/mistvale.json");
    world.zones.push_back(zone("mistvale", "data/ground/mistvale.json"));
    world.currentZoneId = "mistvale";
    zoneArt->update(world);
    EXPECT_FALSE(zoneArt->isReady()) << "the new zone's ground is still on its way";
    release();
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    EXPECT_NE(zoneArt->textures().get(std::string("img/ground/mistvale_atlas.png"), std::nullopt), nullptr);

    // Back to the broken ground, then the same zone's record names a good one.
    world.currentZoneId = "bog";
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
    holdTilemap("data/ground/mistvale_copy.json");
    world.zones.push_back(zone("bog", "data/ground/mistvale_copy.json"));
    zoneArt->update(world);
    EXPECT_FALSE(zoneArt->isReady()) << "the new path's ground is still on its way";
    release();
    ASSERT_TRUE(updateUntil([&] { return zoneArt->isReady(); }));
}

TEST_F(ZoneArtTest, ALayerManifestThatDoesNotReadIsWarnedOnceAndFailsForGood) {
    std::filesystem::create_directories(art / "img/characters/layers");
    std::ofstream(art / "img/characters/layers/manifest.json") << "[]";
    // A cache apart from the set-up's zone art's, which may already have cached the good manifest.
    assets::AssetStoreConfig config = services.assetStoreConfig(net::Session{"", "", "dev"});
    config.cacheDir = folder->path() / "bad-manifest-cache";
    zoneArt = std::make_unique<ZoneArt>(*app->renderer, std::move(config));
    world.currentZoneId = "mistvale";
    ::testing::internal::CaptureStderr();
    const bool ready = updateUntil([&] { return zoneArt->isReady(); });
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ready);
    EXPECT_NE(logged.find("[warn] layer manifest: bad root\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("layer manifest: layer manifest"), std::string::npos) << logged;
}

// The sample paperdoll art reads with the client's readers, and every frame it names lies
// inside its image.
TEST_F(ZoneArtTest, TheSampleCharacterArtIsWhole) {
    const auto readText = [&](const std::string& path) {
        std::ifstream in(art / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::map<std::string, assets::Image> images;
    const auto imageOf = [&](const std::string& path) -> const assets::Image* {
        auto found = images.find(path);
        if (found == images.end()) {
            auto loaded = assets::loadImageFile(art / path);
            EXPECT_TRUE(loaded) << path << ": " << loaded.error();
            if (!loaded) return nullptr;
            found = images.emplace(path, std::move(*loaded)).first;
        }
        return &found->second;
    };
    const auto checkFrames = [&](const std::string& image, const auto& animations, const std::string& what) {
        const assets::Image* picture = imageOf(image);
        if (picture == nullptr) return;
        for (const auto& [name, frames] : animations) {
            EXPECT_FALSE(frames.empty()) << what << " " << name;
            for (const auto& f : frames) {
                EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 && f.x + f.w <= picture->width &&
                            f.y + f.h <= picture->height)
                    << what << " " << name;
            }
        }
    };

    auto manifest = assets::readLayerManifest(readText("img/characters/layers/manifest.json"));
    ASSERT_TRUE(manifest) << manifest.error();
    // Every piece the sample characters and the creation options name, on its bodies.
    for (const auto& [piece, body] : std::vector<std::pair<std::string, std::string>>{
             {"body_male", "male"}, {"body_female", "female"}, {"underwear_male", "male"}, {"ears_elf", "female"},
             {"hair_short", "male"}, {"hair_long", "female"}, {"hair_braid", "female"}, {"tunic_plain", "male"},
             {"dress_plain", "female"}, {"boots_leather", "male"}}) {
        EXPECT_NE(manifest->findEntry(piece, body, "idle_down"), nullptr) << piece;
        EXPECT_NE(manifest->findEntry(piece, body, "walk_left"), nullptr) << piece;
    }
    for (const auto& [pieceName, piece] : manifest->pieces) {
        for (const auto& [bodyName, body] : piece.bodies) {
            const std::string what = pieceName + "." + bodyName;
            checkFrames(body.image, body.animations, what);
            if (body.ride) checkFrames(body.ride->image, body.ride->animations, what + " ride");
        }
    }
    EXPECT_TRUE(manifest->pieces.at("body_male").bodies.at("male").ride.has_value());

    auto ride = assets::readHorseRideManifest(readText("data/mounts/horse_bay_ride.json"));
    ASSERT_TRUE(ride) << ride.error();
    for (const char* tack : {"horse_bay", "saddle", "bridle", "reins", "front"}) {
        std::map<std::string, std::vector<assets::LayerManifest::Frame>> frames;
        for (const auto& [name, rects] : ride->animations)
            for (const auto& r : rects) frames[name].push_back({r.x, r.y, r.w, r.h, 0, 0});
        checkFrames(std::string("img/characters/mounts/") + tack + ".png", frames, tack);
    }
}

}  // namespace
}  // namespace talmire::app
