#include "app/world/ZoneTransition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "support/FakeClock.h"

namespace talmire::app {
namespace {

constexpr double kTolerance = 1e-9;

// The scene's driving of a curtain: every 10 ms of the clock an update that reports whether the
// new zone's art is ready, until `until`.
struct Timeline {
    testsupport::FakeClock clock{0};
    ZoneTransition t;
    std::function<bool(std::int64_t)> ready = [](std::int64_t) { return true; };

    void runTo(std::int64_t until) {
        while (clock.now() < until) {
            clock.advance(10);
            t.markArrived(clock.now(), ready(clock.now()));
        }
    }
    // The first time (in 10 ms steps) at which the curtain stops covering; nullopt when it
    // covers until `until`.
    std::optional<std::int64_t> uncoveredBy(std::int64_t until) {
        while (clock.now() < until) {
            clock.advance(10);
            t.markArrived(clock.now(), ready(clock.now()));
            if (!t.covering) return clock.now();
        }
        return std::nullopt;
    }
};

void expectIdle(const ZoneTransition& t, const char* when) {
    EXPECT_FALSE(t.active) << when;
    EXPECT_FALSE(t.covering) << when;
    EXPECT_DOUBLE_EQ(t.ringRadius, 1) << when;
    EXPECT_DOUBLE_EQ(t.outerShade + t.innerShade + t.coreShade + t.centreBlend + t.waitNotice, 0) << when;
    EXPECT_DOUBLE_EQ(t.playerAlpha, 1) << when;
    EXPECT_FALSE(t.arrivedMs || t.revealMs || t.recloseMs || t.restartPending) << when;
}

TEST(ZoneTransition, ReadyAtOnceClosesThenOpensAtTheNewPlace) {
    Timeline line;
    line.t.begin(0);
    line.t.markArrived(0, true);
    EXPECT_EQ(line.t.arrivedMs, 0);
    EXPECT_EQ(line.t.revealMs, 750);
    EXPECT_TRUE(line.t.covering);
    EXPECT_DOUBLE_EQ(line.t.ringRadius, 1);
    EXPECT_DOUBLE_EQ(line.t.playerAlpha, 0);

    // The ring contracts and the outside darkens over 400 ms; inside from 300 to 650; the centre
    // from 550 to 750.
    struct Point {
        std::int64_t at;
        double ring, outer, inner, core;
    } closing[] = {
        {200, 0.5, 0.5, 0, 0},
        {400, 0, 1, 0.198250729, 0},  // inside: smoothstep(100 / 350)
        {650, 0, 1, 1, 0.5},
        {740, 0, 1, 1, 0.99275},     // centre: smoothstep(190 / 200)
    };
    for (const Point& p : closing) {
        line.runTo(p.at);
        EXPECT_TRUE(line.t.covering) << p.at;
        EXPECT_NEAR(line.t.ringRadius, p.ring, 1e-6) << p.at;
        EXPECT_NEAR(line.t.outerShade, p.outer, 1e-6) << p.at;
        EXPECT_NEAR(line.t.innerShade, p.inner, 1e-6) << p.at;
        EXPECT_NEAR(line.t.coreShade, p.core, 1e-6) << p.at;
    }

    // The opening: the centre moves to the new place in 200 ms, the character fades in from 100
    // to 300, the ring widens again from 150 to 450.
    line.runTo(750);
    EXPECT_FALSE(line.t.covering);
    EXPECT_DOUBLE_EQ(line.t.centreBlend, 0);
    EXPECT_DOUBLE_EQ(line.t.innerShade, 1);
    line.runTo(850);
    EXPECT_NEAR(line.t.centreBlend, 0.5, kTolerance);
    EXPECT_NEAR(line.t.innerShade, 0.5, kTolerance);
    EXPECT_NEAR(line.t.coreShade, 0.5, kTolerance);
    EXPECT_DOUBLE_EQ(line.t.playerAlpha, 0);
    line.runTo(1050);
    EXPECT_DOUBLE_EQ(line.t.centreBlend, 1);
    EXPECT_DOUBLE_EQ(line.t.playerAlpha, 1);
    EXPECT_NEAR(line.t.ringRadius, 0.5, kTolerance);
    EXPECT_NEAR(line.t.outerShade, 0.5, kTolerance);
    line.runTo(1190);
    EXPECT_TRUE(line.t.active);
    line.runTo(1200);
    expectIdle(line.t, "after the opening");
}

// How long the curtain stays closed, and when the wait notice shows, by when the art is ready.
TEST(ZoneTransition, TheCurtainWaitsForTheArtAndShowsTheNoticeAfterFourSeconds) {
    const struct Case {
        std::int64_t readyAt;
        std::int64_t opensAt;
        bool notice;  // the wait notice showed
    } cases[] = {
        {0, 750, false},
        {500, 750, false},
        {3000, 3000, false},
        {5000, 5000, true},
    };
    for (const Case& c : cases) {
        Timeline line;
        line.ready = [&](std::int64_t now) { return now >= c.readyAt; };
        line.t.begin(0);
        line.t.markArrived(0, line.ready(0));
        bool noticeShown = false;
        std::optional<std::int64_t> opened;
        while (!opened && line.clock.now() < 10000) {
            line.clock.advance(10);
            line.t.markArrived(line.clock.now(), line.ready(line.clock.now()));
            noticeShown |= line.t.waitNotice > 0;
            if (!line.t.covering) opened = line.clock.now();
        }
        EXPECT_EQ(opened, c.opensAt) << c.readyAt;
        EXPECT_EQ(noticeShown, c.notice) << c.readyAt;
        line.runTo(c.opensAt + 450);
        EXPECT_FALSE(line.t.active) << c.readyAt;
    }
}

TEST(ZoneTransition, TheWaitNoticeFadesInAfterFourSecondsAndOutAsTheCurtainOpens) {
    Timeline line;
    line.ready = [](std::int64_t now) { return now >= 5000; };
    line.t.begin(0);
    const struct {
        std::int64_t at;
        double notice;
    } points[] = {{3990, 0}, {4300, 0.5}, {4600, 1}, {4990, 1}, {5000, 1}, {5100, 0.5}, {5200, 0}, {5300, 0}};
    for (const auto& p : points) {
        line.runTo(p.at);
        EXPECT_NEAR(line.t.waitNotice, p.notice, kTolerance) << p.at;
    }
}

TEST(ZoneTransition, ASecondPortalWhileClosingForgetsTheArrival) {
    // The first zone was ready at 100; a second change at 300 must be seen ready again, and still
    // opens no earlier than 750 after the first start.
    const struct Case {
        std::int64_t readyAgainAt;
        std::int64_t opensAt;
    } cases[] = {{400, 750}, {2000, 2000}};
    for (const Case& c : cases) {
        Timeline line;
        line.ready = [&](std::int64_t now) { return now < 300 ? now >= 100 : now >= c.readyAgainAt; };
        line.t.begin(0);
        line.runTo(290);
        EXPECT_EQ(line.t.arrivedMs, 100);
        line.clock.advance(10);
        line.t.begin(line.clock.now());
        EXPECT_FALSE(line.t.arrivedMs);
        EXPECT_FALSE(line.t.revealMs);
        EXPECT_EQ(line.t.startMs, 0);
        EXPECT_EQ(line.uncoveredBy(5000), c.opensAt) << c.readyAgainAt;
    }
}

TEST(ZoneTransition, ASecondPortalWhileOpeningClosesAgainOnceOpened) {
    Timeline line;
    line.t.begin(0);
    line.runTo(900);  // opening since 750
    EXPECT_FALSE(line.t.covering);
    line.t.begin(900);
    EXPECT_TRUE(line.t.restartPending);
    line.runTo(1190);
    EXPECT_FALSE(line.t.covering);
    line.runTo(1200);
    // The new close starts where the opening ended, from an open ring.
    EXPECT_TRUE(line.t.active);
    EXPECT_TRUE(line.t.covering);
    EXPECT_EQ(line.t.startMs, 1200);
    EXPECT_FALSE(line.t.restartPending);
    EXPECT_DOUBLE_EQ(line.t.ringRadius, 1);
    EXPECT_EQ(line.uncoveredBy(5000), 1950);
}

TEST(ZoneTransition, FinishHurriesACloseAndOpensAtOnce) {
    // A door change 200 ms into a portal curtain.
    Timeline line;
    line.ready = [](std::int64_t) { return false; };
    line.t.begin(0);
    line.runTo(200);
    const double ring = line.t.ringRadius;
    EXPECT_NEAR(ring, 0.5, kTolerance);
    line.t.finish(200);
    EXPECT_EQ(line.t.recloseMs, 200);
    EXPECT_TRUE(line.t.covering);

    // Half way through the hurried close: half way from the present values to dark, ring held.
    line.t.markArrived(325, false);
    EXPECT_NEAR(line.t.outerShade, 0.75, kTolerance);
    EXPECT_NEAR(line.t.innerShade, 0.5, kTolerance);
    EXPECT_NEAR(line.t.coreShade, 0.5, kTolerance);
    EXPECT_NEAR(line.t.ringRadius, ring, kTolerance);

    // Closed 250 ms after the door; the opening follows at once, the ring from where it was.
    line.runTo(450);
    EXPECT_FALSE(line.t.covering);
    EXPECT_EQ(line.t.revealMs, 450);
    EXPECT_NEAR(line.t.ringRadius, ring, kTolerance);
    line.runTo(750);
    EXPECT_NEAR(line.t.ringRadius, ring + (1 - ring) * 0.5, kTolerance);
    line.runTo(900);
    expectIdle(line.t, "after the hurried curtain");
}

// finish when the connection drops or the character dies, at each stage of a curtain whose
// zone never becomes ready.
TEST(ZoneTransition, FinishEndsTheCurtainAsSoonAsItCan) {
    const struct Case {
        const char* stage;
        std::int64_t finishAt;
        std::int64_t opensAt;
    } cases[] = {
        {"at the start", 0, -1},      // idle at once
        {"closing", 300, 550},        // hurried: 250 ms
        {"ring closed", 700, 750},    // the opening follows the full close
        {"closed, waiting", 3000, 3000},
    };
    for (const Case& c : cases) {
        Timeline line;
        line.ready = [](std::int64_t) { return false; };
        line.t.begin(0);
        line.runTo(c.finishAt);
        line.t.finish(c.finishAt);
        if (c.opensAt < 0) {
            expectIdle(line.t, c.stage);
            continue;
        }
        if (line.t.covering) {
            EXPECT_EQ(line.uncoveredBy(5000), c.opensAt) << c.stage;
        } else {
            EXPECT_EQ(c.finishAt, c.opensAt) << c.stage;
        }
        line.runTo(c.opensAt + 450);
        EXPECT_FALSE(line.t.active) << c.stage;
    }

    // During the opening, finish changes nothing but a pending restart.
    Timeline line;
    line.t.begin(0);
    line.runTo(800);
    line.t.begin(800);
    line.t.finish(810);
    EXPECT_FALSE(line.t.restartPending);
    line.runTo(1200);
    expectIdle(line.t, "finished while opening");

    // An idle record stays idle.
    ZoneTransition idle;
    idle.finish(100);
    idle.markArrived(100, true);
    expectIdle(idle, "never begun");
}

}  // namespace
}  // namespace talmire::app
