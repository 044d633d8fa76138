/*
 * Works out the countdown and tooltip of alchemy brews and farm plots from the server's start
 * timestamp, duration in minutes and stage number. stationMinutesLeft adds the duration to the
 * start time and rounds the rest up to minutes. stationProgress shows "Ready", then a minute
 * count, then a stage word when no time can be computed.
 */
#include "game/crafting/StationTimes.h"

#include <cmath>

#include "core/Timestamp.h"
#include "game/records/SaturatingMath.h"
#include "game/crafting/StationTexts.h"

namespace talmire::game {
namespace {

constexpr std::int64_t kMinuteMs = 60000;
// A plot's crop is ready after this share of its growth time.
constexpr double kGrowthShare = 0.66;

}  // namespace

std::optional<std::int64_t> stationMinutesLeft(const Station& station, std::int64_t wallNow) {
    std::int64_t ready = 0;
    if (station.kind == StationKind::Alchemy) {
        // Stage 0 is an empty station and 2 a finished brew (see stationReady); every other stage
        // counts down.
        if (station.brew_stage == 0 || station.brew_stage == 2) return std::nullopt;
        const auto brewedAt = core::parseTimestamp(station.brewed_at);
        if (!brewedAt) return std::nullopt;
        ready = addSaturated(*brewedAt, multiplySaturated(station.brew_time_minutes, kMinuteMs));
    } else if (station.kind == StationKind::FarmPlot) {
        if (station.growth_stage == 0 || station.growth_stage == 3) return std::nullopt;
        const auto plantedAt = core::parseTimestamp(station.planted_at);
        if (!plantedAt) return std::nullopt;
        // For 30 growth minutes: 1,800,000 ms × 0.66 = 1,188,000 ms, so the crop is due 19.8
        // minutes after planting.
        const double growth = static_cast<double>(multiplySaturated(station.growth_time_minutes, kMinuteMs)) * kGrowthShare;
        ready = addSaturated(*plantedAt, toInt64Saturated(std::round(growth)));
    } else {
        return std::nullopt;
    }
    const std::int64_t remaining = subtractSaturated(ready, wallNow);
    // A ready time at or before now still shows 1 minute while the stage says the brew or crop is
    // under way.
    if (remaining <= 0) return 1;
    // Rounded up without adding to a value that may sit at the int64 maximum.
    const std::int64_t minutes = remaining / kMinuteMs + (remaining % kMinuteMs != 0 ? 1 : 0);
    return minutes < 1 ? 1 : minutes;
}

bool stationReady(const Station& station) {
    return (station.kind == StationKind::Alchemy && station.brew_stage == 2) ||
           (station.kind == StationKind::FarmPlot && station.growth_stage == 3);
}

std::optional<StationProgress> stationProgress(const Station& station, std::string_view characterId,
                                               std::int64_t wallNow) {
    if (station.character_id != characterId) return std::nullopt;
    const bool alchemy = station.kind == StationKind::Alchemy;
    const bool plot = station.kind == StationKind::FarmPlot;
    if (!alchemy && !plot) return std::nullopt;
    if ((alchemy && station.brew_stage == 0) || (plot && station.growth_stage == 0)) return std::nullopt;
    StationProgress progress;
    progress.title = alchemy ? brewTitle(station) : cropTitle(station);
    // Readiness is checked first. The stage words below are used only when the start timestamp
    // does not parse: a plot in stage 1 is "Seedling" and any later growing stage "Growing".
    if (stationReady(station)) {
        progress.text = "Ready";
    } else if (const auto minutes = stationMinutesLeft(station, wallNow)) {
        progress.text = aboutMinutesText(*minutes);
    } else if (alchemy) {
        progress.text = "Brewing";
    } else {
        progress.text = station.growth_stage == 1 ? "Seedling" : "Growing";
    }
    return progress;
}

}  // namespace talmire::game
