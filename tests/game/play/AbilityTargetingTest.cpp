/*
 * Tests AbilityTargeting, which turns ability-bar presses and map clicks into a TargetingAction
 * carrying an optional use to send, an optional walk, notices and an interrupt flag. Each test
 * builds a ScriptedWorld and drives useSlot, tryUse, update, cancel or selectTarget. Between calls
 * it moves the FakeClock or edits world and character fields to play the server's side.
 * Table-driven tests build a fresh ScriptedWorld per case, so lock, armed, queued and pending
 * state never carries from one case to the next. Bolt's range 150 already covers the wolf at 100,
 * so the walk tests first move the wolf further away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/play/AbilityTargeting.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using Notices = std::vector<std::string>;

// A scripted world: the own character "me" at the origin (no sheet, so every anchor is the
// position), a monster "wolf" 100 units east, and five abilities on the bar:
// 1 Bolt (character, range 150, 1000 ms cast), 2 Mend (self only), 3 Quake (ground, range 300),
// 4 Attack ("melee1", range 50, 600 ms), 5 Charm (character, unlimited range).
class ScriptedWorld {
public:
    // useSlot counts bar slots from 1: slot 1 is the first abilityBar entry, so the slot 0 and
    // slot 6 cases fall outside the five entries.
    ScriptedWorld() {
        world.myCharacterId = "me";
        add("me", "player", 0, 0).isMe = true;
        add("wolf", "npc_monster", 100, 0);
        // Abilities are stored by id, while abilityIdsByName maps each name to that id; this is
        // why Attack has id m1 but is used under the name melee1. A range of 0, as on Mend and
        // Charm, is the unlimited range tested at the end of the file.
        ability("bolt", "bolt", "Bolt", 150, 1000).is_target_character = true;
        ability("mend", "mend", "Mend", 0, 0).is_target_self = true;
        ability("quake", "quake", "Quake", 300, 0).is_target_ground = true;
        AbilityDef& melee = ability("m1", "melee1", "Attack", 50, 600);
        melee.is_melee = true;
        melee.is_target_character = true;
        ability("charm", "charm", "Charm", 0, 500).is_target_character = true;
        world.abilityBar = {"bolt", "mend", "quake", "m1", "charm"};
    }

    // Every added character gets vital_hp 50 so that it counts as alive; tests make corpses by
    // setting vital_hp to 0 or is_dead. The returned reference lets a caller adjust the stored
    // entry in place.
    Character& add(const std::string& id, const std::string& type, double x, double y) {
        Character c;
        c.id = id;
        c.type = type;
        c.x = x;
        c.y = y;
        c.vital_hp = 50;
        return world.characters[id] = c;
    }
    // Registers the ability under both its id and its name and returns the stored entry, so flags
    // set through the reference reach the world.
    AbilityDef& ability(const std::string& id, const std::string& name, const std::string& title, double range,
                        std::int64_t castMs) {
        AbilityDef a;
        a.id = id;
        a.name = name;
        a.title = title;
        a.range = range;
        a.spell_cast_duration = castMs;
        world.abilityIdsByName[name] = id;
        return world.abilities[id] = a;
    }
    Character& me() { return world.characters["me"]; }
    Character& wolf() { return world.characters["wolf"]; }
    // The server's answer to an own use: a cast starts.
    void ownCastStarts(const std::string& abilityId, std::int64_t durationMs, bool melee) {
        // Raising abilityUseCount is what the tests treat as an answer arriving, and the new
        // castSerial marks a cast not yet seen; cancel later copies this serial into seenCast.
        ++world.abilityUseCount;
        ++me().castSerial;
        me().cast = CastState{abilityId, !melee, clock.now(), durationMs, me().castSerial, melee, clock.now()};
    }
    // An active fear effect on the own character is one of the refusals checked in
    // RefusalsSendNothing.
    void fear() { world.effects.apply("me", StatusEffect{"fear", "Fear", 0, 0, false, 0, 0}, clock.now()); }

    // Declared before world and targeting because both take the clock when constructed, and
    // members are initialised in declaration order.
    testsupport::FakeClock clock{100'000};
    World world{&clock};
    AbilityTargeting targeting{clock};
};

// Inherits the scripted world so that TEST_F bodies reach world, clock and targeting directly;
// table tests still build their own ScriptedWorld t.
class TargetingTest : public ::testing::Test, public ScriptedWorld {};

// Euclidean distance, used to check how far a walk target stops from the character it approaches.
double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(TargetingTest, RefusalsSendNothing) {
    struct Case {
        const char* what;
        std::function<void(ScriptedWorld&)> setup;
        int slot;
        Notices notices;
    } cases[] = {
        {"riding", [](ScriptedWorld& t) { t.me().mounted = true; }, 1, {"You can't fight while riding."}},
        {"feared", [](ScriptedWorld& t) { t.fear(); }, 1, {"You are too frightened to do that."}},
        {"cooling down",
         [](ScriptedWorld& t) {
             // The cooldown end lies 2000 ms after now, so Bolt is still cooling down when
             // pressed.
             t.world.abilities["bolt"].cooldown_ms = 5000;
             t.world.cooldownEnds["bolt"] = t.clock.now() + 2000;
         },
         1, {"Bolt is not ready yet."}},
        {"cooling down without a title",
         [](ScriptedWorld& t) {
             t.world.abilities["bolt"].cooldown_ms = 5000;
             // With the title cleared, the notice falls back to bolt, which here is both the id
             // and the name.
             t.world.abilities["bolt"].title.clear();
             t.world.cooldownEnds["bolt"] = t.clock.now() + 2000;
         },
         1, {"bolt is not ready yet."}},
        {"dead", [](ScriptedWorld& t) { t.me().is_dead = true; }, 2, {}},
        {"slot 0", [](ScriptedWorld&) {}, 0, {}},
        {"slot 6", [](ScriptedWorld&) {}, 6, {}},
        {"empty slot", [](ScriptedWorld& t) { t.world.abilityBar[1].clear(); }, 2, {}},
        {"unknown ability", [](ScriptedWorld& t) { t.world.abilityBar[1] = "nope"; }, 2, {}},
        {"dead target", [](ScriptedWorld& t) {
             // Bolt needs a character, so a selected but dead target stops the press instead of
             // arming it.
             t.targeting.target = "wolf";
             t.wolf().vital_hp = 0;
         },
         1, {"Target is dead."}},
        {"own character as a target", [](ScriptedWorld& t) { t.targeting.target = "me"; }, 1,
         {"You cannot target yourself with Bolt."}},
    };
    // Every refusal must leave no use, no walk and nothing armed, whether or not a notice explains
    // it; a dead own character and bad, empty or unknown slots refuse silently.
    for (const Case& c : cases) {
        ScriptedWorld t;
        c.setup(t);
        const TargetingAction action = t.targeting.useSlot(t.world, c.slot);
        EXPECT_FALSE(action.use) << c.what;
        EXPECT_FALSE(action.walk) << c.what;
        EXPECT_FALSE(t.targeting.armedAbility) << c.what;
        EXPECT_EQ(action.notices, c.notices) << c.what;
    }
}

TEST_F(TargetingTest, WithoutATargetTheAbilityArmsAndTheClickSuppliesIt) {
    // With no target selected, a character ability arms instead of being used.
    EXPECT_FALSE(targeting.useSlot(world, 1).use);
    ASSERT_EQ(targeting.armedAbility, "bolt");
    // The ground is no target for Bolt; the armed ability is used up either way.
    TargetingAction ground = targeting.tryUse(world, {40, 40}, "");
    EXPECT_EQ(ground.notices, Notices{"Bolt requires a target - select a character."});
    EXPECT_FALSE(ground.use);
    EXPECT_FALSE(targeting.armedAbility);
    // Armed again, a click on the wolf uses it at the wolf's anchor.
    targeting.useSlot(world, 1);
    // The click lands at 110,10, but the use goes to the clicked character's anchor and not to the
    // click point.
    const TargetingAction hit = targeting.tryUse(world, {110, 10}, "wolf");
    ASSERT_TRUE(hit.use);
    EXPECT_EQ(hit.use->abilityName, "bolt");
    EXPECT_EQ(hit.use->targetId, "wolf");
    EXPECT_EQ(hit.use->point, (Vec2{100, 0}));
    // A ground ability arms even with a target selected and lands where clicked.
    targeting.lock.reset();
    targeting.target = "wolf";
    targeting.useSlot(world, 3);
    ASSERT_EQ(targeting.armedAbility, "quake");
    const TargetingAction quake = targeting.tryUse(world, {70, 80}, "wolf");
    ASSERT_TRUE(quake.use);
    EXPECT_EQ(quake.use->point, (Vec2{70, 80}));
    // A ground use carries no target id, even when the click landed on a character.
    EXPECT_EQ(quake.use->targetId, "");
    EXPECT_FALSE(targeting.tryUse(world, {1, 1}, "").use) << "nothing armed";
}

TEST_F(TargetingTest, TargetChoiceOfAClick) {
    struct Case {
        const char* what;
        bool self, character, ground;
        std::string clicked;
        std::string target;  // expected target id of the use; "-" for no use
        Notices notices;
    } cases[] = {
        {"self only ignores the click", true, false, false, "wolf", "me", {}},
        {"character on a character", false, true, false, "wolf", "wolf", {}},
        {"character and ground on the ground", false, true, true, "", "", {}},
        {"ground on a character", false, false, true, "wolf", "", {}},
        {"no target type on a character", false, false, false, "wolf", "-", {"Zap has no valid target type."}},
        {"no target type on the ground", false, false, false, "", "-", {"Zap has no valid target type."}},
        {"the own character needs is_target_self", false, true, false, "me", "-",
         {"Zap requires a target - select a character."}},
        {"the own character with is_target_self", true, true, false, "me", "me", {}},
        {"a dead character counts as no click", false, true, false, "corpse", "-",
         {"Zap requires a target - select a character."}},
    };
    // Zap has range 0, which is unlimited, so the target flags alone decide each case and no case
    // walks.
    for (const Case& c : cases) {
        ScriptedWorld t;
        // The corpse has vital_hp 0 and stands 20 units east so that the last case can click it.
        t.add("corpse", "npc_monster", 20, 0).vital_hp = 0;
        AbilityDef& zap = t.ability("zap", "zap", "Zap", 0, 0);
        zap.is_target_self = c.self;
        zap.is_target_character = c.character;
        zap.is_target_ground = c.ground;
        // Arming directly skips useSlot, so the click is the only input that decides the target.
        t.targeting.armedAbility = "zap";
        const TargetingAction action = t.targeting.tryUse(t.world, {30, 30}, c.clicked);
        EXPECT_EQ(action.notices, c.notices) << c.what;
        ASSERT_EQ(action.use.has_value(), c.target != "-") << c.what;
        if (action.use) {
            EXPECT_EQ(action.use->targetId, c.target) << c.what;
        }
    }
}

TEST_F(TargetingTest, SelfOnlyAbilityGoesAtOnceWithTheOwnId) {
    // Slot 2 is the self-only Mend: it is used at once, with the own id and position and no
    // arming, and is remembered in lastUse.
    const TargetingAction action = targeting.useSlot(world, 2);
    ASSERT_TRUE(action.use);
    EXPECT_EQ(action.use->abilityName, "mend");
    EXPECT_EQ(action.use->targetId, "me");
    EXPECT_EQ(action.use->point, (Vec2{0, 0}));
    ASSERT_TRUE(targeting.lastUse);
    EXPECT_EQ(targeting.lastUse->abilityName, "mend");
}

TEST_F(TargetingTest, WalksIntoRangeThenUses) {
    // With the wolf at 180 and Bolt's range 150, the press is 30 out of range; the walk stops 125
    // from the wolf, which is 25 inside the range.
    wolf().x = 180;
    targeting.target = "wolf";
    const TargetingAction start = targeting.useSlot(world, 1);
    EXPECT_EQ(start.notices, Notices{"Out of range by 30 - moving into range to use Bolt"});
    EXPECT_FALSE(start.use);
    ASSERT_TRUE(start.walk);
    EXPECT_NEAR(distance(start.walk->target, {180, 0}), 125, 1e-9);
    EXPECT_EQ(start.walk->notes, "queued_ability_walk");
    EXPECT_EQ(start.walk->speed, 7.0);
    ASSERT_TRUE(targeting.pending);

    // On the way: 145 away is within the range but not 10 inside it.
    me().walk = CharacterWalk{"w", start.walk->target, 7, "queued_ability_walk"};
    // At x 35 the wolf is 145 away; at x 40 it is 140 away, exactly 10 inside the range of 150,
    // and Bolt fires at the wolf.
    me().x = 35;
    clock.advance(100);
    EXPECT_FALSE(targeting.update(world).use);
    me().x = 40;
    clock.advance(100);
    const TargetingAction inRange = targeting.update(world);
    EXPECT_EQ(inRange.notices, Notices{"In range - using Bolt"});
    ASSERT_TRUE(inRange.use);
    EXPECT_EQ(inRange.use->point, (Vec2{180, 0}));
    EXPECT_FALSE(targeting.pending);
}

TEST_F(TargetingTest, OutOfRangeRoundsHalvesAwayFromZero) {
    // 180.5 minus 150 is 30.5, reported as 31; 1150.4 minus 150 is 1000.4, reported as 1000.
    wolf().x = 180.5;
    targeting.target = "wolf";
    EXPECT_EQ(targeting.useSlot(world, 1).notices, Notices{"Out of range by 31 - moving into range to use Bolt"});
    wolf().x = 1150.4;
    EXPECT_EQ(targeting.useSlot(world, 1).notices, Notices{"Out of range by 1000 - moving into range to use Bolt"});
}

TEST_F(TargetingTest, AMovingTargetIsFollowedAtMostEvery200MsAfterMovingMoreThan20) {
    wolf().x = 400;
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    // The walk points at 275, 125 short of the wolf at 400; the 200 ms rule and the more-than-20
    // rule must both hold before a new walk is sent.
    me().walk = CharacterWalk{"w", {275, 0}, 7, "queued_ability_walk"};
    struct Step {
        std::int64_t advanceMs;
        double wolfX;
        bool walks;
    } steps[] = {
        {100, 430, false},  // moved 30, but only 100 ms since the last walk
        {101, 430, true},   // 201 ms: follows
        {300, 450, false},  // moved 20 from the new point: not enough
        {0, 451, true},     // 21
    };
    // Time adds up across the steps: 100 ms and then 101 ms make 201 ms since the first walk, so
    // the 30 move is followed. Later moves are measured from 430, the point last followed.
    for (const Step& s : steps) {
        clock.advance(s.advanceMs);
        wolf().x = s.wolfX;
        const TargetingAction action = targeting.update(world);
        EXPECT_EQ(action.walk.has_value(), s.walks) << s.wolfX;
        if (action.walk) {
            EXPECT_NEAR(distance(action.walk->target, {s.wolfX, 0}), 125, 1e-9);
        }
    }
}

TEST_F(TargetingTest, GivesUpWhenTheWalkEndsShort) {
    // No walk is set on the own character here; the test expects the pending use to wait through
    // 500 ms and give up at 501 ms with the path notice and no pending use left.
    wolf().x = 400;
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    clock.advance(500);
    EXPECT_TRUE(targeting.update(world).notices.empty()) << "500 ms";
    clock.advance(1);
    EXPECT_EQ(targeting.update(world).notices, Notices{"Can't reach target - path blocked"});
    EXPECT_FALSE(targeting.pending);
}

TEST_F(TargetingTest, APendingUseEndsWhenItsTargetGoesOrDies) {
    wolf().x = 400;
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    // A dead target and a target removed from the world each cancel the pending use with their own
    // notice; the target is set again before the second press.
    wolf().is_dead = true;
    EXPECT_EQ(targeting.update(world).notices, Notices{"Target is dead - ability cancelled"});
    wolf().is_dead = false;
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    world.characters.erase("wolf");
    EXPECT_EQ(targeting.update(world).notices, Notices{"Target lost - ability cancelled"});
    EXPECT_FALSE(targeting.pending);
}

TEST_F(TargetingTest, LockHoldsUntilSentThenRunsItsDurationAndQueuesThePress) {
    targeting.target = "wolf";
    ASSERT_TRUE(targeting.useSlot(world, 1).use);
    ASSERT_TRUE(targeting.lock);
    EXPECT_EQ(targeting.lock->duration, 2000) << "max(1000 + 1000, 2000)";
    // After noteUseSent the lock stays held however much time passes; only releaseHeldLock starts
    // its 2000 ms, as the checks at 1999 and 2000 ms show.
    targeting.noteUseSent();
    EXPECT_TRUE(targeting.lock->held);
    clock.advance(10'000);
    EXPECT_TRUE(targeting.isBusy(world)) << "held until transmitted";

    // A second press while locked is queued, not sent.
    const TargetingAction queued = targeting.useSlot(world, 5);
    EXPECT_FALSE(queued.use);
    EXPECT_EQ(targeting.queuedAbility, "charm");
    EXPECT_FALSE(targeting.update(world).use);

    targeting.releaseHeldLock();
    clock.advance(1999);
    EXPECT_FALSE(targeting.update(world).use);
    // Exactly 2000 ms after the release, the queued Charm goes out and the queue empties.
    clock.advance(1);
    const TargetingAction released = targeting.update(world);
    ASSERT_TRUE(released.use);
    EXPECT_EQ(released.use->abilityName, "charm");
    EXPECT_FALSE(targeting.queuedAbility);
}

TEST_F(TargetingTest, TheServersAnswerEndsTheLockEarly) {
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    targeting.noteUseSent();
    // The lock lasts while abilityUseCount is unchanged; raising it, here as a failure answer,
    // ends the lock before its duration runs out, and update then drops it.
    EXPECT_TRUE(targeting.lockActive(world));
    ++world.abilityUseCount;  // a failure answer
    ++world.abilityFailureCount;
    EXPECT_FALSE(targeting.lockActive(world));
    targeting.update(world);
    EXPECT_FALSE(targeting.lock);
}

TEST_F(TargetingTest, AQueuedAbilityWhoseCooldownRunsIsTriedAndRefused) {
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    targeting.useSlot(world, 5);
    ASSERT_EQ(targeting.queuedAbility, "charm");
    // A queued ability is checked again when update tries it, so a cooldown that starts after
    // queuing still gives the not-ready notice and clears the queue.
    world.abilities["charm"].cooldown_ms = 8000;
    world.cooldownEnds["charm"] = clock.now() + 8000;
    const TargetingAction action = targeting.update(world);
    EXPECT_EQ(action.notices, Notices{"Charm is not ready yet."});
    EXPECT_FALSE(targeting.queuedAbility);
}

TEST_F(TargetingTest, AutoAttackStartsFromTheConfirmedSwingAndRepeatsAndChases) {
    wolf().x = 30;
    targeting.target = "wolf";
    // The wolf at 30 is inside Attack's range 50, so the swing is sent at once with a 1000 ms
    // lock. Auto attack stays off until the own m1 cast shows up in the next update.
    const TargetingAction swing = targeting.useSlot(world, 4);
    ASSERT_TRUE(swing.use);
    EXPECT_EQ(swing.use->abilityName, "melee1");
    EXPECT_EQ(targeting.lock->duration, 1000);
    targeting.noteUseSent();
    targeting.releaseHeldLock();
    EXPECT_FALSE(targeting.autoAttack);

    ownCastStarts("m1", 600, true);
    EXPECT_FALSE(targeting.update(world).use) << "the swing is under way";
    EXPECT_TRUE(targeting.autoAttack);
    EXPECT_EQ(targeting.target, "wolf");

    // The next swing: after the cast (600 ms) and the 100 ms gap, not before.
    clock.advance(600);
    // The next swing needs the cast to be over and 100 ms to pass after it: at 600 ms with the
    // cast cleared nothing is sent, and at 700 ms the swing goes.
    me().cast.reset();
    EXPECT_FALSE(targeting.update(world).use);
    clock.advance(100);
    const TargetingAction second = targeting.update(world);
    ASSERT_TRUE(second.use);
    EXPECT_EQ(second.use->abilityName, "melee1");
    EXPECT_EQ(second.use->targetId, "wolf");

    // The wolf runs: a chase walk, renewed only after 200 ms and a move of more than 20.
    ++world.abilityUseCount;  // the lock of the second swing ends with its answer
    clock.advance(800);
    // The wolf at 300 is beyond range 50, so update sends a chase walk that stops 25 from it and
    // sets chasing.
    wolf().x = 300;
    const TargetingAction chase = targeting.update(world);
    ASSERT_TRUE(chase.walk);
    EXPECT_NEAR(distance(chase.walk->target, {300, 0}), 25, 1e-9);
    EXPECT_TRUE(targeting.chasing);
    me().walk = CharacterWalk{"w", chase.walk->target, 7, "queued_ability_walk"};
    // 300 ms later the 200 ms rule already holds, so only the move decides: a move of 10 is too
    // small, and a move of 30 from the followed point renews the walk.
    clock.advance(300);
    wolf().x = 310;
    EXPECT_FALSE(targeting.update(world).walk) << "moved 10 while walking";
    wolf().x = 330;
    EXPECT_TRUE(targeting.update(world).walk) << "moved 30";

    // Clicking the wolf again clears the selection and stops the swings.
    EXPECT_EQ(targeting.selectTarget(world, "wolf"), 1);
    EXPECT_FALSE(targeting.autoAttack);
    EXPECT_FALSE(targeting.target);
}

TEST_F(TargetingTest, AutoAttackStopsOnAFailureThatSaysSoAndOnANonMeleeUse) {
    struct Case {
        const char* what;
        std::string failure;
        bool stop;
        bool off;
    } cases[] = {
        {"stop flag", "Too far.", true, true},
        {"no line of sight", "No line of sight.", false, true},
        {"another failure", "Not enough mana.", false, false},
    };
    // Each case fakes a failure answer by raising both counters and setting lastAbilityFailure.
    // Auto attack ends when the stop flag is set or the failure text is the line-of-sight one, and
    // it stays on otherwise.
    for (const Case& c : cases) {
        ScriptedWorld t;
        t.targeting.target = "wolf";
        t.targeting.autoAttack = true;
        ++t.world.abilityUseCount;
        ++t.world.abilityFailureCount;
        t.world.lastAbilityFailure = AbilityFailure{c.failure, c.stop};
        t.targeting.update(t.world);
        EXPECT_EQ(t.targeting.autoAttack, !c.off) << c.what;
    }
    targeting.target = "wolf";
    targeting.autoAttack = true;
    // Pressing Bolt, which is not a melee ability, turns auto attack off.
    targeting.useSlot(world, 1);
    EXPECT_FALSE(targeting.autoAttack) << "a non-melee use";
}

TEST_F(TargetingTest, CancelInterruptsABusyCharacterOnce) {
    targeting.target = "wolf";
    targeting.useSlot(world, 1);
    ownCastStarts("bolt", 1000, false);
    targeting.queuedAbility = "charm";
    // The own cast makes the character busy, so cancel asks for an interrupt and clears the lock,
    // the queue and the last use, but keeps the selection; seenCast takes the cast's serial.
    const TargetingAction cancelled = targeting.cancel(world);
    EXPECT_TRUE(cancelled.interruptCast);
    EXPECT_FALSE(targeting.lock);
    EXPECT_FALSE(targeting.queuedAbility);
    EXPECT_FALSE(targeting.lastUse);
    EXPECT_EQ(targeting.seenCast, static_cast<std::uint32_t>(me().castSerial));
    // The same cast does not make the character busy again.
    EXPECT_FALSE(targeting.isBusy(world));
    EXPECT_FALSE(targeting.cancel(world).interruptCast);
    EXPECT_EQ(targeting.target, "wolf") << "the selection stays";
}

TEST_F(TargetingTest, DeathClearsEverythingOnce) {
    targeting.target = "wolf";
    targeting.autoAttack = true;
    targeting.armedAbility = "bolt";
    targeting.queuedAbility = "charm";
    // Every kind of targeting state is filled before the own hp drops to 0.
    targeting.pending = PendingUse{"bolt", "wolf", {100, 0}, 0, 0, false};
    me().vital_hp = 0;
    // The first update while dead clears all of it and sets deadCleared; an update after hp
    // returns resets deadCleared.
    EXPECT_FALSE(targeting.update(world).use);
    EXPECT_FALSE(targeting.target);
    EXPECT_FALSE(targeting.autoAttack);
    EXPECT_FALSE(targeting.armedAbility);
    EXPECT_FALSE(targeting.queuedAbility);
    EXPECT_FALSE(targeting.pending);
    EXPECT_TRUE(targeting.deadCleared);
    me().vital_hp = 50;
    targeting.update(world);
    EXPECT_FALSE(targeting.deadCleared);
}

TEST_F(TargetingTest, SelectTarget) {
    add("shop", "npc_merchant", 10, 0);
    add("sage", "npc_questgiver", 10, 0);
    add("horse", "npc_mount", 10, 0);
    add("corpse", "npc_monster", 10, 0).is_dead = true;
    // Merchants, quest givers, mounts, dead characters and unknown ids are all refused with 2.
    for (const char* id : {"shop", "sage", "horse", "corpse", "nobody"}) EXPECT_EQ(targeting.selectTarget(world, id), 2) << id;
    // A successful select returns 0 and clears auto attack and lastUse; selecting the current
    // target again returns 1 and deselects it, the own character included.
    targeting.lastUse = LastUse{"bolt", {}, "someone"};
    targeting.autoAttack = true;
    EXPECT_EQ(targeting.selectTarget(world, "wolf"), 0);
    EXPECT_EQ(targeting.target, "wolf");
    EXPECT_FALSE(targeting.autoAttack);
    EXPECT_FALSE(targeting.lastUse);
    EXPECT_EQ(targeting.selectTarget(world, "me"), 0) << "the own character can be selected";
    EXPECT_EQ(targeting.selectTarget(world, "me"), 1);
    EXPECT_FALSE(targeting.target);
}

// A range below the approach margin used to aim past the target, and at a distance of 0 the
// walk divided by zero.
TEST_F(TargetingTest, ShortRangesNeverWalkPastTheTarget) {
    // Poke's range 10 is below the 25-unit margin seen in the other walk tests, so the walk target
    // is the wolf's own position.
    AbilityDef& poke = ability("poke", "poke", "Poke", 10, 0);
    poke.is_target_character = true;
    wolf().x = 40;
    targeting.target = "wolf";
    const TargetingAction action = targeting.useAbility(world, poke);
    ASSERT_TRUE(action.walk);
    EXPECT_EQ(action.walk->target, (Vec2{40, 0})) << "walks onto the target, not past it";

    // A swing of range 5 stays out of reach even on top of the target; no walk is made.
    targeting.pending.reset();
    world.abilities["m1"].range = 5;
    wolf().x = 0;
    targeting.autoAttack = true;
    const TargetingAction onTop = targeting.update(world);
    EXPECT_FALSE(onTop.walk);
    EXPECT_FALSE(onTop.use);
}

// A range of 0 or less is unlimited, also for a waiting use and for the swings.
TEST_F(TargetingTest, UnlimitedRangeIsInRangeForWaitingUsesAndSwings) {
    wolf().x = 5000;
    targeting.useSlot(world, 5);
    ASSERT_EQ(targeting.armedAbility, "charm");
    // The lock records the current abilityUseCount and ends 300 ms from now without being held, so
    // only its time can end it.
    targeting.lock = CastLock{static_cast<std::uint32_t>(world.abilityUseCount), clock.now() + 300, 300, false};
    // While locked, the click neither uses nor walks; the use waits as pending and fires at 5000
    // units once the 300 ms pass.
    const TargetingAction clicked = targeting.tryUse(world, {5000, 0}, "wolf");
    EXPECT_FALSE(clicked.use) << "locked";
    EXPECT_FALSE(clicked.walk);
    ASSERT_TRUE(targeting.pending) << "waits for the lock";
    EXPECT_FALSE(targeting.update(world).walk);
    clock.advance(300);
    const TargetingAction used = targeting.update(world);
    ASSERT_TRUE(used.use) << "used once free, however far";
    EXPECT_EQ(used.use->abilityName, "charm");
    EXPECT_FALSE(used.walk);

    // Attack with range 0 and cast 0 swings at the wolf 5000 away without walking.
    world.abilities["m1"].range = 0;
    world.abilities["m1"].spell_cast_duration = 0;
    targeting.lock.reset();
    targeting.target = "wolf";
    targeting.autoAttack = true;
    clock.advance(1000);
    const TargetingAction swing = targeting.update(world);
    ASSERT_TRUE(swing.use) << "a swing at an unlimited range";
    EXPECT_EQ(swing.use->abilityName, "melee1");
    EXPECT_FALSE(swing.walk);
}

}  // namespace
}  // namespace talmire::game
