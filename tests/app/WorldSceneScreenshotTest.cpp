// The world scene tells the screenshot hook when the world may be pictured.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"

namespace talmire::app {
namespace {

// With a layer of the own paperdoll held back by the server, the zone's art is in but the
// character still waits for its sheets: the scene is not ready to be pictured. Once the layer
// arrives and the figure is drawn, it is.
TEST_F(WorldSceneTest, ScreenshotWaitsUntilTheFiguresInViewAreDrawn) {
    std::vector<bool> told;
    services.screenshotHook = [&](App&, render::Renderer&, bool ready) { told.push_back(ready); };
    std::unique_ptr<GameSession> game = connectingSession();
    const std::string layer =
        "/client-assets/" + game->session.assetVersion + "/img/characters/layers/body_female.png";
    ASSERT_TRUE(server->devServer().respond({{"method", "GET"}, {"path", layer}, {"action", "hold"}}));
    openLoading(std::move(game));
    ASSERT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
    WorldScene* scene = top<WorldScene>();

    auto ownWaits = [&] {
        const auto& waiting = scene->art().worldRenderer().loadingMarkers();
        return std::any_of(waiting.begin(), waiting.end(),
                           [](const render::LoadingMarker& m) { return m.id == "c-1001" && !m.failed; });
    };
    ASSERT_TRUE(stepUntil([&] { return scene->art().isReady() && ownWaits(); }));
    frames(3);
    ASSERT_TRUE(ownWaits());
    ASSERT_FALSE(told.empty());
    EXPECT_FALSE(told.back()) << "pictured before the own character is drawn";

    // The layer's request may still be on its way to the server: release until it has been held.
    ASSERT_TRUE(stepUntil([&] {
        auto released = server->devServer().call("POST", "/__test/release");
        return released && released->body.find("\"released\":1") != std::string::npos;
    })) << "the layer's request never reached the server";
    EXPECT_TRUE(stepUntil([&] { return !ownWaits() && told.back(); }));
}

}  // namespace
}  // namespace talmire::app
