// The sample world drawn in depth: a figure whose feet stand in front of a crafting station or a
// standing rock is drawn over it, one whose feet stand behind it is drawn under it, on foot and
// on horseback, and what lies on the ground is drawn under every figure.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "app/world/WorldScene.h"
#include "assets/Image.h"
#include "core/Files.h"
#include "game/crafting/StationStore.h"
#include "game/world/World.h"
#include "render/DrawList.h"
#include "render/WorldRenderer.h"

namespace talmire::app {
namespace {

class WorldSceneDepthTest : public WorldSceneTest {
protected:
    // A thing of the zone: the name of its layer, and whether it stands on the ground (a figure
    // behind it is drawn under it) or lies flat on it.
    struct Thing {
        const char* what;
        const char* id;
        bool stands;
    };

    void enter() {
        const auto layers = core::readFileBytes(art / "img/characters/layers/manifest.json");
        ASSERT_TRUE(layers);
        const nlohmann::json collider = nlohmann::json::parse(*layers)["collider"];
        feet = {collider["x"], collider["y"], collider["width"], collider["height"]};
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        while (scene->zoom() < 2) pressKey(SDLK_PAGEUP);  // close enough to look at the pictures kept
        frames(10);  // the fade-in
    }

    game::World& world() { return scene->gameSession().world; }
    const game::Character& own() { return *world().myCharacter(); }

    // The size of a picture of the sample art.
    game::Vec2 pictureSize(const std::string& path) {
        const auto bytes = core::readFileBytes(art / path);
        EXPECT_TRUE(bytes) << path;
        if (!bytes) return {};
        const auto picture = assets::decodeImage(*bytes);
        EXPECT_TRUE(picture) << path;
        return picture ? game::Vec2{static_cast<double>(picture->width), static_cast<double>(picture->height)}
                       : game::Vec2{};
    }

    // The world box the thing's picture is drawn in: its bottom edge is where it meets the ground.
    game::Bounds picture(const std::string& id) {
        const auto& stations = world().stations.stations();
        if (const auto station = stations.find(id); station != stations.end()) {
            const game::Vec2 size = pictureSize(station->second.image_filepath);
            return game::stationFootprint(station->second, size.x, size.y);
        }
        const game::ZoneItem* item = world().zoneItems.find(id);
        EXPECT_NE(item, nullptr) << id;
        if (item == nullptr) return {};
        const game::Vec2 size = pictureSize(item->image_filepath);
        return {item->x, item->y, size.x, size.y};
    }

    // Where the named layer is drawn among the last frame's entities; none when it drew nothing.
    std::optional<std::size_t> drawnAt(const std::string& name) {
        const render::DrawList& list = scene->art().worldRenderer().entityList();
        const std::vector<int>& order = list.order();
        for (std::size_t place = 0; place < order.size(); ++place) {
            const render::DrawList::Layer layer = list.layers()[static_cast<std::size_t>(order[place])];
            if (layer.name == name && layer.count > 0) return place;
        }
        return std::nullopt;
    }

    // Stands the own character with the middle of its feet at x and their bottom edge at feetY,
    // and runs frames until it is drawn there together with `other`.
    void stand(double x, double feetY, const std::string& other) {
        const double px = x - feet.x - feet.w / 2, py = feetY - feet.y - feet.h;
        ASSERT_EQ(control("POST", "place", {{"x", px}, {"y", py}}).value("clients", 0), 1);
        ASSERT_TRUE(stepUntil([&] {
            return own().x == px && own().y == py && !own().walk && drawnAt(kMe) && drawnAt(other);
        }));
    }

    // With the own feet a little in front of the thing's foot line and then a little behind it:
    // the own figure is drawn after it in front, and behind it only when the thing lies flat.
    void expectOrderAround(const Thing& thing, const std::string& picturePrefix) {
        const game::Bounds box = picture(thing.id);
        ASSERT_GT(box.h, 0) << thing.what;
        const double x = box.x + box.w / 2, footLine = box.y + box.h;
        const struct {
            const char* where;
            double feetY;
            bool ownAfter;
        } sides[] = {{"in-front-of", footLine + 4, true}, {"behind", footLine - 8, !thing.stands}};
        for (const auto& side : sides) {
            SCOPED_TRACE(std::string(side.where) + " " + thing.what);
            stand(x, side.feetY, thing.id);
            ASSERT_FALSE(HasFatalFailure());
            keepPicture(drawnFrame(), picturePrefix + side.where + "-" + thing.id + ".png");
            EXPECT_EQ(*drawnAt(kMe) > *drawnAt(thing.id), side.ownAfter)
                << "own figure at " << *drawnAt(kMe) << ", " << thing.id << " at " << *drawnAt(thing.id);
        }
    }

    static constexpr const char* kMe = "c-1001";

    WorldScene* scene = nullptr;
    game::Bounds feet;
};

// On foot and on horseback, the own figure in front of and behind the furnace, the anvil, the
// copper vein's rock and the ore lying on the ground; the rider beside the furnace, whose horse
// stands in front of it, is drawn over it.
TEST_F(WorldSceneDepthTest, AFigureIsDrawnOverWhatItsFeetStandInFrontOf) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    const Thing things[] = {
        {"the furnace", "st-furnace-1", true},
        {"the anvil", "st-anvil-1", true},
        {"the copper vein", "zi-node-1", true},
        {"the ore on the ground", "zi-1", false},
    };
    for (const Thing& thing : things) expectOrderAround(thing, "depth-on-foot-");

    const game::Character* rider = world().findCharacter("c-rider-1");
    ASSERT_NE(rider, nullptr);
    ASSERT_TRUE(rider->mounted);
    const game::Bounds furnace = picture("st-furnace-1");
    ASSERT_GT(rider->y + feet.y + feet.h, furnace.y + furnace.h) << "the rider's feet are in front of the furnace";
    ASSERT_TRUE(stepUntil([&] { return drawnAt("c-rider-1") && drawnAt("st-furnace-1"); }));
    EXPECT_GT(*drawnAt("c-rider-1"), *drawnAt("st-furnace-1"));

    scene->gameSession().requestMount("horse-c-1001");
    ASSERT_TRUE(stepUntil([&] { return own().mounted; }));
    for (const Thing& thing : {things[0], things[1], things[3]}) expectOrderAround(thing, "depth-riding-");
}

}  // namespace
}  // namespace talmire::app
