/*
 * Checks the layout functions that turn a layered appearance and a layer manifest into ordered
 * sprite layers, for standing and mounted riders. makeManifest gives each piece the "male" body,
 * with frame rows and draw offsets taken from the piece's position in the key list. It also adds
 * an optional ride variant with six idle_down frames and anchor (16, 30), so every expected
 * coordinate traces back to one piece. The tests cover which pieces appear and in what order,
 * animation fallbacks, frame bounds and wrapping, foot-anchor alignment, the mounted stack, horse
 * frames that fit no int, and the gallop clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/MountedLayers.h"
#include "render/PaperdollLayers.h"

using namespace talmire;
using namespace talmire::render;
using Frame = assets::LayerManifest::Frame;

namespace {

// A manifest where every piece has the body type "male" with `frames` frames of "walk_left",
// "idle_down" and "idle_left", each frame offset by the piece's index.
assets::LayerManifest makeManifest(const std::vector<std::string>& keys, int frames = 4, bool ride = true) {
    assets::LayerManifest manifest;
    int index = 0;
    for (const std::string& key : keys) {
        assets::LayerManifest::Body body;
        body.image = "layers/" + key + ".png";
        for (const char* name : {"walk_left", "idle_down", "idle_left"}) {
            // Frame f of piece i sits at (32f, 32i) with offset (i, -i). For example, hair_short
            // is index 2, so its frame 1 is at x 32 with offset (2, -2).
            for (int f = 0; f < frames; ++f) body.animations[name].push_back({f * 32, index * 32, 32, 32, index, -index});
        }
        if (ride) {
            assets::LayerManifest::Ride variant;
            variant.image = "ride/" + key + ".png";
            variant.anchorX = 16;
            variant.anchorY = 30;
            // Every ride frame has offset (1, 2), which the mounted position checks add.
            for (int f = 0; f < 6; ++f) variant.animations["idle_down"].push_back({f * 32, 0, 32, 32, 1, 2});
            body.ride = variant;
        }
        manifest.pieces[key].bodies["male"] = body;
        ++index;
    }
    return manifest;
}

game::LayeredAppearance makeAppearance(std::string race = "human") {
    game::LayeredAppearance look;
    look.body = "male";
    look.race = std::move(race);
    look.skinTint = "#c08060";
    look.hair = "short";
    look.hairTint = "#202020";
    return look;
}

std::vector<std::string> groups(const std::vector<LayerSource>& sources) {
    std::vector<std::string> names;
    for (const auto& s : sources) names.push_back(s.group);
    return names;
}

const std::vector<std::string> kAllPieces = {"body_male", "underwear_male", "ears_elf", "horns_demon", "hair_short",
                                             "helm_iron", "shirt_red", "shirt_blue", "weapon_bow", "shield",
                                             "cape"};

}  // namespace

TEST(PaperdollLayers, ChoosesLayersByRaceAndAppearance) {
    const auto manifest = makeManifest(kAllPieces);
    const LayerOrder& order = orderForDirection("down");
    struct Case {
        const char* name;
        game::LayeredAppearance look;
        std::vector<std::string> expected;
    };
    auto elf = makeAppearance("elf");
    auto elfHidden = elf;
    elfHidden.hidesEars = true;
    auto elfCapital = makeAppearance("Elf");
    auto demon = makeAppearance("half_demon");
    auto demonHelm = demon;
    demonHelm.layers.push_back({"head", "helm_iron", ""});
    auto twoChests = makeAppearance();
    twoChests.layers = {{"chest", "shirt_red", "#ff0000"}, {"back", "cape", ""}, {"chest", "shirt_blue", ""}};
    auto bald = makeAppearance();
    bald.hair = "";
    auto hooded = makeAppearance();
    hooded.hidesHair = true;
    auto costume = makeAppearance();
    costume.costume = true;
    auto noBody = makeAppearance();
    noBody.body = "female";
    Case cases[] = {
        {"elf", elf, {"body", "underwear", "hair", "ears"}},
        {"elf hiding ears", elfHidden, {"body", "underwear", "hair"}},
        {"race is exact", elfCapital, {"body", "underwear", "hair"}},
        {"demon", demon, {"body", "underwear", "hair", "horns"}},
        {"demon with helm", demonHelm, {"body", "underwear", "hair", "head"}},
        {"later chest wins, back never drawn", twoChests, {"body", "underwear", "chest", "hair"}},
        {"empty hair", bald, {"body", "underwear"}},
        {"hidden hair", hooded, {"body", "underwear"}},
        {"costume", costume, {}},
        {"no body piece", noBody, {}},
    };
    // The cases show that race must match exactly, hidden ears or hair remove that group, and a
    // head piece displaces horns. They also show that a later piece in a group replaces an earlier
    // one, back is not drawn facing down, and a costume or a missing body yields no layers.
    for (const Case& c : cases) EXPECT_EQ(groups(appearanceLayers(c.look, manifest, order, false)), c.expected) << c.name;

    const auto layers = appearanceLayers(twoChests, manifest, order, false);
    EXPECT_EQ(layers[2].key, "shirt_blue");
    // Mode 0 marks a layer with neither tint nor recolour. The body and hair, which carry the skin
    // and hair tints, get modes 1 and 2.
    EXPECT_EQ(layers[2].mode, 0);  // no tint, no recolour
    EXPECT_EQ(layers[0].mode, 1);
    EXPECT_EQ(layers[3].mode, 2);
    EXPECT_EQ(layers[0].image, "layers/body_male.png");
}

TEST(PaperdollLayers, DrawingOrderTablesAndTheBowSwap) {
    auto look = makeAppearance();
    // Each animation picks a fixed drawing-order table. For example, main_hand is third walking
    // left but tenth walking down.
    EXPECT_EQ(layerOrder("walk_left")[2], "main_hand");
    EXPECT_EQ(layerOrder("idle_upright")[2], "off_hand");
    EXPECT_EQ(layerOrder("walk_down")[9], "main_hand");
    EXPECT_EQ(layerOrder("melee_downleft")[8], "main_hand");
    EXPECT_EQ(layerOrder("bowshot_up")[2], "main_hand");
    EXPECT_EQ(layerOrder("bowshot_left")[2], "legs_feet");

    look.layers = {{"main_hand", "weapon_bow", ""}};
    // Holding weapon_bow swaps the main_hand and off_hand slots, so walking left, main_hand moves
    // from third to tenth.
    const LayerOrder walking = drawingOrder(look, "walk_left");
    EXPECT_EQ(walking[2], "off_hand");
    EXPECT_EQ(walking[9], "main_hand");
    const LayerOrder shooting = drawingOrder(look, "bowshot_left");
    EXPECT_EQ(shooting[8], "off_hand");
    EXPECT_EQ(shooting[9], "main_hand");
    look.layers = {{"main_hand", "weapon_sword", ""}};
    // Other weapons leave the table as it is.
    EXPECT_EQ(drawingOrder(look, "walk_left")[2], "main_hand");
}

TEST(PaperdollLayers, FramesFallBackAndDoNotWrap) {
    const auto manifest = makeManifest({"body_male", "underwear_male", "hair_short"});
    const auto look = makeAppearance();
    std::string found;
    // walk_downleft falls back to walk_left, and walk_down falls back to idle_down because the
    // manifest has no walking frames facing down. Up and right find nothing.
    ASSERT_NE(layerAnimationFrames(manifest, "body_male", look, "walk_downleft", &found), nullptr);
    EXPECT_EQ(found, "walk_left");
    ASSERT_NE(layerAnimationFrames(manifest, "body_male", look, "walk_down", &found), nullptr);
    EXPECT_EQ(found, "idle_down");
    EXPECT_EQ(layerAnimationFrames(manifest, "body_male", look, "walk_up", &found), nullptr);
    EXPECT_EQ(layerAnimationFrames(manifest, "body_male", look, "walk_right", &found), nullptr);

    // Frame numbers are 1-based, so frame 2 picks the second frame at x 32. Hair's offset (2, -2)
    // moves (100, 200) to (102, 198).
    const auto layers = paperdollLayers(look, manifest, "walk_left", 2, 100, 200);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[2].source.group, "hair");
    EXPECT_EQ(layers[2].frame.x, 32);
    EXPECT_DOUBLE_EQ(layers[2].x, 102);  // the frame's offset is added
    EXPECT_DOUBLE_EQ(layers[2].y, 198);
    // With four frames, frame 5 and frame 0 are out of range and produce nothing rather than
    // wrapping.
    EXPECT_TRUE(paperdollLayers(look, manifest, "walk_left", 5, 0, 0).empty());
    EXPECT_TRUE(paperdollLayers(look, manifest, "walk_left", 0, 0, 0).empty());
}

TEST(MountedLayout, FrameIndicesWrapBothWays) {
    // Each 1-based frame maps to (frame - 1) mod 6, kept non-negative: 7 gives 0, 0 gives 5, -1
    // gives 4, 13 gives 0.
    const int frames[] = {1, 2, 6, 7, 0, -1, 13};
    const std::size_t expected[] = {0, 1, 5, 0, 5, 4, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rideFrameIndex(6, frames[i]), expected[i]) << frames[i];
}

TEST(MountedLayout, AnchorsAndRideFrames) {
    game::ColliderShape rider;
    rider.x = 10;
    rider.y = 20;
    rider.width = 20;
    rider.height = 10;
    game::ColliderShape horse = rider;
    // Identical colliders need no shift.
    EXPECT_DOUBLE_EQ(footAnchorOffset({rider}, {horse}).dx, 0);
    horse.y = 10;
    horse.x = 0;
    horse.width = 40;
    // Both boxes centre at x 20 (10 + 20 / 2 and 0 + 40 / 2), so dx is 0. The rider's box sits 10
    // lower than the horse's, so dy is 10.
    const AnchorOffset offset = footAnchorOffset({rider}, {horse});
    EXPECT_DOUBLE_EQ(offset.dx, 0);
    EXPECT_DOUBLE_EQ(offset.dy, 10);
    // With no rider collider there is no offset.
    EXPECT_DOUBLE_EQ(footAnchorOffset({}, {horse}).dy, 0);

    assets::LayerManifest::Ride ride;
    ride.animations["idle_left"] = {{1, 0, 0, 0, 0, 0}};
    ride.animations["walk_left"] = {};
    // An empty walk_left list counts as missing and falls back to idle_left for the same
    // direction. Up has neither, so the result is null.
    EXPECT_EQ(rideFrames(ride, "walk_left", "left"), &ride.animations["idle_left"]);
    EXPECT_EQ(rideFrames(ride, "walk_up", "up"), nullptr);
}

TEST(MountedLayout, HorseTackRiderAndFrontInOrder) {
    auto manifest = makeManifest({"body_male", "underwear_male", "hair_short", "helm_iron"});
    // Without a ride variant the helm drops out of the mounted stack, as the expected order below
    // shows.
    manifest.pieces["helm_iron"].bodies["male"].ride.reset();
    auto look = makeAppearance();
    look.layers = {{"head", "helm_iron", ""}};

    assets::HorseRideManifest ride;
    for (int f = 0; f < 6; ++f) {
        ride.animations["idle_down"].push_back({f * 64, 0, 64, 64});
        ride.saddlePoints["idle_down"].push_back({20.4, 10.5});
    }
    game::MountRideLayers tack{"ride/meta.json", "ride/saddle.png", "ride/bridle.png", "ride/reins.png",
                               "ride/front.png", ""};
    game::Spritesheet horse;
    horse.id = "horse_brown";
    horse.image_path = "sheets/horse.png";
    // The horse's second frame has x 64.7 so that truncation can be checked.
    horse.animations.push_back({"idle_down", "", {{1, 0, 0, 64, 64}, {2, 64.7, 0, 64, 64}}});
    game::ColliderShape foot;
    foot.width = 20;
    foot.height = 10;
    horse.colliders = {foot};
    game::ColliderShape riderFoot = foot;
    riderFoot.y = 10;  // the rider's foot 10 units lower moves the whole mount down by 10

    // Frame 2 picks the second entry of every list, with the mount placed at (100, 200).
    const auto layers = mountedLayers(look, manifest, ride, tack, horse, {riderFoot}, "idle_down", 2, 100, 200, false);
    std::vector<std::string> order;
    for (const auto& layer : layers) order.push_back(layer.source.group);
    EXPECT_EQ(order, (std::vector<std::string>{"horse", "saddle", "bridle", "reins", "body", "underwear", "hair",
                                               "front"}));
    EXPECT_EQ(layers[0].frame.x, 64);  // truncated from 64.7
    EXPECT_EQ(layers[0].source.image, "sheets/horse.png");
    // 200 plus the 10 foot offset.
    EXPECT_DOUBLE_EQ(layers[0].y, 210);
    EXPECT_EQ(layers[1].frame.x, 64);
    EXPECT_EQ(layers[4].source.image, "ride/body_male.png");
    // rider at floor(saddle + 0.5) + horse position - anchor + frame offset
    EXPECT_DOUBLE_EQ(layers[4].x, 1 + (20 + 100 - 16));
    // For y, floor(10.5 + 0.5) = 11, plus horse y 210, minus anchor 30, plus frame offset 2. For
    // x, floor(20.4 + 0.5) = 20, plus 100, minus 16, plus offset 1.
    EXPECT_DOUBLE_EQ(layers[4].y, 2 + (11 + 210 - 30));

    // A horse frame of numbers that fit no int draws no mount; the largest that fits does.
    const double inf = std::numeric_limits<double>::infinity();
    // 2147483648.0 is one past INT_MAX and -2147483649.0 one below INT_MIN. Each coordinate field
    // of the second frame is tried in turn.
    for (const double bad : {1e300, -1e300, inf, -inf, std::nan(""), 2147483648.0, -2147483649.0}) {
        for (double game::AnimationFrame::*field :
             {&game::AnimationFrame::x, &game::AnimationFrame::y, &game::AnimationFrame::width,
              &game::AnimationFrame::height}) {
            game::Spritesheet hostile = horse;
            hostile.animations[0].steps[1].*field = bad;
            EXPECT_TRUE(
                mountedLayers(look, manifest, ride, tack, hostile, {riderFoot}, "idle_down", 2, 0, 0, false).empty())
                << bad;
        }
    }
    game::Spritesheet widest = horse;
    // Truncation brings 2147483647.9 down to INT_MAX, which still fits.
    widest.animations[0].steps[1].width = 2147483647.9;
    const auto wide = mountedLayers(look, manifest, ride, tack, widest, {riderFoot}, "idle_down", 2, 0, 0, false);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide[0].frame.w, 2147483647);

    // No horse walking animation, no layers; a rider body without ride frames, no layers.
    EXPECT_TRUE(mountedLayers(look, manifest, ride, tack, horse, {riderFoot}, "walk_up", 1, 0, 0, false).empty());
    // With its ride frames gone, the body can no longer be placed on the horse.
    manifest.pieces["body_male"].bodies["male"].ride->animations.clear();
    EXPECT_TRUE(mountedLayers(look, manifest, ride, tack, horse, {riderFoot}, "idle_down", 1, 0, 0, false).empty());
}

TEST(MountedLayout, GallopClockRestartsAfterAnInterruption) {
    MountFrameClock clock;
    clock.beginFrame();
    // gallopFrame starts at 1 and adds one per 80 ms since the start, so at 1250 it gives 1 + 250
    // / 80 = 1 + 3 = 4.
    EXPECT_EQ(clock.gallopFrame("rider", 1000, 80), 1);
    EXPECT_EQ(clock.frameOf("rider"), 1);
    clock.beginFrame();
    EXPECT_EQ(clock.frameOf("rider"), 0);  // not yet stamped this frame
    EXPECT_EQ(clock.gallopFrame("rider", 1250, 80), 4);
    clock.beginFrame();
    clock.beginFrame();  // a frame without a gallop drops the clock
    EXPECT_EQ(clock.gallopFrame("rider", 2000, 80), 1);
    // After remove, and for a name never seen, frameOf reads 0.
    clock.remove("rider");
    EXPECT_EQ(clock.frameOf("rider"), 0);
    EXPECT_EQ(clock.frameOf("walker"), 0);
}
