#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/world/ShapeGrid.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using core::json;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bounds meeting (edges touching count), with negative sizes read as extending the other way.
bool meets(const Bounds& a, const Bounds& b) {
    const double ax0 = std::min(a.x, a.x + a.w), ax1 = std::max(a.x, a.x + a.w);
    const double ay0 = std::min(a.y, a.y + a.h), ay1 = std::max(a.y, a.y + a.h);
    const double bx0 = std::min(b.x, b.x + b.w), bx1 = std::max(b.x, b.x + b.w);
    const double by0 = std::min(b.y, b.y + b.h), by1 = std::max(b.y, b.y + b.h);
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

TEST(ShapeGrid, AQueryFindsEveryShapeItMeetsOnce) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-300, 300);
    std::uniform_real_distribution<double> size(-40, 120);
    const Bounds odd[] = {{kNaN, 0, 5, 5}, {0, 0, kInf, 5}, {1e300, 1e300, 1, 1}, {-5, -5, 2000, 3}, {3, 3, 0, 0}};
    // One grid for every cell size: a reset keeps its buffers, and nothing of the last filling.
    ShapeGrid grid;
    for (double cell : {1.0, 16.0, 64.0, 1e6, kNaN}) {
        grid.reset(cell);
        std::vector<Bounds> shapes;
        for (const Bounds& b : odd) shapes.push_back(b);
        for (int i = 0; i < 300; ++i) shapes.push_back({at(random), at(random), size(random), size(random)});
        for (std::uint32_t key = 0; key < shapes.size(); ++key) grid.insert(key, shapes[key]);
        // A key inserted again keeps the bounds it was first filed with.
        for (std::uint32_t key = 5; key < shapes.size(); key += 3) grid.insert(key, {at(random), at(random), 1, 1});
        for (int q = 0; q < 300; ++q) {
            const Bounds area = q < 5 ? odd[q] : Bounds{at(random), at(random), size(random), size(random)};
            std::vector<std::uint32_t> found;
            grid.query(area, found);
            const std::set<std::uint32_t> unique(found.begin(), found.end());
            ASSERT_EQ(unique.size(), found.size()) << "a key came twice, cell " << cell;
            for (std::uint32_t key = 0; key < shapes.size(); ++key) {
                if (meets(area, shapes[key])) {
                    ASSERT_TRUE(unique.contains(key)) << "cell " << cell << " key " << key;
                }
            }
        }
    }
}

// A fast walker is filed over its step's reach, many cells wide: such shapes are still found
// through their cells, not by every query.
TEST(ShapeGrid, ShapesAsLargeAsAQueryAreFoundThroughTheirCells) {
    ShapeGrid grid;
    grid.reset(16);
    for (std::uint32_t key = 0; key < 100; ++key) grid.insert(key, {key * 200.0, 0, 100, 100});
    std::vector<std::uint32_t> found;
    grid.query({250, 50, 10, 10}, found);
    EXPECT_EQ(found, std::vector<std::uint32_t>{1});
}

// The walk step before the grid: every walker met every other character and every zone object.
// Kept here as the reference the grid's results must equal.
class ReferenceTick {
public:
    explicit ReferenceTick(const World& world) : world(world) {
        for (const ZoneObject& object : world.zoneObjects) {
            const Spritesheet* sheet = object.spritesheet ? &*object.spritesheet : world.spritesheets.find(object.spritesheet_id);
            if (sheet == nullptr) continue;
            for (const ColliderShape& c : sheet->colliders)
                objects.push_back(Obstacle{translateShape(c, object.x, object.y), c.typeGiven, c.allow_farming});
        }
    }

