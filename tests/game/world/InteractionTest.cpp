/*
 * Tests how a click is picked as an interaction, how item hit boxes and the character under a
 * point are found, and how the approach to a picked interaction walks, interacts, stops or gives
 * up. InteractionWorld builds a world on a fake clock with fixed item, station and board sizes,
 * which pickInteraction, characterAt and zoneItemHitBox read. approachInteraction turns an
 * Interaction into an ApproachStep and may leave a pending walk in InteractionApproach.
 * updateApproach later checks that pending walk against the world and the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/world/HitBoxes.h"
#include "game/world/Interaction.h"
#include "game/world/InteractionApproach.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// A world whose characters have no sheets: each one's sprite box is 64 x 64 from its position
// and its anchor is its position. The own character "me" stands at the origin.
class InteractionWorld {
public:
    InteractionWorld() {
        world.myCharacterId = "me";
        add("me", "player", 0, 0);
    }

    Character& add(const std::string& id, const std::string& type, double x, double y, double hp = 10) {
        Character c;
        c.id = id;
        c.type = type;
        c.x = x;
        c.y = y;
        c.vital_hp = hp;
        c.isMe = id == "me";
        // Returns the entry stored in the map, not the local copy, so callers can go on to set
        // fields such as mount_owner_id or is_dead.
        return world.characters[id] = c;
    }
    void addItem(const std::string& id, double x, double y, const std::string& mining = "",
                 const std::string& forage = "") {
        ZoneItem item;
        item.id = id;
        item.x = x;
        item.y = y;
        item.mining_node_id = mining;
        item.forage_node_id = forage;
        world.zoneItems.add(item);
    }
    void addStation(const std::string& id, StationKind kind, double x, double y) {
        Station s;
        s.id = id;
        s.kind = kind;
        s.x = x;
        s.y = y;
        // The station store is replaced as a whole, so the local list keeps every station added so
        // far and is passed in full each time.
        stations.push_back(s);
        world.stations.replaceAll(stations);
    }
    void addBoard(const std::string& id, double x, double y) {
        ZoneObject board;
        board.id = id;
        board.type = "object";
        // The name decides whether the object counts as the market board: renaming it removes it
        // as a candidate and spoils a pending approach to it.
        board.name = "Market Board";
        board.x = x;
        board.y = y;
        world.zoneObjects.push_back(board);
    }

    std::optional<Interaction> pick(Vec2 p) const { return pickInteraction(world, p, sizes); }

    // The clock starts at 10000 ms, which approaches record as their start time.
    testsupport::FakeClock clock{10'000};
    World world{&clock};
    std::vector<Station> stations;
    // Items are 32 x 32, stations 40 x 40, board images 50 x 60.
    InteractionSizes sizes{[](const ZoneItem&) { return Vec2{32, 32}; },
                           [](const Station&) { return Vec2{40, 40}; },
                           [](const ZoneObject&) { return Vec2{50, 60}; }};
};

// An empty kind means the click should pick nothing, and id is then not checked.
struct PickCase {
    const char* what;
    std::function<void(InteractionWorld&)> setup;
    Vec2 click;
    std::optional<InteractionKind> kind;
    std::string id;
};

TEST(PickInteraction, PriorityKindAndTieRules) {
    using K = InteractionKind;
    const std::vector<PickCase> cases = {
        {"nothing under the click", [](InteractionWorld&) {}, {500, 500}, std::nullopt, ""},
        {"a quest giver standing on a corpse wins",
         [](InteractionWorld& w) {
             // From (320, 320) the corpse's anchor is about 28.3 away and the quest giver's about
             // 14.1, so the quest giver is also the nearer one.
             w.add("wolf", "npc_monster", 300, 300, 0);
             w.add("sage", "npc_questgiver", 310, 310);
         },
         {320, 320}, K::QuestGiver, "sage"},
        {"merchant and quest giver overlapping: the nearer anchor wins",
         [](InteractionWorld& w) {
             // From (335, 335) the quest giver's anchor is about 49.5 away and the merchant's
             // about 7.1, so the merchant is picked though both boxes hold the click.
             w.add("sage", "npc_questgiver", 300, 300);
             w.add("shop", "npc_merchant", 330, 330);
         },
         {335, 335}, K::Merchant, "shop"},
        {"a dead quest giver is no candidate, its corpse neither",
         [](InteractionWorld& w) { w.add("sage", "npc_questgiver", 300, 300, 0); }, {310, 310}, std::nullopt, ""},
        {"a dead merchant is a corpse", [](InteractionWorld& w) { w.add("shop", "npc_merchant", 300, 300, 0); },
         {310, 310}, K::LootCorpse, "shop"},
        {"a dead player is no corpse", [](InteractionWorld& w) { w.add("pal", "player", 300, 300, 0); }, {310, 310},
         std::nullopt, ""},
        {"a living monster is no interaction", [](InteractionWorld& w) { w.add("wolf", "npc_monster", 300, 300); },
         {310, 310}, std::nullopt, ""},
        {"a farm plot under a forage item wins",
         [](InteractionWorld& w) {
             // The plot's 40 x 40 box is centred on (300, 300) and the herb's 32 x 32 box runs
             // from (300, 300), so the click lies in both.
             w.addStation("plot", StationKind::FarmPlot, 300, 300);
             w.addItem("herb", 300, 300, "", "f1");
         },
         {305, 305}, K::StationOrPlot, "plot"},
        {"anvil and market board overlapping: the nearer wins",
         [](InteractionWorld& w) {
             w.addStation("anvil", StationKind::Smithing, 300, 300);  // box 280..320, distance from (300, 300)
             w.addBoard("board", 290, 290);                            // box 290..340 x 290..350, centre (315, 320)
         },
         {312, 318}, K::MarketBoard, "board"},
        {"anvil and market board on an exact tie: the station stays",
         [](InteractionWorld& w) {
             // The anvil's box is now centred on (315, 320), the board's box centre, so the click
             // (315, 310) is 10 from both and this tie keeps the station.
             w.addStation("anvil", StationKind::Smithing, 315, 320);
             w.addBoard("board", 290, 290);
         },
         {315, 310}, K::StationOrPlot, "anvil"},
        {"a mining node", [](InteractionWorld& w) { w.addItem("rock", 300, 300, "m1", "f1"); }, {310, 310},
         K::MiningNode, "rock"},
        {"a forage node", [](InteractionWorld& w) { w.addItem("herb", 300, 300, "", "f1"); }, {310, 310},
         K::ForageNode, "herb"},
        {"two items: the nearer box centre wins",
         [](InteractionWorld& w) {
             // The box centres are (316, 316) and (326, 326); from (330, 330) they lie about 19.8
             // and 5.7 away.
             w.addItem("far", 300, 300);
             w.addItem("near", 310, 310);
         },
         {330, 330}, K::PickUpItem, "near"},
        {"an item box includes its edges", [](InteractionWorld& w) { w.addItem("ore", 300, 300); }, {332, 332},
         K::PickUpItem, "ore"},
        {"a click just past an item's box", [](InteractionWorld& w) { w.addItem("ore", 300, 300); }, {332.5, 300},
         std::nullopt, ""},
        {"a board that is not the market board",
         [](InteractionWorld& w) {
             w.addBoard("board", 300, 300);
             // Only the name changes, so the box still covers the click and only the name can rule
             // the board out.
             w.world.zoneObjects.back().name = "Notice Board";
         },
         {310, 310}, std::nullopt, ""},
        {"the own horse: its box reaches 56 to each side of its feet",
         [](InteractionWorld& w) { w.add("horse", "npc_mount", 300, 300).mount_owner_id = "me"; },
         {300 - 56, 300 + 8}, K::OwnMount, "horse"},
        {"someone else's horse", [](InteractionWorld& w) { w.add("horse", "npc_mount", 300, 300).mount_owner_id = "pal"; },
         {300, 290}, std::nullopt, ""},
    };
    // ASSERT_EQ ends the test at the first case whose found-or-not differs, since the lines after
    // it read the result's kind and id.
    for (const PickCase& c : cases) {
        InteractionWorld w;
        c.setup(w);
        const auto got = w.pick(c.click);
        ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->kind, *c.kind) << c.what;
        EXPECT_EQ(got->id, c.id) << c.what;
    }
}

TEST(PickInteraction, InteractionPoints) {
    InteractionWorld w;
    w.addItem("ore", 300, 300);
    w.addStation("anvil", StationKind::Smithing, 500, 500);
    // The oven copies the anvil's kind and y, moves right and gains an interact_point, so its pick
    // differs from the anvil's only by that point.
    Station withPoint = w.stations.back();
    withPoint.id = "oven";
    withPoint.x = 700;
    withPoint.interact_point = Vec2{720, 560};
    w.stations.push_back(withPoint);
    w.world.stations.replaceAll(w.stations);
    w.addBoard("board", 900, 900);
    w.add("shop", "npc_merchant", 100, 400);
    // Without a loaded image the board's box is 64 x 96.
    w.sizes.objectImage = [](const ZoneObject&) { return Vec2{0, 0}; };

    // An item's point is its position, the top-left of its box, not the box centre (316, 316).
    EXPECT_EQ(w.pick({310, 310})->point, (Vec2{300, 300}));
    EXPECT_EQ(w.pick({500, 500})->point, (Vec2{500, 500}));
    // A station with an interact_point gives that point rather than its position.
    EXPECT_EQ(w.pick({700, 500})->point, (Vec2{720, 560}));
    // The board's 64 x 96 box spans 900..964 by 900..996, and its point (932, 948) is that box's
    // centre.
    EXPECT_EQ(w.pick({960, 990})->point, (Vec2{932, 948}));
    // A merchant's point is its anchor, which without a sheet is its position.
    EXPECT_EQ(w.pick({110, 410})->point, (Vec2{100, 400}));
}

TEST(PickInteraction, OwnMountPointPutsTheOwnFeetOnTheMountsFeet) {
    InteractionWorld w;
    // "tall": a 20 x 40 frame; the own anchor is its centre, the feet its bottom edge.
    w.world.apply("resultSpritesheetRegistry",
                  core::json::parse(R"([{"id":"tall","animations":[{"title":"idle_down","steps":[{"width":20,"height":40}]}]}])"));
    // Only the own character gets the sheet; the horse keeps none, so its feet are its position.
    w.world.characters["me"].spritesheet_id = "tall";
    w.add("horse", "npc_mount", 300, 300).mount_owner_id = "me";
    const auto got = w.pick({300, 290});
    ASSERT_TRUE(got);
    // Own anchor (10, 20), own feet (10, 40), horse feet (300, 300) without a sheet.
    EXPECT_EQ(got->point, (Vec2{300, 280}));
}

TEST(ZoneItemHitBox, SheetFrameCentredElseImageFromPosition) {
    InteractionWorld w;
    // The first animation has no steps, so the second one's 20 x 10 frame is the one used.
    w.world.apply("resultSpritesheetRegistry", core::json::parse(R"([{"id":"ore_sheet","animations":[
        {"title":"empty","steps":[]},{"title":"shine","steps":[{"width":20,"height":10}]}]}])"));
    ZoneItem item;
    item.x = 100;
    item.y = 100;
    // Without a sheet the box starts at the position and takes the image size passed in.
    EXPECT_EQ(zoneItemHitBox(item, w.world.spritesheets, {32, 32}), (Bounds{100, 100, 32, 32})) << "no sheet";
    item.spritesheet_id = "unknown";
    EXPECT_EQ(zoneItemHitBox(item, w.world.spritesheets, {40, 30}), (Bounds{100, 100, 40, 30})) << "unknown sheet";
    item.spritesheet_id = "ore_sheet";
    // Centring 20 x 10 on (100, 100) puts the box at (90, 95), and the image size passed in no
    // longer matters.
    EXPECT_EQ(zoneItemHitBox(item, w.world.spritesheets, {32, 32}), (Bounds{90, 95, 20, 10})) << "first framed animation";
}

TEST(CharacterAt, NearestLivingCharacterUnderThePoint) {
    struct Case {
        const char* what;
        std::function<void(InteractionWorld&)> setup;
        Vec2 point;
        std::string excluded;
        std::string expected;  // empty: none
    } cases[] = {
        {"nothing there", [](InteractionWorld&) {}, {300, 300}, "", ""},
        {"the own character", [](InteractionWorld&) {}, {10, 10}, "", "me"},
        {"the own character excluded", [](InteractionWorld&) {}, {10, 10}, "me", ""},
        {"the nearer anchor of two overlapping",
         [](InteractionWorld& w) {
             w.add("a", "npc_monster", 300, 300);
             w.add("b", "npc_monster", 320, 320);
         },
         {330, 330}, "", "b"},
        {"equal distance: the first id",
         [](InteractionWorld& w) {
             // Both anchors are 20 from (320, 320); "a" is picked though added after "b", so the
             // tie goes by id, not by order of adding.
             w.add("b", "npc_monster", 300, 320);
             w.add("a", "npc_monster", 320, 300);
         },
         {320, 320}, "", "a"},
        {"dead, zero hp, merchants, quest givers and mounts are skipped",
         [](InteractionWorld& w) {
             // is_dead alone rules out a monster that still has hp, and hp 0 alone rules out one
             // not marked dead.
             w.add("dead", "npc_monster", 300, 300).is_dead = true;
             w.add("nohp", "npc_monster", 300, 300, 0);
             w.add("shop", "npc_merchant", 300, 300);
             w.add("sage", "npc_questgiver", 300, 300);
             w.add("horse", "npc_mount", 300, 300);
         },
         {310, 310}, "", ""},
        {"the box's far edge counts", [](InteractionWorld& w) { w.add("a", "npc_monster", 300, 300); }, {364, 364},
         "", "a"},
    };
    for (const Case& c : cases) {
        InteractionWorld w;
        c.setup(w);
        const Character* found = characterAt(w.world, c.point, c.excluded);
        // A null result is compared as the empty string, which is the expected value for none.
        EXPECT_EQ(found ? found->id : "", c.expected) << c.what;
    }
}

// The distance from the own anchor to a walk's goal: the walk moves the own position, and with
// no sheet the anchor is the position.
double distanceAfterWalk(const WalkOrder& walk, Vec2 point) {
    return std::hypot(point.x - walk.target.x, point.y - walk.target.y);
}

TEST(ApproachInteraction, GeometryForEachKind) {
    using K = InteractionKind;
    // The points lie on an axis except (120, 160), whose distance of exactly 200 shows that reach
    // includes its bound. The walks stop 175 short for a merchant, 125 for a station, 75 for
    // items, corpses and the market board, and 0 for the own horse. The forage node at 500 is
    // refused rather than walked to, so riding is checked before reach.
    struct Case {
        const char* what;
        Interaction interaction;
        bool mounted;
        bool interactNow;
        std::optional<double> walkStopsAt;  // distance from the point after the walk
        bool refused;
    } cases[] = {
        {"merchant at 150 opens at once", {K::Merchant, "m", {150, 0}}, false, true, std::nullopt, false},
        {"merchant at 260 walks to 175", {K::Merchant, "m", {260, 0}}, false, false, 175, false},
        {"quest giver at exactly 200 is in range", {K::QuestGiver, "q", {120, 160}}, false, true, std::nullopt, false},
        {"item at 300 walks to 75", {K::PickUpItem, "i", {0, 300}}, false, false, 75, false},
        {"corpse at 101 walks to 75", {K::LootCorpse, "c", {101, 0}}, false, false, 75, false},
        {"station at 400 walks to 125", {K::StationOrPlot, "s", {400, 0}}, false, false, 125, false},
        {"market board at 150 walks to 75", {K::MarketBoard, "b", {150, 0}}, false, false, 75, false},
        {"own horse at 40 walks onto the horse", {K::OwnMount, "h", {40, 0}}, false, false, 0, false},
        {"own horse at 30 mounts at once", {K::OwnMount, "h", {30, 0}}, false, true, std::nullopt, false},
        {"mining while riding is refused", {K::MiningNode, "n", {20, 0}}, true, false, std::nullopt, true},
        {"foraging while riding is refused", {K::ForageNode, "n", {500, 0}}, true, false, std::nullopt, true},
        {"a station while riding is refused", {K::StationOrPlot, "s", {20, 0}}, true, false, std::nullopt, true},
        {"a merchant while riding is fine", {K::Merchant, "m", {20, 0}}, true, true, std::nullopt, false},
    };
    // Each case starts a fresh world and approach, so a pending walk never carries over.
    for (const Case& c : cases) {
        InteractionWorld w;
        w.world.characters["me"].mounted = c.mounted;
        InteractionApproach approach(w.clock);
        const ApproachStep step = approachInteraction(approach, w.world, c.interaction);
        EXPECT_EQ(step.interactNow.has_value(), c.interactNow) << c.what;
        EXPECT_EQ(step.refusedWhileRiding, c.refused) << c.what;
        // A refused or immediate interaction returns no walk, and pending is set exactly when a
        // walk is returned.
        ASSERT_EQ(step.walk.has_value(), c.walkStopsAt.has_value()) << c.what;
        EXPECT_EQ(approach.pending.has_value(), c.walkStopsAt.has_value()) << c.what;
        if (!step.walk) continue;
        EXPECT_NEAR(distanceAfterWalk(*step.walk, c.interaction.point), *c.walkStopsAt, 1e-9) << c.what;
        // Every walk here is tagged queued_ability_walk at speed 7 and records the fake clock's
        // 10000 as its start.
        EXPECT_EQ(step.walk->notes, "queued_ability_walk") << c.what;
        EXPECT_EQ(step.walk->speed, 7.0) << c.what;
        EXPECT_EQ(approach.startedAt, 10'000) << c.what;
    }
}

// An interaction in reach is carried out at once; a walk under way then stops, or it would carry
// her out of reach of the window just opened. A walk to an interaction out of reach replaces the
// walk under way by itself, and a refused one leaves it alone.
TEST(ApproachInteraction, AnInteractionInReachStopsAWalkUnderWay) {
    using K = InteractionKind;
    struct Case {
        const char* what;
        Interaction interaction;
        bool walking;
        bool mounted;
        bool stop;
    } cases[] = {
        {"merchant in reach while walking", {K::Merchant, "m", {150, 0}}, true, false, true},
        {"merchant in reach while standing", {K::Merchant, "m", {150, 0}}, false, false, false},
        {"quest giver in reach while walking", {K::QuestGiver, "q", {0, 190}}, true, false, true},
        {"station in reach while walking", {K::StationOrPlot, "s", {100, 0}}, true, false, true},
        {"market board in reach while walking", {K::MarketBoard, "b", {0, -90}}, true, false, true},
        {"item in reach while walking", {K::PickUpItem, "i", {50, 0}}, true, false, true},
        {"station in reach while standing", {K::StationOrPlot, "s", {100, 0}}, false, false, false},
        {"merchant out of reach while walking", {K::Merchant, "m", {260, 0}}, true, false, false},
        {"station refused while riding and walking", {K::StationOrPlot, "s", {100, 0}}, true, true, false},
    };
    for (const Case& c : cases) {
        InteractionWorld w;
        Character& me = w.world.characters["me"];
        me.mounted = c.mounted;
        // A click walk toward (600, 0) stands for a walk under way; the standing cases leave walk
        // empty.
        if (c.walking) me.walk = CharacterWalk{"u", {600, 0}, 7, "click_movement"};
        InteractionApproach approach(w.clock);
        const ApproachStep step = approachInteraction(approach, w.world, c.interaction);
        // stop is set only when the character is walking and the interaction happens at once. An
        // out-of-reach interaction replaces the walk instead, and a refused one leaves it alone,
        // so neither stops.
        EXPECT_EQ(step.stop, c.stop) << c.what;
        if (c.stop) {
            EXPECT_TRUE(step.interactNow) << c.what;
        }
    }
}

TEST(ApproachInteraction, WalkMovesThePositionByTheAnchorsVector) {
    InteractionWorld w;
    w.world.apply("resultSpritesheetRegistry",
                  core::json::parse(R"([{"id":"tall","animations":[{"title":"idle_down","steps":[{"width":20,"height":40}]}]}])"));
    Character& me = w.world.characters["me"];
    me.spritesheet_id = "tall";  // anchor = position + (10, 20)
    me.x = 100;
    me.y = 100;
    InteractionApproach approach(w.clock);
    const ApproachStep step = approachInteraction(approach, w.world, {InteractionKind::PickUpItem, "i", {410, 120}});
    ASSERT_TRUE(step.walk);
    // The anchor (110, 120) goes to (335, 120), 75 short of the item.
    EXPECT_NEAR(step.walk->target.x, 325, 1e-9);
    EXPECT_NEAR(step.walk->target.y, 100, 1e-9);
}

TEST(ApproachInteraction, ANewClickDropsThePendingOne) {
    InteractionWorld w;
    w.add("shop", "npc_merchant", 500, 0);
    InteractionApproach approach(w.clock);
    approachInteraction(approach, w.world, {InteractionKind::Merchant, "shop", {500, 0}});
    ASSERT_TRUE(approach.pending);
    // The second click's point (10, 0) is in reach, so it interacts at once and drops the walk
    // pending from the first click, though both name the same merchant.
    approachInteraction(approach, w.world, {InteractionKind::Merchant, "shop", {10, 0}});
    EXPECT_FALSE(approach.pending);
}

TEST(UpdateApproach, Timeline) {
    InteractionWorld w;
    w.add("shop", "npc_merchant", 500, 0);
    Character& me = w.world.characters["me"];
    InteractionApproach approach(w.clock);
    const Interaction shop{InteractionKind::Merchant, "shop", {500, 0}};

    // Arrival: performed once, then forgotten.
    approachInteraction(approach, w.world, shop);
    // The walk is set by hand to stand for the order the approach returned; while the character
    // stands at 0 and walks, nothing happens.
    me.walk = CharacterWalk{"u", {325, 0}, 7, "queued_ability_walk"};
    EXPECT_FALSE(updateApproach(approach, w.world).interactNow);
    // At x = 300 the merchant at 500 is 200 away, within reach, so the interaction is returned
    // once and pending is cleared.
    me.x = 300;
    const ApproachStep arrived = updateApproach(approach, w.world);
    ASSERT_TRUE(arrived.interactNow);
    EXPECT_EQ(arrived.interactNow->id, "shop");
    EXPECT_FALSE(approach.pending);
    EXPECT_FALSE(updateApproach(approach, w.world).interactNow);

    // A blocked walk: kept while walking and for 500 ms, dropped silently at 501 ms.
    me.x = 0;
    // me.walk still holds the earlier walk, so the pending approach survives the 2000 ms below.
    approachInteraction(approach, w.world, shop);
    w.clock.advance(2000);
    EXPECT_TRUE(approach.pending) << "still walking";
    updateApproach(approach, w.world);
    EXPECT_TRUE(approach.pending) << "still walking after 2 s";
    me.walk.reset();
    // Approaching again restarts the timer at 12000 ms; the 500 and 501 ms below count from there.
    approachInteraction(approach, w.world, shop);
    w.clock.advance(500);
    updateApproach(approach, w.world);
    EXPECT_TRUE(approach.pending) << "500 ms";
    w.clock.advance(1);
    const ApproachStep givenUp = updateApproach(approach, w.world);
    EXPECT_FALSE(approach.pending);
    // A timed-out approach neither stops nor interacts; it is only dropped.
    EXPECT_FALSE(givenUp.stop);
    EXPECT_FALSE(givenUp.interactNow);

    // A target that goes away stops the character.
    approachInteraction(approach, w.world, shop);
    // Erasing the merchant leaves the pending target invalid, so the update asks for a stop and
    // drops it.
    w.world.characters.erase("shop");
    const ApproachStep gone = updateApproach(approach, w.world);
    EXPECT_TRUE(gone.stop);
    EXPECT_FALSE(approach.pending);
}

TEST(UpdateApproach, TargetValidityPerKind) {
    using K = InteractionKind;
    // Each spoil changes only what makes that kind's target valid: hp back above 0 for a corpse,
    // death for a merchant, removal of the target, a new name for the board or a new owner for the
    // horse.
    struct Case {
        const char* what;
        Interaction interaction;
        std::function<void(InteractionWorld&)> spoil;
    } cases[] = {
        {"corpse comes back to life", {K::LootCorpse, "wolf", {900, 0}},
         [](InteractionWorld& w) { w.world.characters["wolf"].vital_hp = 5; }},
        {"merchant dies", {K::Merchant, "shop", {900, 0}},
         [](InteractionWorld& w) { w.world.characters["shop"].is_dead = true; }},
        {"quest giver leaves", {K::QuestGiver, "sage", {900, 0}},
         [](InteractionWorld& w) { w.world.characters.erase("sage"); }},
        {"station removed", {K::StationOrPlot, "anvil", {900, 0}},
         [](InteractionWorld& w) { w.world.stations.remove("anvil"); }},
        {"board renamed", {K::MarketBoard, "board", {900, 0}},
         [](InteractionWorld& w) { w.world.zoneObjects.front().name = "x"; }},
        {"horse given away", {K::OwnMount, "horse", {900, 0}},
         [](InteractionWorld& w) { w.world.characters["horse"].mount_owner_id = "pal"; }},
        {"item picked up by another", {K::PickUpItem, "ore", {900, 0}},
         [](InteractionWorld& w) { w.world.zoneItems.remove("ore"); }},
    };
    for (const Case& c : cases) {
        InteractionWorld w;
        // Every target sits at 900, out of reach, so each approach leaves a pending walk to check.
        w.add("wolf", "npc_monster", 900, 0, 0);
        w.add("shop", "npc_merchant", 900, 0);
        w.add("sage", "npc_questgiver", 900, 0);
        w.add("horse", "npc_mount", 900, 0).mount_owner_id = "me";
        w.addStation("anvil", StationKind::Smithing, 900, 0);
        w.addBoard("board", 900, 0);
        w.addItem("ore", 900, 0);
        InteractionApproach approach(w.clock);
        approachInteraction(approach, w.world, c.interaction);
        // The first update runs at the start time with no time passed, so only the spoil can end
        // the approach.
        EXPECT_FALSE(updateApproach(approach, w.world).stop) << c.what << ": valid at first";
        c.spoil(w);
        EXPECT_TRUE(updateApproach(approach, w.world).stop) << c.what;
    }
}

}  // namespace
}  // namespace talmire::game
