/*
 * Keeps the stations of the current zone by id, together with per-station timers that tell whether
 * a station is busy or showing a finished job. m_changeCount moves whenever stations are added,
 * removed or edited, while timer changes leave it as is. Cooking fires that carry a state are
 * state-driven: their timers follow the state through syncCookingTimer and setCookingFireState,
 * and startTimer, finishTimer and clearTimer do not set times for them. expireTimers drops timers
 * that have run out, and stationStateName reads the station together with its timer to give the
 * name that is shown. The remaining functions map kinds to request names and build request payload
 * text.
 */
#include "game/crafting/StationStore.h"

#include <algorithm>
#include <limits>

#include "game/records/PayloadText.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

namespace {

// A cooking fire told "cooking" is busy until another state arrives; expireTimers never removes
// such a timer, since no now before the int64 limit reaches it.
constexpr std::int64_t kBusyUntilTold = std::numeric_limits<std::int64_t>::max();

std::int32_t nextStart(std::int32_t starts) {
    // Watchers only compare for a change, so the count may wrap around.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(starts) + 1u);
}

}  // namespace

// Linear scan of kStationKinds; nullptr when the kind has no entry.
const StationKindInfo* stationKindInfo(StationKind kind) {
    for (const StationKindInfo& info : kStationKinds) {
        if (info.kind == kind) return &info;
    }
    return nullptr;
}

std::int64_t craftBusyUntil(std::int64_t now, std::int64_t durationMs) {
    // The sum is taken in 128 bits so a huge duration cannot overflow, then clamped back, e.g. now
    // 1000 and duration 5000 give 6000 plus kCraftEndMarginMs.
    const __int128 end = static_cast<__int128>(now) + durationMs + kCraftEndMarginMs;
    return static_cast<std::int64_t>(std::clamp<__int128>(end, std::numeric_limits<std::int64_t>::min(),
                                                          std::numeric_limits<std::int64_t>::max()));
}

std::int64_t cookCompleteUntil(std::int64_t now) { return addSaturated(now, kCookCompleteShowMs); }

// Replaces every station and drops every timer, then rebuilds the timers of cooking fires from
// their states.
void StationStore::replaceAll(std::vector<Station> stations) {
    m_stations.clear();
    m_timers.clear();
    for (Station& station : stations) {
        // The id is copied before the station is moved, so the key never comes from a moved-from
        // string. try_emplace keeps the first of two stations sharing an id.
        std::string id = station.id;
        m_stations.try_emplace(std::move(id), std::move(station));
    }
    // Runs only after all stations are in, over the map, so a skipped duplicate never gets a
    // timer.
    for (const auto& [id, station] : m_stations) syncCookingTimer(station);
    ++m_changeCount;
}

// Replaces only one kind's stations, keeping those of the current zone when a zone id is given; an
// empty zone id accepts every station.
void StationStore::replaceKind(StationKind kind, std::vector<Station> stations, std::string_view currentZoneId) {
    std::erase_if(m_stations, [kind](const auto& entry) { return entry.second.kind == kind; });
    for (Station& station : stations) {
        if (!currentZoneId.empty() && station.zone_id != currentZoneId) continue;
        std::string id = station.id;
        m_stations.try_emplace(std::move(id), std::move(station));
    }
    // Drops any timer whose station is gone, whether of this kind or left over earlier.
    std::erase_if(m_timers, [this](const auto& entry) { return !m_stations.contains(entry.first); });
    if (kind == StationKind::Cooking) {
        // Iterates every station, but syncCookingTimer ignores all but cooking fires.
        for (const auto& [id, station] : m_stations) syncCookingTimer(station);
    }
    ++m_changeCount;
}

bool StationStore::add(Station station, std::string_view currentZoneId) {
    if (!currentZoneId.empty() && station.zone_id != currentZoneId) return false;
    // A station already known by id is not replaced; update is the way to edit it.
    if (m_stations.contains(station.id)) return false;
    std::string id = station.id;
    const auto [it, inserted] = m_stations.emplace(std::move(id), std::move(station));
    // A cooking fire that arrives in state "cooking" gets its busy timer right away.
    syncCookingTimer(it->second);
    ++m_changeCount;
    return true;
}

