/*
 * Tests the per-sprite helpers that drive drawing. AnimationTick is a shared tick of about 66 ms.
 * RenderState steps a named animation through 1-based steps, either by its own frame time or by
 * ticks, and frameFor picks the matching frame. The fade helpers track images that arrive late,
 * and a frame's calls follow a set order: clearFadeMarks, fadeFor for each sprite shown, then
 * pruneFades to erase entries not seen. The remaining tests pin the sort line and depth key used
 * to order sprites, the footprint bottom, and hex colour parsing.
 */
#include <gtest/gtest.h>

#include "render/HexColor.h"
#include "render/RenderState.h"
#include "render/SpriteDepth.h"

using namespace talmire;
using namespace talmire::render;

TEST(AnimationTick, StartsThenTicksEverySixtySixMs) {
    AnimationTick tick;
    // The first call only records the start; a tick fires once more than 66 ms have passed since
    // the last one, so 66 ms is not enough and 67 ms is.
    EXPECT_FALSE(tick.tick(1000));
    EXPECT_FALSE(tick.tick(1066));
    EXPECT_TRUE(tick.tick(1067));
    EXPECT_FALSE(tick.tick(1100));
    EXPECT_TRUE(tick.tick(1134));
}

TEST(RenderState, StepsAtTheFrameTimeCarryingTheRest) {
    RenderState state;
    state.setAnimation("walk_down", 1);
    // The first advance only records the time. The next one sees 250 ms at 100 ms a frame, moves
    // two steps from 1 to 3 and carries the 50 ms left over.
    state.advance(4, 100, false, 1000);
    EXPECT_EQ(state.step, 1);
    state.advance(4, 100, false, 1250);
    EXPECT_EQ(state.step, 3);
    EXPECT_EQ(state.accumulatedMs, 50);
    state.advance(4, 100, false, 1400);  // 150 ms more with 50 carried: two steps, 3 -> 4 -> 1
    EXPECT_EQ(state.step, 1);
    EXPECT_EQ(state.accumulatedMs, 0);
    // A gap of about 10^12 ms must still leave the step inside 1 to 4.
    state.advance(4, 100, false, 1000LL * 1000 * 1000 * 1000 + 1450);  // a long pause wraps, no overflow
    EXPECT_GE(state.step, 1);
    EXPECT_LE(state.step, 4);
}

TEST(RenderState, SheetsWithoutFrameTimeStepOnTicks) {
    RenderState state;
    state.setAnimation("idle", 1);
    const bool ticks[] = {false, true, true, false, true, true};
    const int steps[] = {1, 2, 3, 3, 1, 2};
    for (int i = 0; i < 6; ++i) {
        // A frame time of 0 means steps move only on ticks, wrapping from 3 back to 1.
        state.advance(3, 0, ticks[i], i * 10);
        EXPECT_EQ(state.step, steps[i]) << i;
    }
    state.advance(0, 100, true, 5000);  // no frames: nothing changes
    EXPECT_EQ(state.step, 2);
}

TEST(RenderState, NewAnimationNameTakesTheGivenStep) {
    RenderState state;
    state.setAnimation("walk_down", 1);
    state.step = 4;
    // The same name keeps the current step and ignores the one given.
    state.setAnimation("walk_down", 3);
    EXPECT_EQ(state.step, 4);
    state.setAnimation("idle_down", 3);
    EXPECT_EQ(state.step, 3);
    EXPECT_EQ(state.animation, "idle_down");
}

TEST(RenderState, FrameForPicksTheStepsFrameOrTheFirst) {
    game::Spritesheet sheet;
    sheet.frame_ms = 100;
    game::SpriteAnimation animation{"idle", "", {{1, 0, 0, 8, 8}, {2, 8, 0, 8, 8}, {3, 16, 0, 8, 8}}};
    RenderStates states;
    // The first call starts step 1, whose frame is at x 0. At 210 ms two steps have passed, so
    // step 3 picks the frame at x 16.
    EXPECT_EQ(frameFor(states, "o:a", sheet, animation, 1, false, 0)->x, 0);
    EXPECT_EQ(frameFor(states, "o:a", sheet, animation, 1, false, 210)->x, 16);
    animation.steps[2].step = 9;  // no frame numbered 3 any more
    // 10 ms later the step is still 3, but no frame carries that number any more, so the first
    // frame is used.
    EXPECT_EQ(frameFor(states, "o:a", sheet, animation, 1, false, 220)->x, 0);
    game::SpriteAnimation empty{"none", "", {}};
    EXPECT_EQ(frameFor(states, "o:b", sheet, empty, 1, false, 0), nullptr);
}

TEST(SpriteFade, LateImageWaitsThenFadesInOver250Ms) {
    SpriteFades fades;
    // Ready at once: full alpha and no entry.
    FadeResult r = fadeFor(fades, "c:early", true, 0);
    EXPECT_DOUBLE_EQ(r.alpha, 1.0);
    EXPECT_TRUE(fades.empty());

    // waitedMs counts from the first time the image is seen missing: 2500 - 1000 = 1500. Once it
    // is ready, alpha climbs from 0 linearly over 250 ms, so 125 ms in gives 0.5.
    struct Step { std::int64_t now; bool ready; double alpha; std::int64_t waited; bool waiting; } timeline[] = {
        {1000, false, 0.0, 0, true},     {2500, false, 0.0, 1500, true}, {4000, true, 0.0, 0, false},
        {4125, true, 0.5, 0, false},     {4250, true, 1.0, 0, false},
    };
    for (const Step& s : timeline) {
        clearFadeMarks(fades);
        r = fadeFor(fades, "c:late", s.ready, s.now);
        EXPECT_NEAR(r.alpha, s.alpha, 1e-9) << s.now;
        EXPECT_EQ(r.waitedMs, s.waited) << s.now;
        EXPECT_EQ(r.waiting, s.waiting) << s.now;
        pruneFades(fades);
    }
    EXPECT_TRUE(fades.empty());  // a finished fade-in is erased
}

