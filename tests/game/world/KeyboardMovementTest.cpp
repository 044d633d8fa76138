/*
 * Tests the client's walk orders: clicks turn into a capped offset from the character, held arrow
 * keys turn into 128-unit steps, and orders go out as JSON walk payloads. Each KeyboardMovement
 * reads time only from a FakeClock, so the tests move time by hand to cross its edges. Those edges
 * are a 1000 ms wait for the server's echo, a collision hold-off and a re-step once a walk is
 * within 64 units of its end. setKeys reports each key change and poll drives the timers, each as
 * a decision holding an optional order and a stop flag.
 */
#include "game/world/KeyboardMovement.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using Keys = KeyboardMovement::Keys;

// Per-axis offset of a diagonal step, which keeps the step 128 units long: 128 / sqrt(2).
constexpr double kDiagonal = 90.50966799187808;
const Keys kNone{};
const Keys kUp{true, false, false, false};
const Keys kRight{false, false, false, true};
const Keys kUpRight{true, false, false, true};

// The order targets start + (point - reference), shortened to length 2000 when longer. For (-2500,
// -3500) the offset (-3000, -4000) has length 5000, so it is scaled by 0.4 to (-1200, -1600).
TEST(ClickWalkOrder, OffsetFromTheReferenceIsCappedAt2000) {
    struct Case {
        Vec2 point;
        Vec2 expected;
    } cases[] = {
        {{3500, 500}, {2100, 100}},  // 3000 to the right: 2000
        {{510, 500}, {110, 100}},
        {{500, 500}, {100, 100}},    // on the reference: still an order
        {{500, 3500}, {100, 2100}},
        {{-2500, -3500}, {100 - 1200, 100 - 1600}},  // 3000 / 4000 / 5000 scaled to 1200 / 1600
    };
    for (const auto& c : cases) {
        const WalkOrder order = clickWalkOrder({100, 100}, c.point, {500, 500});
        EXPECT_NEAR(order.target.x, c.expected.x, 1e-9) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(order.target.y, c.expected.y, 1e-9) << c.point.x << "," << c.point.y;
        EXPECT_EQ(order.speed, 7.0);
        EXPECT_EQ(order.notes, "click_movement");
    }
}

// Up and down move y by 128, left and right move x by 128, and two perpendicular keys give one
// diagonal step. When opposite keys are both held, down beats up and right beats left.
TEST(KeyboardMovement, StepDirections) {
    struct Case {
        Keys keys;
        Vec2 expected;
    } cases[] = {
        {kUp, {100, -28}},
        {{false, true, false, false}, {100, 228}},
        {{false, false, true, false}, {-28, 100}},
        {kRight, {228, 100}},
        {kUpRight, {100 + kDiagonal, 100 - kDiagonal}},
        {{true, true, false, false}, {100, 228}},               // down wins
        {{false, false, true, true}, {228, 100}},               // right wins
        {{true, true, true, true}, {100 + kDiagonal, 100 + kDiagonal}},
    };
    // A fresh clock and movement per case, so an order always goes out and its send time is the
    // clock's current value.
    for (const auto& c : cases) {
        testsupport::FakeClock clock;
        KeyboardMovement movement(clock);
        const auto decision = movement.setKeys(c.keys, {100, 100}, false);
        ASSERT_TRUE(decision.order.has_value());
        EXPECT_FALSE(decision.stop);
        EXPECT_DOUBLE_EQ(decision.order->target.x, c.expected.x);
        EXPECT_DOUBLE_EQ(decision.order->target.y, c.expected.y);
        EXPECT_EQ(decision.order->speed, 7.0);
        EXPECT_EQ(decision.order->notes, "keyboard_movement");
        EXPECT_TRUE(movement.awaitingEcho());
        EXPECT_EQ(movement.sentAt(), clock.now());
    }
    // The exact diagonal of the step table.
    testsupport::FakeClock clock;
    // EXPECT_EQ rather than a tolerance, so the target must be exactly 100 plus or minus the
    // double kDiagonal.
    KeyboardMovement movement(clock);
    const auto diagonal = movement.setKeys(kUpRight, {100, 100}, false);
    EXPECT_EQ(diagonal.order->target.x, 190.50966799187808);
    EXPECT_EQ(diagonal.order->target.y, 9.490332008121925);
}

// A second order waits until the echo clears the flag or 1000 ms have passed since the last order,
// whichever comes first.
TEST(KeyboardMovement, EchoGateHoldsBackASecondOrder) {
    testsupport::FakeClock clock;
    KeyboardMovement movement(clock);
    ASSERT_TRUE(movement.setKeys(kUp, {0, 0}, false).order.has_value());

    // A second key before any echo: nothing, and the wait goes on.
    clock.advance(300);
    // The new keys are only stored here; the order is sent later by poll.
    auto decision = movement.setKeys(kUpRight, {0, 0}, false);
    EXPECT_FALSE(decision.order.has_value());
    EXPECT_FALSE(decision.stop);
    EXPECT_TRUE(movement.awaitingEcho());
    EXPECT_FALSE(movement.poll({0, 0}, std::nullopt).order.has_value());

    // Without an echo the wait ends 1000 ms after the order.
    clock.advance(699);
    EXPECT_FALSE(movement.poll({0, 0}, std::nullopt).order.has_value());
    // At exactly 1000 ms the gate opens, and the held keys are re-sent with a new send time.
    clock.advance(1);
    decision = movement.poll({0, 0}, std::nullopt);
    ASSERT_TRUE(decision.order.has_value());
    EXPECT_EQ(movement.sentAt(), clock.now());

    // An echo opens the gate at once.
    movement.setAwaitingEcho(false);
    EXPECT_TRUE(movement.poll({0, 0}, std::nullopt).order.has_value());
}

