/*
 * Runs the portal curtain as a state machine driven by the scene clock. begin, markArrived and
 * finish move the stored times (start, arrival, reveal, hurried close), and each then calls
 * recompute. recompute works out every output from those times and the given clock value. A
 * curtain closes from startMs, stays closed until revealMs is set and reached, and opens over
 * kOpeningMs. After that it goes idle, or closes again if a restart is pending.
 */
#include "app/world/ZoneTransition.h"

#include <algorithm>

namespace talmire::app {
namespace {

constexpr std::int64_t kClosedMs = 750;         // the curtain is fully closed
constexpr std::int64_t kRingClosedMs = 650;     // the ring has closed; only the centre is left
constexpr std::int64_t kOpeningMs = 450;
constexpr std::int64_t kHurriedCloseMs = 250;
constexpr double kNoticeFromMs = 4000;          // the wait notice fades in after this long
constexpr double kNoticeFadeMs = 600;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// 0 below 0, 1 above 1, a smooth S between.
double smooth(double x) {
    // For example, x = 0.25 gives (3 - 0.5) * 0.0625 = 0.156, and x = 0.5 gives 0.5.
    x = clamp01(x);
    return (3 - 2 * x) * x * x;
}

}  // namespace

// Sets the idle outputs. startMs and the saved values are left alone, because startClosing sets
// them before they are read again.
void ZoneTransition::goIdle() {
    active = false;
    arrivedMs.reset();
    revealMs.reset();
    recloseMs.reset();
    restartPending = false;
    ringRadius = 1;
    outerShade = 0;
    innerShade = 0;
    coreShade = 0;
    playerAlpha = 1;
    centreBlend = 0;
    waitNotice = 0;
    covering = false;
}

void ZoneTransition::recompute(std::int64_t nowMs) {
    auto notice = [this](std::int64_t at) {
        return smooth((static_cast<double>(at - startMs) - kNoticeFromMs) / kNoticeFadeMs);
    };
    // The loop repeats only when this call has crossed a phase boundary, so one late call can pass
    // through several phases before it returns or goes idle.
    while (active) {
        if (!openingStarted(nowMs)) {
            covering = true;
            playerAlpha = 0;
            centreBlend = 0;
            waitNotice = notice(nowMs);
            if (recloseMs) {
                // Hurried: from the values the close had reached, with the ring held where it was.
                const std::int64_t r = nowMs - *recloseMs;
                // For example, savedOuter = 0.4 and r = 125 give x = 0.5, so outerShade is 0.7.
                const double x = smooth(static_cast<double>(r) / kHurriedCloseMs);
                outerShade = savedOuter + (1 - savedOuter) * x;
                innerShade = savedInner + (1 - savedInner) * x;
                coreShade = savedCore + (1 - savedCore) * x;
                ringRadius = savedRing;
                if (r < kHurriedCloseMs) return;
                // The opening is dated from the end of the hurried close, not from nowMs, so the
                // next pass may land partway through it.
                revealMs = *recloseMs + kHurriedCloseMs;
                revealRingFrom = savedRing;
                revealNoticeFrom = notice(*revealMs);
                recloseMs.reset();
                continue;
            }
            // The ring and outer shade run over 0–400 ms, the inner shade over 300–650 and the
            // core over 550–750, which is why 750 counts as closed.
            const double t = static_cast<double>(nowMs - startMs);
            ringRadius = 1 - smooth(t / 400);
            outerShade = smooth(t / 400);
            innerShade = smooth((t - 300) / 350);
            coreShade = smooth((t - 550) / 200);
            if (!arrivedMs || revealMs) return;
            // The opening needs both a full close and an arrival. Arriving 300 ms after the start
            // reveals at start + 750; arriving at start + 2000 reveals then.
            revealMs = std::max(startMs + kClosedMs, *arrivedMs);
            revealRingFrom = 0;
            revealNoticeFrom = notice(*revealMs);
            if (nowMs < *revealMs) return;
            continue;
        }
        const std::int64_t d = nowMs - *revealMs;
        if (d < kOpeningMs) {
            covering = false;
            // The centre, inner shade and core change over the first 200 ms, the player fades in
            // over 100–300, and the ring and outer shade over 150–450.
            const double y = smooth(static_cast<double>(d) / 200);
            centreBlend = y;
            innerShade = 1 - y;
            coreShade = 1 - y;
            playerAlpha = smooth(static_cast<double>(d - 100) / 200);
            const double z = smooth(static_cast<double>(d - 150) / 300);
            outerShade = 1 - z;
            ringRadius = revealRingFrom + (1 - revealRingFrom) * z;
            // The notice falls linearly from its value at the reveal to zero within 200 ms.
            waitNotice = (1 - clamp01(static_cast<double>(d) / 200)) * revealNoticeFrom;
            return;
        }
        const std::int64_t openedAt = *revealMs;
        arrivedMs.reset();
        revealMs.reset();
        recloseMs.reset();
        // A restart closes from the moment the opening ended, so time past that already counts
        // toward the new close.
        if (!restartPending) break;
        // Another portal change came while the curtain opened: close again at once.
        startClosing(openedAt + kOpeningMs);
    }
    goIdle();
}

// A close from its start: nothing kept of an earlier close, no restart waiting.
void ZoneTransition::startClosing(std::int64_t atMs) {
    startMs = atMs;
    savedRing = 1;
    savedOuter = savedInner = savedCore = 0;
    revealRingFrom = revealNoticeFrom = 0;
    restartPending = false;
}

void ZoneTransition::begin(std::int64_t nowMs) {
    if (active) {
        // While hurrying or opening, no new arrival can apply to this curtain, so it closes again
        // after opening.
        if (recloseMs || openingStarted(nowMs)) {
            restartPending = true;
        } else {
            // Still closing: the new zone must be seen ready again.
            arrivedMs.reset();
            revealMs.reset();
        }
    } else {
        active = true;
        arrivedMs.reset();
        revealMs.reset();
        recloseMs.reset();
        startClosing(nowMs);
    }
    recompute(nowMs);
}

void ZoneTransition::markArrived(std::int64_t nowMs, bool zoneReady) {
    // Only the first ready arrival of an ordinary close counts.
    if (active && zoneReady && !arrivedMs && !revealMs && !recloseMs) arrivedMs = nowMs;
    recompute(nowMs);
}

void ZoneTransition::finish(std::int64_t nowMs) {
    restartPending = false;
    if (!active || recloseMs || openingStarted(nowMs)) return;
    recompute(nowMs);
    // The recompute above may have reached the opening or gone idle.
    if (!active || openingStarted(nowMs)) return;
    if (nowMs <= startMs) {
        goIdle();
        return;
    }
    // Past 650 ms only the centre is left, so no hurried close is needed. The curtain counts as
    // arrived now and opens at max(startMs + 750, arrival).
    if (nowMs - startMs >= kRingClosedMs) {
        arrivedMs = arrivedMs ? std::min(nowMs, *arrivedMs) : nowMs;
    } else {
        // The hurried close runs from these values to full shade in 250 ms, then opens with the
        // ring where it stood.
        savedRing = ringRadius;
        savedOuter = outerShade;
        savedInner = innerShade;
        savedCore = coreShade;
        recloseMs = nowMs;
        revealMs.reset();
    }
    recompute(nowMs);
}

}  // namespace talmire::app
