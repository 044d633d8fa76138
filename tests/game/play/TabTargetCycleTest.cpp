/*
 * Tests nextTabTarget through TabWorld, a world whose own character "me" stands at the origin,
 * alongside a caller-held TabTargetCycle, current target and hidden set. Each tab() passes an
 * on-screen test built from hidden and, as the scene does, makes any pick the new current target,
 * so repeated calls walk the cycle. The cases check several things: the order by distance from the
 * own character, wrap-around, where a newcomer joins, and that dead or hidden candidates drop out.
 * They also check which kinds of character may be tabbed, the tie-break by id for equal distances,
 * and the empty result when there is no own character.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/play/TabTargetCycle.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// The own character at the origin; characters without sheets, so each anchor is the position.
class TabWorld {
public:
    TabWorld() {
        world.myCharacterId = "me";
        add("me", "player", 0, 0);
    }
    // Inserts the character under its id, replacing any earlier one, and returns the stored
    // element so a test can still change its disposition or is_dead; every added character gets
    // vital_hp 10.
    Character& add(const std::string& id, const std::string& type, double x, double y = 0) {
        Character c;
        c.id = id;
        c.type = type;
        c.x = x;
        c.y = y;
        c.vital_hp = 10;
        return world.characters[id] = c;
    }
    // Tab as the scene presses it: the pick becomes the target.
    std::optional<std::string> tab() {
        // A character counts as on screen unless its id is in hidden, so tests hide or reveal
        // candidates between presses.
        auto pick = nextTabTarget(cycle, world, current, [this](const Character& c) { return !hidden.contains(c.id); });
        // An empty pick leaves the current target as it was.
        if (pick) current = pick;
        return pick;
    }

    testsupport::FakeClock clock;
    // The clock is declared before world because world is built with its address; members are
    // constructed in declaration order.
    World world{&clock};
    TabTargetCycle cycle;
    std::optional<std::string> current;
    std::set<std::string> hidden;  // off screen
};

// Distances from the origin are a=50, b=100 (straight up) and c=150, so the first three presses go
// outward and the fourth wraps to a.
TEST(NextTabTarget, NearestFirstThenOutwardThenWraps) {
    TabWorld w;
    w.add("c", "npc_monster", 150);
    w.add("a", "npc_monster", 50);
    w.add("b", "npc_monster", 0, 100);
    std::vector<std::string> picks;
    for (int i = 0; i < 4; ++i) picks.push_back(w.tab().value_or("-"));
    EXPECT_EQ(picks, (std::vector<std::string>{"a", "b", "c", "a"}));
}

// d at 75 is hidden for the first two presses, so the cycle is built as a, b, c; once revealed
// while b is current, it joins after b rather than between a and b, where its distance alone would
// put it.
TEST(NextTabTarget, ANewcomerJoinsAfterTheCurrentTargetByDistance) {
    TabWorld w;
    w.add("a", "npc_monster", 50);
    w.add("b", "npc_monster", 100);
    w.add("c", "npc_monster", 150);
    w.hidden = {"d"};
    w.add("d", "npc_monster", 75);
    w.tab();
    EXPECT_EQ(w.tab(), "b");
    w.hidden.clear();
    EXPECT_EQ(w.tab(), "d") << "inserted after the current target, before the first one farther away";
    EXPECT_EQ(w.cycle.order, (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_EQ(w.tab(), "c");
    EXPECT_EQ(w.tab(), "a");
}

// After two presses b is current; c then dies, so the next press wraps to a and c leaves the
// stored order.
TEST(NextTabTarget, CandidatesLeavingAndCycleRestarts) {
    TabWorld w;
    w.add("a", "npc_monster", 50);
    w.add("b", "npc_monster", 100);
    w.add("c", "npc_monster", 150);
    w.tab();
    w.tab();
    w.world.characters["c"].is_dead = true;
    EXPECT_EQ(w.tab(), "a") << "wraps past the dead one";
    EXPECT_EQ(w.cycle.order, (std::vector<std::string>{"a", "b"}));
    // A target chosen another way starts a new cycle from the nearest; when that is the target
    // itself, from the second.
    w.current = "b";
    EXPECT_EQ(w.tab(), "a");
    // Clearing the cycle makes the next press start fresh from the current target "a".
    w.cycle = {};
    w.current = "a";
    EXPECT_EQ(w.tab(), "b");
    // The current target gone from the screen: the nearest.
    w.hidden = {"b"};
    EXPECT_EQ(w.tab(), "a");
}

// Each row builds a fresh world with one candidate at distance 40; only the monster and the
// neutral guard are expected to be picked.
TEST(NextTabTarget, WhoCanBeTabbed) {
    struct Case {
        const char* what;
        const char* type;
        const char* disposition;
        bool dead;
        bool offScreen;
        bool picked;
    } cases[] = {
        {"a monster", "npc_monster", "", false, false, true},
        {"a neutral NPC", "npc_guard", "neutral", false, false, true},
        {"a friendly NPC", "npc_guard", "friendly", false, false, false},
        {"a neutral player", "player", "neutral", false, false, false},
        {"a merchant", "npc_merchant", "neutral", false, false, false},
        {"a quest giver", "npc_questgiver", "neutral", false, false, false},
        {"a mount", "npc_mount", "neutral", false, false, false},
        {"a dead monster", "npc_monster", "", true, false, false},
        {"a monster off screen", "npc_monster", "", false, true, false},
    };
    for (const Case& c : cases) {
        TabWorld w;
        Character& x = w.add("x", c.type, 40);
        x.disposition = c.disposition;
        x.is_dead = c.dead;
        if (c.offScreen) w.hidden = {"x"};
        const auto picked = w.tab();
        EXPECT_EQ(picked.has_value(), c.picked) << c.what;
        if (!c.picked) {
            // A press that picks nothing must also leave the stored order empty.
            EXPECT_TRUE(w.cycle.order.empty()) << c.what << ": the cycle is unchanged";
        }
    }
}

// y at (60, 0) and z at (0, 60) are both 60 away, so the tie goes to the smaller id "y"; with "me"
// erased there is no origin and nothing is picked.
TEST(NextTabTarget, EqualDistancesGoByIdAndNoOwnCharacterPicksNothing) {
    TabWorld w;
    w.add("z", "npc_monster", 0, 60);
    w.add("y", "npc_monster", 60);
    EXPECT_EQ(w.tab(), "y");
    EXPECT_EQ(w.tab(), "z");
    w.world.characters.erase("me");
    EXPECT_FALSE(w.tab());
}

}  // namespace
}  // namespace talmire::game