TEST(SpriteFade, UnseenFadesArePrunedAndDropKeepsWaitingOnes) {
    SpriteFades fades;
    fadeFor(fades, "c:a", false, 0);
    fadeFor(fades, "c:b", false, 0);
    fadeFor(fades, "c:b", true, 10);  // fading in
    clearFadeMarks(fades);
    // c:b is not seen again after the marks are cleared, so pruning erases it, while c:a is seen
    // and kept.
    fadeFor(fades, "c:a", false, 20);
    pruneFades(fades);
    EXPECT_TRUE(fades.contains("c:a"));
    EXPECT_FALSE(fades.contains("c:b"));

    // dropFade leaves an entry that is still waiting; once the image is ready the same call erases
    // it.
    dropFade(fades, "c:a");
    EXPECT_TRUE(fades.contains("c:a"));  // still waiting
    fadeFor(fades, "c:a", true, 30);
    dropFade(fades, "c:a");
    EXPECT_FALSE(fades.contains("c:a"));
}

TEST(SpriteDepth, SortLinesAndDepthKeys) {
    using game::ColliderShape;
    using game::ShapeKind;
    const auto shape = [](ShapeKind kind, double y, double height, double ry, double radius) {
        ColliderShape s;
        s.kind = kind;
        s.y = y;
        s.height = height;
        s.ry = ry;
        s.radius = radius;
        return s;
    };
    const ColliderShape rect = shape(ShapeKind::Rect, 10, 20, 0, 0);
    const ColliderShape ellipse = shape(ShapeKind::Ellipse, 5, 0, 40, 0);
    const ColliderShape circle = shape(ShapeKind::Circle, 50, 0, 0, 100);
    const std::vector<ColliderShape> one{rect};
    const std::vector<ColliderShape> mixed{rect, ellipse, circle};
    const std::vector<ColliderShape> none;
    // An explicit offset wins: 100 + 7. With shapes, the line is the lowest shape bottom. The rect
    // ends at 10 + 20 = 30, giving 130. The mixed list's lowest bottom is the circle's 50 + 100 =
    // 150, past the ellipse's 5 + 40. An empty list falls back to the last value, 164. Without
    // shapes the line stays at y when that value is negative or absent.
    EXPECT_DOUBLE_EQ(sortLineY(100, 7.0, &one, 64.0), 107);
    EXPECT_DOUBLE_EQ(sortLineY(100, std::nullopt, &one, 64.0) - 0.5, 129.5);  // the mount's lift
    EXPECT_DOUBLE_EQ(sortLineY(100, std::nullopt, &mixed, std::nullopt), 150);
    EXPECT_DOUBLE_EQ(sortLineY(100, std::nullopt, &none, 64.0), 164);
    EXPECT_DOUBLE_EQ(sortLineY(100, std::nullopt, nullptr, -3.0), 100);
    EXPECT_DOUBLE_EQ(sortLineY(100, std::nullopt, nullptr, std::nullopt), 100);

    // z 1 at y 10 is drawn over z 0 at y 99990.
    EXPECT_GT(depthKey(1, 10), depthKey(0, 99990));
    EXPECT_DOUBLE_EQ(depthKey(1, 10), 100010);
}

TEST(SpriteDepth, FootprintBottomTakesInsideOverlappingRects) {
    const game::Bounds box{0, 0, 100, 50};
    // A rect counts only if it lies inside the box horizontally and overlaps it vertically; the
    // result is the lowest bottom of those that count, here 40 + 30 = 70, below the box itself.
    EXPECT_FALSE(footprintBottom(box, {}).has_value());
    EXPECT_FALSE(footprintBottom(box, {{-1, 10, 20, 20}}).has_value());  // sticks out left
    EXPECT_FALSE(footprintBottom(box, {{10, 50, 20, 20}}).has_value());  // touches the bottom only
    EXPECT_EQ(footprintBottom(box, {{10, 10, 20, 20}, {0, 40, 100, 30}, {50, -5, 10, 10}}), 70.0);
}

TEST(HexColor, ParsesSixDigitsWithOptionalHash) {
    // Exactly six hex digits in either case after at most one '#', with no spaces; red lands in
    // the low byte and alpha is always 0xff.
    struct Case { const char* text; std::optional<std::uint32_t> colour; } cases[] = {
        {"#1A2b3c", 0xff3c2b1au}, {"1a2b3c", 0xff3c2b1au}, {"#ffffff", 0xffffffffu}, {"1a2b3", std::nullopt},
        {"#1a2b3g", std::nullopt}, {"##1a2b3c", std::nullopt}, {"", std::nullopt}, {"#1a2b3c4", std::nullopt},
        {" 1a2b3c", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHexColor(c.text), c.colour) << c.text;
}