// During a keyboard walk, poll steps again once the distance left to the walk target is 64 or
// less, inclusive.
TEST(KeyboardMovement, WalkUnderWayReStepsWithin64Units) {
    testsupport::FakeClock clock;
    KeyboardMovement movement(clock);
    ASSERT_TRUE(movement.setKeys(kRight, {0, 0}, false).order.has_value());
    movement.setAwaitingEcho(false);  // the server echoed the walk
    clock.advance(100);

    // Changing keys during a keyboard walk orders nothing at once.
    auto decision = movement.setKeys(kUpRight, {10, 0}, true);
    EXPECT_FALSE(decision.order.has_value());
    EXPECT_FALSE(decision.stop);

    EXPECT_FALSE(movement.poll({63.9, 0}, Vec2{128, 0}).order.has_value());  // 64.1 left
    decision = movement.poll({64, 0}, Vec2{128, 0});                          // 64 left
    ASSERT_TRUE(decision.order.has_value());
    // The new step starts from the position passed to poll, not from the old target.
    EXPECT_DOUBLE_EQ(decision.order->target.x, 64 + kDiagonal);
    EXPECT_DOUBLE_EQ(decision.order->target.y, -kDiagonal);
}

// Releasing every key never orders a walk and always clears the echo wait. It stops the character
// when a walk is under way or when an unechoed order is still inside its 1000 ms gate.
TEST(KeyboardMovement, ReleasingTheKeys) {
    struct Case {
        const char* what;
        std::int64_t releaseAfterMs;
        bool echoed;
        bool walkActive;
        bool stop;
    } cases[] = {
        {"before the echo", 200, false, false, true},
        {"after the gate, no echo, no walk", 1500, false, false, false},
        {"after the gate, walk under way", 1500, false, true, true},
        {"echoed, walk under way", 200, true, true, true},
        {"echoed, walk over", 200, true, false, false},
    };
    for (const auto& c : cases) {
        testsupport::FakeClock clock;
        KeyboardMovement movement(clock);
        ASSERT_TRUE(movement.setKeys(kUp, {0, 0}, false).order.has_value());
        if (c.echoed) movement.setAwaitingEcho(false);
        clock.advance(c.releaseAfterMs);
        const auto decision = movement.setKeys(kNone, {0, -50}, c.walkActive);
        EXPECT_EQ(decision.stop, c.stop) << c.what;
        EXPECT_FALSE(decision.order.has_value()) << c.what;
        EXPECT_FALSE(movement.awaitingEcho()) << c.what;
    }
    // Nothing held before and after: nothing, even with a walk under way.
    testsupport::FakeClock clock;
    KeyboardMovement idle(clock);
    // A stop is sent only when keys go from held to none; with nothing held before, there is
    // nothing to stop.
    EXPECT_FALSE(idle.setKeys(kNone, {0, 0}, true).stop);
}

// While the hold-off lasts, key changes order nothing and do not start the echo wait; poll sends
// the held keys once it ends.
TEST(KeyboardMovement, HoldOffAfterACollision) {
    testsupport::FakeClock clock;
    KeyboardMovement movement(clock);
    movement.setHoldUntil(clock.now() + kCollisionHoldOffMs);

    auto decision = movement.setKeys(kUp, {0, 0}, false);
    EXPECT_FALSE(decision.order.has_value());
    EXPECT_FALSE(movement.awaitingEcho());
    // The poll at 499 ms orders nothing and the one at 500 ms orders, so the hold-off ends exactly
    // at the time given to setHoldUntil.
    clock.advance(499);
    EXPECT_FALSE(movement.poll({0, 0}, std::nullopt).order.has_value());
    clock.advance(1);
    EXPECT_TRUE(movement.poll({0, 0}, std::nullopt).order.has_value());

    // Held off with an order less than a second old: releasing still stops.
    movement.setHoldUntil(clock.now() + kCollisionHoldOffMs);
    clock.advance(100);
    EXPECT_TRUE(movement.setKeys(kNone, {0, 0}, false).stop);
}

// With no keys held, poll orders nothing and never stops, whatever the echo flag and the clock
// say.
TEST(KeyboardMovement, PollWithoutKeysDoesNothing) {
    testsupport::FakeClock clock;
    KeyboardMovement movement(clock);
    movement.setAwaitingEcho(true);
    clock.advance(5000);
    EXPECT_FALSE(movement.poll({0, 0}, std::nullopt).order.has_value());
    EXPECT_FALSE(movement.poll({0, 0}, std::nullopt).stop);
}

// Keys come out in alphabetical order, whole doubles keep a trailing ".0", and large values use
// exponent form such as 1e+20.
TEST(CharacterWalkToPayload, ExactBytes) {
    EXPECT_EQ(characterWalkToPayload("c-1", clickWalkOrder({10, 20}, {0, 0}, {0, 0})),
              R"({"character_id":"c-1","notes":"click_movement","speed":7.0,"x":10.0,"y":20.0})");
    EXPECT_EQ(characterWalkToPayload("c-1", {{-28.5, 1e20}, 7.0, "keyboard_movement"}),
              R"({"character_id":"c-1","notes":"keyboard_movement","speed":7.0,"x":-28.5,"y":1e+20})");
    // Invalid UTF-8 from outside is replaced, never thrown on.
    EXPECT_EQ(characterWalkToPayload("a\xff" "b", {{0, 0}, 7.0, "n\xc3"}),
              "{\"character_id\":\"a\xef\xbf\xbd" "b\",\"notes\":\"n\xef\xbf\xbd\",\"speed\":7.0,\"x\":0.0,\"y\":0.0}");
}

}  // namespace
}  // namespace talmire::game
