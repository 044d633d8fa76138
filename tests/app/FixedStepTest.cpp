#include "app/FixedStep.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"

namespace talmire::app {
namespace {

using testsupport::FakeClock;

TEST(FixedStep, StepsOwedPerFrame) {
    struct Case {
        std::int64_t elapsed;
        int steps;
        std::int64_t remainder;
    } cases[] = {
        {0, 0, 0},        // a clock that stands still adds nothing
        {20, 0, 600},     // less than a step carries over
        {34, 1, 20},      // 1020 units: one step
        {50, 1, 500},     // 1500 units
        {100, 3, 0},
        {167, 5, 10},     // the most one frame runs
        {400, 5, 0},      // 12 owed: 5 run, 7 dropped, nothing left
        {-250, 0, 0},     // backwards adds nothing
    };
    for (const auto& c : cases) {
        FakeClock clock;
        FixedStep step(clock);
        clock.advance(c.elapsed);
        EXPECT_EQ(step.advance(), c.steps) << c.elapsed;
        EXPECT_EQ(step.accumulator, c.remainder) << c.elapsed;
        EXPECT_EQ(step.lastMs, clock.now()) << c.elapsed;
    }
}

TEST(FixedStep, RemaindersAddUpOverFrames) {
    FakeClock clock;
    FixedStep step(clock);
    EXPECT_DOUBLE_EQ(step.stepMs(), 1000.0 / 30);
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {  // one second at 60 frames: 16 or 17 ms each
        clock.advance(frame % 3 == 0 ? 16 : 17);
        steps += step.advance();
    }
    EXPECT_EQ(steps, 30);
}

TEST(FixedStep, ABackwardsJumpIsFollowedNotOwed) {
    FakeClock clock;
    FixedStep step(clock);
    clock.advance(-5000);
    EXPECT_EQ(step.advance(), 0);
    clock.advance(50);  // measured from the new reading, not the old one
    EXPECT_EQ(step.advance(), 1);
    EXPECT_EQ(step.accumulator, 500);
}

}  // namespace
}  // namespace talmire::app