bool StationStore::remove(std::string_view id) {
    const auto it = m_stations.find(id);
    if (it == m_stations.end()) return false;
    m_stations.erase(it);
    eraseTimer(id);
    ++m_changeCount;
    return true;
}

bool StationStore::update(const Station& station) {
    const auto it = m_stations.find(station.id);
    // The kind must match, so an id cannot change kind. The timer is left as is, even if the
    // cooking state changed.
    if (it == m_stations.end() || it->second.kind != station.kind) return false;
    it->second = station;
    ++m_changeCount;
    return true;
}

bool StationStore::setPlotGrowthStage(std::string_view id, std::int64_t stage) {
    const auto it = m_stations.find(id);
    // Only farm plots take a growth stage.
    if (it == m_stations.end() || it->second.kind != StationKind::FarmPlot) return false;
    it->second.growth_stage = stage;
    ++m_changeCount;
    return true;
}

bool StationStore::setCookingFireState(std::string_view id, std::string_view state, std::int64_t now) {
    const auto it = m_stations.find(id);
    if (it == m_stations.end() || it->second.kind != StationKind::Cooking) return false;
    // Any other state string is rejected and leaves the station untouched.
    if (state != "cooking" && state != "complete" && state != "inactive") return false;
    it->second.state = std::string(state);
    // An inactive fire has no timer at all; this path leaves m_changeCount unchanged.
    if (state == "inactive") {
        eraseTimer(id);
        return true;
    }
    StationTimer& timer = timerOf(id);
    // "cooking" is busy until told otherwise; "complete" shows for kCookCompleteShowMs from now.
    timer.busyUntil = state == "cooking" ? kBusyUntilTold : 0;
    timer.completeUntil = state == "complete" ? cookCompleteUntil(now) : 0;
    return true;
}

void StationStore::syncCookingTimer(const Station& station) {
    // Only cooking fires with a state take part; an empty state leaves the fire to the client
    // timers.
    if (station.kind != StationKind::Cooking || station.state.empty()) return;
    if (station.state == "cooking") {
        StationTimer& timer = timerOf(station.id);
        timer.busyUntil = kBusyUntilTold;
        timer.completeUntil = 0;
        return;
    }
    const auto it = m_timers.find(station.id);
    // Only a timer set by a "cooking" state is dropped, so a "complete" display with its own
    // completeUntil survives.
    if (it != m_timers.end() && it->second.busyUntil == kBusyUntilTold) m_timers.erase(it);
}

bool StationStore::startTimer(std::string_view id, std::int64_t busyUntil, std::string actorId) {
    if (!m_stations.contains(id)) return false;
    // For a state-driven fire only the actor and start count change; the times stay under the
    // state's control, and without a timer (not yet told "cooking") the start is refused.
    if (isStateDriven(id)) {
        const auto it = m_timers.find(id);
        if (it == m_timers.end()) return false;
        it->second.actorId = std::move(actorId);
        it->second.starts = nextStart(it->second.starts);
        return true;
    }
    StationTimer& timer = timerOf(id);
    // A fresh start ends any completion display still showing.
    timer.busyUntil = busyUntil;
    timer.completeUntil = 0;
    timer.actorId = std::move(actorId);
    timer.starts = nextStart(timer.starts);
    return true;
}

bool StationStore::finishTimer(std::string_view id, std::int64_t completeUntil) {
    if (isStateDriven(id)) return false;
    // A non-positive display time just removes the timer, and the result tells whether there was
    // one; this branch comes before the station check, so it also works for an id no longer
    // stored.
    if (completeUntil <= 0) return eraseTimer(id);
    if (!m_stations.contains(id)) return false;
    StationTimer& timer = timerOf(id);
    timer.busyUntil = 0;
    timer.completeUntil = completeUntil;
    return true;
}

bool StationStore::clearTimer(std::string_view id) {
    if (isStateDriven(id)) return false;
    return eraseTimer(id);
}

void StationStore::expireTimers(std::int64_t now) {
    std::erase_if(m_timers, [now](const auto& entry) {
        // A timer goes only when now has passed both times, e.g. busyUntil 6000 and completeUntil
        // 9000 keep it until now reaches 9000.
        return now >= entry.second.busyUntil && now >= entry.second.completeUntil;
    });
}

const StationTimer* StationStore::findTimer(std::string_view id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : &it->second;
}

