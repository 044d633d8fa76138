#pragma once

#include <cstdint>
#include <optional>

namespace talmire::app {

// The timing of the curtain that covers a zone change, and what it tells the scene to show.
// Times are milliseconds of the scene clock. A value-initialised record is idle.
struct ZoneTransition {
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
};

}  // namespace talmire::app
