#pragma once

#include <cstdint>
#include <optional>

namespace talmire::app {

// The timing of the curtain that covers a zone change through a portal, and what it tells the
// scene to show: the ring closes around the own character (750 ms), stays closed until the new
// zone's art is ready, and opens at the character's new place (450 ms). Times are milliseconds
// of the scene clock. A value-initialised record is idle.
struct ZoneTransition {
    // A portal zone change: starts closing, or, when a curtain already runs, makes it wait for
    // the new zone (while closing) or close again once it has opened (while opening).
    void begin(std::int64_t nowMs);
    // The new zone's art is ready: the opening may start once the curtain has closed.
    void markArrived(std::int64_t nowMs, bool zoneReady);
    // Ends the curtain as soon as it can: a close still under way hurries (at most 250 ms) and
    // opens at once; a closed curtain opens. For a zone change without a curtain, a lost
    // connection or the own character's death.
    void finish(std::int64_t nowMs);
    // Brings the outputs to `nowMs`; the other three end with it.
    void recompute(std::int64_t nowMs);

    bool active = false;
    // When the current curtain started closing.
    std::int64_t startMs = 0;
    // When the new zone was first seen ready.
    std::optional<std::int64_t> arrivedMs;
    // When the opening starts.
    std::optional<std::int64_t> revealMs;
    // When a hurried close started.
    std::optional<std::int64_t> recloseMs;
    // The outputs at the moment a hurried close started.
    double savedRing = 1;
    double savedOuter = 0;
    double savedInner = 0;
    double savedCore = 0;
    // ringRadius and waitNotice at the start of the opening.
    double revealRingFrom = 0;
    double revealNoticeFrom = 0;
    // Another portal change arrived while the curtain was opening.
    bool restartPending = false;

    // Outputs. The ring's radius runs from 22 % of the smaller screen side (0) to covering the
    // screen (1); the shades are the darkness outside the ring, inside it and at its centre.
    double ringRadius = 1;
    double outerShade = 0;
    double innerShade = 0;
    double coreShade = 0;
    // Factor on the own character's alpha.
    double playerAlpha = 1;
    // Moves the ring's centre from where the own character stood when the curtain closed (0)
    // to where it stands now (1).
    double centreBlend = 0;
    // Opacity of the wait notice.
    double waitNotice = 0;
    // The curtain is closed or closing: the scene shows its frozen frame.
    bool covering = false;

private:
    void startClosing(std::int64_t atMs);
    void goIdle();
    bool openingStarted(std::int64_t nowMs) const { return revealMs && nowMs >= *revealMs; }
};

}  // namespace talmire::app