const Station* StationStore::findStation(std::string_view id) const {
    const auto it = m_stations.find(id);
    return it == m_stations.end() ? nullptr : &it->second;
}

bool StationStore::isStateDriven(std::string_view id) const {
    const Station* station = findStation(id);
    // An unknown id is never state-driven.
    return station != nullptr && station->kind == StationKind::Cooking && !station->state.empty();
}

StationTimer& StationStore::timerOf(std::string_view id) {
    const auto it = m_timers.find(id);
    if (it != m_timers.end()) return it->second;
    // Creates a value-initialised timer on first use, so the callers always get an entry to fill
    // in.
    return m_timers.emplace(std::string(id), StationTimer{}).first->second;
}

bool StationStore::eraseTimer(std::string_view id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

std::string stationStateName(const Station& station, const StationTimer* timer, std::int64_t now) {
    // Smithing, smelting and cooking go by the timer; alchemy and farm plots go only by the stage
    // fields the server sent.
    const bool busy = timer != nullptr && now < timer->busyUntil;
    switch (station.kind) {
        case StationKind::Smithing: return busy ? "forging" : "inactive";
        case StationKind::Smelting: return busy ? "active" : "inactive";
        case StationKind::Cooking:
            // The cooking name comes from the timer, not station.state, so a "complete" display
            // ends when completeUntil passes.
            if (busy) return "cooking";
            if (timer != nullptr && now < timer->completeUntil) return "complete";
            return "inactive";
        case StationKind::Alchemy:
            if (station.brew_stage == 1) return "brewing";
            if (station.brew_stage == 2) return "ready";
            return "inactive";
        case StationKind::FarmPlot:
            if (station.growth_stage == 1) return "seedling";
            if (station.growth_stage == 2) return "growing";
            if (station.growth_stage == 3) return "harvestable";
            return "empty";
    }
    // Reached only for a value outside the enum's cases.
    return "inactive";
}

Bounds stationFootprint(const Station& station, double width, double height) {
    // When either size is not positive both are replaced: 96 by 80, or 96 by 72 for a farm plot.
    if (width <= 0 || height <= 0) {
        width = 96;
        height = station.kind == StationKind::FarmPlot ? 72 : 80;
    }
    // The box is centred on the station, e.g. x 100, y 200 with 96 by 80 gives left 52 and top
    // 160.
    return Bounds{station.x - width * 0.5, station.y - height * 0.5, width, height};
}

Vec2 stationInteractPoint(const Station& station) {
    return station.interact_point.value_or(Vec2{station.x, station.y});
}

// Empty when no kind is placed by that item type.
std::string placeRequestName(std::string_view itemType) {
    for (const StationKindInfo& info : kStationKinds) {
        if (info.placeItemType == itemType) return std::string(info.placeRequest);
    }
    return {};
}

std::string pickUpRequestName(StationKind kind) {
    const StationKindInfo* info = stationKindInfo(kind);
    return info != nullptr ? std::string(info->pickUpRequest) : std::string();
}

std::string startCraftRequestName(StationKind kind) {
    const StationKindInfo* info = stationKindInfo(kind);
    return info != nullptr ? std::string(info->startCraftRequest) : std::string();
}

std::string collectBrewPayload(const std::string& stationId) { return payloadText({{"station_id", stationId}}); }

std::string startCraftPayload(const std::string& stationId, const std::string& recipeId, std::int64_t quantity) {
    return payloadText({{"station_id", stationId}, {"recipe_id", recipeId}, {"quantity", quantity}});
}

std::string startBrewPayload(const std::string& stationId, const std::string& recipeId) {
    return payloadText({{"station_id", stationId}, {"recipe_id", recipeId}});
}

std::string harvestCropPayload(const std::string& plotId) { return payloadText({{"plot_id", plotId}}); }

std::string plantSeedPayload(const std::string& plotId, const std::string& seedItemId) {
    return payloadText({{"plot_id", plotId}, {"seed_item_id", seedItemId}});
}

std::string pickUpPayload(StationKind kind, const std::string& id) {
    // Farm plots are named by "plot_id", every other kind by "station_id".
    return payloadText({{kind == StationKind::FarmPlot ? "plot_id" : "station_id", id}});
}

std::string emptyPayload() { return "{}"; }

}  // namespace talmire::game
