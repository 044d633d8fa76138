// The sample world drawn in depth: a figure whose feet stand in front of a crafting station or a
// standing rock is drawn over it, one whose feet stand behind it is drawn under it, on foot and
// on horseback, and what lies on the ground is drawn under every figure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "app/world/WorldScene.h"
#include "assets/Image.h"
#include "core/Files.h"
#include "game/crafting/StationStore.h"
#include "game/world/KeyboardMovement.h"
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

    // The end the server gave the connection's last walk, from what it sent.
    std::optional<game::Vec2> lastWalkEnd() {
        const nlohmann::json clients = control("GET", "clients");
        if (!clients.is_array() || clients.empty()) return std::nullopt;
        std::optional<game::Vec2> end;
        for (const auto& event : clients.back().value("sent", nlohmann::json::array())) {
            if (event.size() < 2 || event[0] != "resultCharacterWalkTo" || !event[1].is_string()) continue;
            const auto walk = nlohmann::json::parse(event[1].get<std::string>(), nullptr, false);
            if (walk.is_object() && walk.contains("options"))
                end = game::Vec2{walk["options"].value("x", 0.0), walk["options"].value("y", 0.0)};
        }
        return end;
    }

    // Walks the own character towards the place where the middle of its feet is at x and their
    // bottom edge at feetY, and runs frames until the walk has ended where the server ended it
    // (short of a solid thing) and the figure is drawn there together with `other`. The feet's
    // bottom edge at the end.
    double walkTowards(double x, double feetY, const std::string& other) {
        const game::Vec2 to{x - feet.x - feet.w / 2, feetY - feet.y - feet.h};
        const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
        EXPECT_TRUE(scene->gameSession().requestCharacterWalkTo({to, game::kWalkSpeed, "click_movement"}));
        EXPECT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
        std::optional<game::Vec2> end;
        EXPECT_TRUE(stepUntil([&] {
            end = lastWalkEnd();
            return end && own().x == end->x && own().y == end->y && !own().walk && drawnAt(kMe) && drawnAt(other);
        })) << "at " << own().x << ", " << own().y;
        return own().y + feet.y + feet.h;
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

// A walk into the furnace or the anvil from the south ends with the figure drawn over it, one from
// the north with the figure drawn under it; walking behind the copper vein's rock and out in front
// of it again, the figure goes under it and over it; and the same on horseback at the anvil.
TEST_F(WorldSceneDepthTest, AWalkAroundTheStationsAndTheVeinDrawsTheFigureOnTheSideItStands) {
    control("POST", "config", {{"logSent", true}});
    enter();
    ASSERT_FALSE(HasFatalFailure());
    const auto walkAround = [&](const char* station, const std::string& picturePrefix) {
        const game::Bounds box = picture(station);
        const double x = box.x + box.w / 2, footLine = box.y + box.h;
        const struct {
            const char* from;
            double startFeetY;
            bool ownAfter;
        } sides[] = {{"south", footLine + 48, true}, {"north", box.y - 24, false}};
        for (const auto& side : sides) {
            SCOPED_TRACE(std::string("into ") + station + " from the " + side.from);
            stand(x, side.startFeetY, station);
            ASSERT_FALSE(HasFatalFailure());
            const double feetY = walkTowards(x, box.y + box.h / 2, station);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_LT(std::abs(feetY - side.startFeetY), std::abs(box.y + box.h / 2 - side.startFeetY))
                << "the walk stops short of the station's middle";
            keepPicture(drawnFrame(), picturePrefix + side.from + "-" + station + ".png");
            EXPECT_EQ(*drawnAt(kMe) > *drawnAt(station), side.ownAfter);
        }
    };
    walkAround("st-furnace-1", "depth-walk-from-");
    walkAround("st-anvil-1", "depth-walk-from-");

    const game::Bounds vein = picture("zi-node-1");
    const double veinX = vein.x + vein.w / 2, veinLine = vein.y + vein.h;
    stand(veinX, veinLine + 40, "zi-node-1");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(walkTowards(veinX, veinLine - 8, "zi-node-1"), veinLine - 8) << "the rock does not stop a walk";
    keepPicture(drawnFrame(), "depth-walk-behind-zi-node-1.png");
    EXPECT_LT(*drawnAt(kMe), *drawnAt("zi-node-1"));
    EXPECT_EQ(walkTowards(veinX, veinLine + 6, "zi-node-1"), veinLine + 6);
    EXPECT_GT(*drawnAt(kMe), *drawnAt("zi-node-1"));

    scene->gameSession().requestMount("horse-c-1001");
    ASSERT_TRUE(stepUntil([&] { return own().mounted; }));
    walkAround("st-anvil-1", "depth-ride-from-");
}

// Holding W and A with her feet against the furnace's south side walks her west along it (the
// server slides a walk along the axis that is free) and on past its corner, her feet never in the
// furnace's box; kept as slid-along-furnace.png to look at.
TEST_F(WorldSceneDepthTest, UpAndLeftHeldAgainstTheFurnacesSouthSideWalksHerWestAlongIt) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    const game::Bounds box = picture("st-furnace-1");
    ASSERT_GT(box.w, 0);
    stand(box.x + box.w / 2, box.y + box.h + feet.h, "st-furnace-1");
    ASSERT_FALSE(HasFatalFailure());
    const double startX = own().x, startY = own().y;
    const auto inFurnace = [&] {
        const double x = own().x + feet.x, y = own().y + feet.y;
        return x < box.x + box.w && box.x < x + feet.w && y < box.y + box.h && box.y < y + feet.h;
    };

    keyDown(SDLK_w);
    keyDown(SDLK_a);
    bool entered = false, leftTheEdge = false;
    // Along the side while her feet are under it: west, not up. (She turns within a probe of the
    // place where they clear its corner.)
    const double underCorner = box.x - feet.x - feet.w;
    const bool alongTheSide = stepUntil([&] {
        entered = entered || inFurnace();
        leftTheEdge = leftTheEdge || (own().x > underCorner + 1 && own().y != startY);
        return own().x <= underCorner;
    });
    keepPicture(drawnFrame(), "slid-along-furnace.png");
    EXPECT_TRUE(alongTheSide) << "at " << own().x << ", " << own().y << ", from " << startX << ", " << startY;
    // And past the corner, up and to the left again.
    EXPECT_TRUE(stepUntil([&] {
        entered = entered || inFurnace();
        return own().y < startY - 16;
    })) << "at " << own().x << ", " << own().y;
    keyUp(SDLK_a);
    keyUp(SDLK_w);
    EXPECT_FALSE(entered) << "her feet entered the furnace";
    EXPECT_FALSE(leftTheEdge) << "she went up while under the furnace";
}

}  // namespace
}  // namespace talmire::app