    void tick(std::map<std::string, Character, std::less<>>& characters) const {
        std::vector<const ColliderShape*> colliderOf;
        for (const auto& [id, character] : characters) {
            const Spritesheet* sheet = world.spritesheets.find(character.spritesheet_id);
            colliderOf.push_back(sheet == nullptr || sheet->colliders.empty() ? nullptr : &sheet->colliders.front());
        }
        std::size_t index = 0;
        for (auto& [id, character] : characters) {
            if (character.walk) move(characters, character, index, colliderOf);
            ++index;
        }
    }

private:
    void move(std::map<std::string, Character, std::less<>>& characters, Character& character, std::size_t index,
              const std::vector<const ColliderShape*>& colliderOf) const {
        MoveStepInput input;
        input.from = {character.x, character.y};
        input.to = character.walk->target;
        input.maxStep = character.walk->speed;
        if (colliderOf[index] != nullptr) input.collider = *colliderOf[index];
        input.isPlayer = character.type == "player";
        input.isNpc = isNpcType(character.type);
        std::size_t other = 0;
        for (const auto& [id, each] : characters) {
            const std::size_t at = other++;
            if (at == index || each.type == "npc_mount" || colliderOf[at] == nullptr) continue;
            input.characters.push_back(
                Obstacle{translateShape(*colliderOf[at], each.x, each.y), each.isAlive(), isNpcType(each.type)});
        }
        if (input.isPlayer) input.objects = objects;
        const MoveStepResult result = moveStep(input);
        character.x = result.position.x;
        character.y = result.position.y;
        if (result.blocked || result.arrived) {
            character.walk.reset();
            character.spritesheet_selected = result.animation;
            character.animation_step = 1;
        } else if (result.animation != character.spritesheet_selected) {
            character.spritesheet_selected = result.animation;
            character.animation_step = 1;
        }
    }

    const World& world;
    std::vector<Obstacle> objects;
};

// Sheets of every collider kind, odd ones included: a negative width, a degenerate polygon, a
// sheet without colliders and one far larger than the rest.
constexpr const char* kSheets = R"([
  {"id":"rect","colliders":[{"type":"rect","x":-8,"y":-4,"width":16,"height":8}]},
  {"id":"untyped","colliders":[{"x":-6,"y":-6,"width":12,"height":12}]},
  {"id":"circle","colliders":[{"type":"circle","x":0,"y":0,"radius":7}]},
  {"id":"ellipse","colliders":[{"type":"ellipse","x":0,"y":2,"rx":10,"ry":5}]},
  {"id":"poly","colliders":[{"type":"polygon","x":-5,"y":-5,"vertices":[{"x":0,"y":0},{"x":12,"y":2},{"x":6,"y":11}]}]},
  {"id":"line","colliders":[{"type":"polygon","x":0,"y":0,"vertices":[{"x":0,"y":0},{"x":9,"y":9}]}]},
  {"id":"backwards","colliders":[{"type":"rect","x":5,"y":5,"width":-14,"height":-9}]},
  {"id":"huge","colliders":[{"type":"rect","x":-400,"y":-20,"width":800,"height":40}]},
  {"id":"farm","colliders":[{"type":"rect","x":0,"y":0,"width":10,"height":10,"allow_farming":true}]},
  {"id":"none"}
])";

struct WorldCase {
    unsigned seed;
    int characters;
    double spread;  // the side of the square they stand in
    double speed;   // the largest step
    bool withHuge;
};

World randomWorld(const core::Clock& clock, const WorldCase& c) {
    World world(&clock);
    world.apply("resultSpritesheetRegistry", json::parse(kSheets));
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> at(0, c.spread);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::string> sheets = {"rect", "untyped", "circle", "ellipse", "poly", "line", "backwards", "none"};
    if (c.withHuge) sheets.push_back("huge");
    const char* types[] = {"player", "npc_monster", "npc_mount", "npc_vendor", "player"};
    for (int i = 0; i < c.characters; ++i) {
        Character ch;
        ch.id = "c" + std::to_string(i);
        ch.type = types[random() % 5];
        ch.spritesheet_id = sheets[random() % sheets.size()];
        ch.x = at(random);
        ch.y = at(random);
        ch.vital_hp = random() % 6 == 0 ? 0 : 10;
        if (random() % 2 == 0) {
            const double speed = unit(random) * c.speed;
            ch.walk = CharacterWalk{"u", {at(random), at(random)}, speed, ""};
        }
        world.characters.emplace(ch.id, ch);
    }
    const char* objectSheets[] = {"rect", "untyped", "circle", "poly", "farm", "backwards"};
    for (int i = 0; i < c.characters / 2; ++i) {
        ZoneObject object;
        object.id = "o" + std::to_string(i);
        object.spritesheet_id = objectSheets[random() % 6];
        object.x = at(random);
        object.y = at(random);
        world.zoneObjects.push_back(object);
    }
    return world;
}

TEST(CollisionGrid, WalkersMeetWhatTheyMetWithoutTheGrid) {
    const WorldCase cases[] = {
        {1, 40, 120, 6, false},    // crowded: most steps touch something
        {2, 200, 600, 8, false},
        {3, 200, 300, 30, true},   // long steps and a collider wider than many cells
        {4, 500, 2000, 12, false},
        {5, 60, 80, 200, false},   // steps longer than the whole crowd
        {6, 120, 400, 1e9, true},  // a step that spans every cell
        // Steps of a few cells in a crowd: a walker meets an earlier one where that one's step took
        // it, cells away from where the tick found it.
        {7, 300, 300, 60, false},
    };
    testsupport::FakeClock clock{1000};
    for (const WorldCase& c : cases) {
        World world = randomWorld(clock, c);
        std::map<std::string, Character, std::less<>> expected = world.characters;
        const ReferenceTick reference(world);
        int ended = 0;
        int slowed = 0;
        for (int tick = 0; tick < 8; ++tick) {
            const std::map<std::string, Character, std::less<>> before = expected;
            world.tick();
            reference.tick(expected);
            for (const auto& [id, want] : expected) {
                const Character& got = world.characters.at(id);
                ASSERT_EQ(got.x, want.x) << "seed " << c.seed << " tick " << tick << " " << id;
                ASSERT_EQ(got.y, want.y) << "seed " << c.seed << " tick " << tick << " " << id;
                ASSERT_EQ(got.walk.has_value(), want.walk.has_value()) << "seed " << c.seed << " " << id;
                ASSERT_EQ(got.spritesheet_selected, want.spritesheet_selected) << "seed " << c.seed << " " << id;
                const Character& was = before.at(id);
                if (was.walk && !want.walk) ++ended;
                const double moved = std::hypot(want.x - was.x, want.y - was.y);
                if (was.walk && want.walk && moved > 0 && moved < 0.5 * was.walk->speed) ++slowed;
            }
            // Between ticks a character leaves and a walker arrives among the others' ids: the
            // tick must walk the crowd as it now is.
            const std::string gone = "c" + std::to_string((tick * 7) % c.characters);
            const std::string arrived = "c" + std::to_string(tick) + "x";
            if (expected.erase(gone) > 0) world.characters.erase(gone);
            Character walker = expected.begin()->second;
            walker.id = arrived;
            walker.walk = CharacterWalk{"u", {walker.x + 50, walker.y + 20}, c.speed / 2, ""};
            expected.insert_or_assign(arrived, walker);
            world.characters.insert_or_assign(arrived, walker);
            ASSERT_EQ(world.characters.size(), expected.size());
        }
        // Each case must show walks that a collision or arrival ended and, unless its steps cross
        // the whole crowd, steps slowed by a character in the way.
        EXPECT_GT(ended, 0) << "seed " << c.seed;
        if (c.speed < 1000) {
            EXPECT_GT(slowed, 0) << "seed " << c.seed;
        }
    }
}

// Results between ticks that add zone objects in the walkers' way, move them aside, take their
// colliders away through the registry, remove them, and a zone change: after each, every walker
// meets the objects as they now stand, as the reference (which reads them afresh) does, and is
// stopped exactly when something is in its way.
TEST(CollisionGrid, WalkersMeetTheObjectsAsResultsLeaveThem) {
    testsupport::FakeClock clock{1000};
    World world(&clock);
    world.apply("resultSpritesheetRegistry", json::parse(kSheets));
    constexpr int kRows = 12;
    constexpr double kGap = 30;  // between rows
    constexpr double kSpeed = 6;
    for (int i = 0; i < kRows; ++i) {
        Character ch;
        ch.id = "p" + std::to_string(i);
        ch.type = "player";
        ch.spritesheet_id = "rect";
        ch.y = kGap * i;
        ch.vital_hp = 10;
        world.characters.emplace(ch.id, ch);
    }
    // A zone object in each row, `ahead` units before the walkers, on the registry's sheet or on
    // an inline one.
    const auto objectsAhead = [&world](double ahead, const char* sheet, double shiftY = 0) {
        const double x = world.characters.at("p0").x + ahead;
        json objects = json::array();
        for (int i = 0; i < kRows; ++i) {
            json object = {{"id", "o" + std::to_string(i)}, {"spritesheet_id", sheet}, {"x", x}, {"y", kGap * i + shiftY}};
            if (shiftY != 0)
                object["spritesheet"] = json::parse(R"({"id":"moved","colliders":[{"type":"rect","x":-8,"y":-4,"width":16,"height":8}]})");
            objects.push_back(object);
        }
        return objects;
    };
    const auto zoneChange = [&](double ahead) {
        return json{{"zone_id", "elsewhere"}, {"ZoneObjects", objectsAhead(ahead, "rect")}};
    };
    struct Step {
        const char* what;
        std::string name;
        json payload;
        bool stopped;  // the objects stand in the walkers' way afterwards
    };
    const auto steps = [&]() -> std::vector<std::function<Step()>> {
        return {
            [&] { return Step{"objects added ahead", "resultWorldState_ZoneObjects", objectsAhead(30, "rect"), true}; },
            [&] { return Step{"objects moved aside", "resultZoneObjectsUpdated", objectsAhead(0, "rect", kGap / 2), false}; },
            [&] { return Step{"objects on the circle sheet ahead", "resultWorldState_ZoneObjects", objectsAhead(30, "circle"), true}; },
            [&] { return Step{"the circle sheet without colliders", "resultSpritesheetRegistry", json::parse(R"([{"id":"circle"}])"), false}; },
            [&] { return Step{"objects added ahead again", "resultWorldState_ZoneObjects", objectsAhead(30, "rect"), true}; },
            [&] { return Step{"objects removed", "resultWorldState_ZoneObjects", json::array(), false}; },
            [&] { return Step{"a zone with objects ahead", "resultZoneChange", zoneChange(30), true}; },
        };
    }();
    for (const auto& makeStep : steps) {
        const std::map<std::string, Character, std::less<>> walkers = world.characters;
        const Step step = makeStep();
        ASSERT_EQ(world.apply(step.name, step.payload), ApplyCode::Applied) << step.what;
        if (world.characters.empty()) world.characters = walkers;  // the zone change keeps none but the own
        const double startX = world.characters.at("p0").x;
        for (int tick = 0; tick < 8; ++tick) {
            for (auto& [id, ch] : world.characters)
                if (!ch.walk) ch.walk = CharacterWalk{"u", {ch.x + 1000, ch.y}, kSpeed, ""};
            std::map<std::string, Character, std::less<>> expected = world.characters;
            ReferenceTick(world).tick(expected);
            world.tick();
            for (const auto& [id, want] : expected) {
                const Character& got = world.characters.at(id);
                ASSERT_EQ(got.x, want.x) << step.what << ", tick " << tick << " " << id;
                ASSERT_EQ(got.y, want.y) << step.what << ", tick " << tick << " " << id;
            }
        }
        const double walked = world.characters.at("p0").x - startX;
        if (step.stopped) {
            EXPECT_LT(walked, 30) << step.what;
        } else {
            EXPECT_EQ(walked, 8 * kSpeed) << step.what;
        }
    }
}

}  // namespace
}  // namespace talmire::game
