#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/sprites/ColliderShape.h"
#include "game/crafting/Station.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// The messages and requests of each station kind. The inventory item type is what the player
// places to make a station of the kind; an empty start-craft request means the kind crafts another way.
struct StationKindInfo {
    StationKind kind;
    std::string_view snapshotResult;
    std::string_view addedResult;
    std::string_view removedResult;
    std::string_view placeItemType;
    std::string_view placeRequest;
    std::string_view pickUpRequest;
    std::string_view startCraftRequest;
};

inline constexpr std::array<StationKindInfo, 5> kStationKinds = {{
    {StationKind::Smithing, "resultWorldState_SmithingStations", "resultAnvilAdded", "resultAnvilRemoved", "anvil",
     "requestPlaceAnvil", "requestPickUpAnvil", "requestStartSmithing"},
    {StationKind::Smelting, "resultWorldState_SmeltingStations", "resultFurnaceAdded", "resultFurnaceRemoved",
     "furnace", "requestPlaceFurnace", "requestPickUpFurnace", "requestStartSmelt"},
    {StationKind::Cooking, "resultWorldState_CookingStations", "resultCookingFireAdded", "resultCookingFireRemoved",
     "cooking_station", "requestPlaceCookingFire", "requestPickUpCookingFire", "requestStartCook"},
    {StationKind::Alchemy, "resultWorldState_AlchemyStations", "resultAlchemyStationAdded",
     "resultAlchemyStationRemoved", "alchemy_station", "requestPlaceAlchemyStation", "requestPickUpAlchemyStation", ""},
    {StationKind::FarmPlot, "resultWorldState_FarmPlots", "resultFarmPlotAdded", "resultFarmPlotRemoved",
     "garden_plot", "requestPlaceFarmPlot", "requestPickUpPlot", ""},
}};

// The row of a kind; null for a value outside the table.
const StationKindInfo* stationKindInfo(StationKind kind);

// A station's busy timer. Times are milliseconds of the world model's clock.
struct StationTimer {
    std::int64_t busyUntil = 0;  // busy while now is below it; the int64 maximum means until told otherwise
    std::int64_t completeUntil = 0;  // a cooking fire shows "complete" while now is below it
    std::int32_t starts = 0;  // moves at every start, so a watcher notices each new craft
    std::string actorId;  // who started the last craft

    friend bool operator==(const StationTimer&, const StationTimer&) = default;
};

// How long a finished cooking fire shows "complete".
inline constexpr std::int64_t kCookCompleteShowMs = 1500;
// A station stays busy this long past the craft's own duration.
inline constexpr std::int64_t kCraftEndMarginMs = 100;

// When a craft started at now with the server's duration ends: now + duration + 100, held at the
// int64 range.
std::int64_t craftBusyUntil(std::int64_t now, std::int64_t durationMs);
// Until when a cooking fire finished at now shows "complete", held at the int64 range.
std::int64_t cookCompleteUntil(std::int64_t now);

// The stations and farm plots of the current zone with their busy timers. Booleans answer whether
// the store changed. A cooking fire whose state text is not empty is state-driven: its timer
// follows its state messages, and craft results leave its times alone.
class StationStore {
public:
    // A zone change: the new zone's stations of every kind. A later duplicate id is dropped.
    void replaceAll(std::vector<Station> stations);
    // A snapshot of one kind: stations of other zones (when the zone id is not empty) and ids already
    // held by another kind are dropped; timers of stations no longer present go.
    void replaceKind(StationKind kind, std::vector<Station> stations, std::string_view currentZoneId);
    // Never replaces a stored station.
    bool add(Station station, std::string_view currentZoneId);
    bool remove(std::string_view id);
    // Copies every field onto the stored station of the same id and kind.
    bool update(const Station& station);
    bool setPlotGrowthStage(std::string_view id, std::int64_t stage);
    // "cooking", "complete" or "inactive" for a stored cooking fire; any other text changes nothing.
    bool setCookingFireState(std::string_view id, std::string_view state, std::int64_t now);

    bool startTimer(std::string_view id, std::int64_t busyUntil, std::string actorId);
    // A time of 0 or less erases the timer, even of an id with no station.
    bool finishTimer(std::string_view id, std::int64_t completeUntil);
    bool clearTimer(std::string_view id);
    // Drops every timer that is neither busy nor showing "complete" at now.
    void expireTimers(std::int64_t now);

    const StationTimer* findTimer(std::string_view id) const;
    const Station* findStation(std::string_view id) const;

    // In byte order of the ids.
    const std::map<std::string, Station, std::less<>>& stations() const { return m_stations; }
    const std::map<std::string, StationTimer, std::less<>>& timers() const { return m_timers; }
    // Moves when the set of stations or a stored record changes; timers leave it alone.
    std::int32_t changeCount() const { return m_changeCount; }

private:
    void syncCookingTimer(const Station& station);
    bool isStateDriven(std::string_view id) const;
    StationTimer& timerOf(std::string_view id);
    bool eraseTimer(std::string_view id);

    std::map<std::string, Station, std::less<>> m_stations;
    std::map<std::string, StationTimer, std::less<>> m_timers;
    std::int32_t m_changeCount = 0;
};

// The state a station shows at now: "forging", "active", "cooking", "complete", "brewing",
// "ready", "seedling", "growing", "harvestable", "empty" or "inactive".
std::string stationStateName(const Station& station, const StationTimer* timer, std::int64_t now);
// The station's rectangle centred on its position; a size of 0 or less takes the kind's default.
Bounds stationFootprint(const Station& station, double width, double height);
// Where a character walks to use the station.
Vec2 stationInteractPoint(const Station& station);

// The place request of an inventory item type; empty when the item cannot be placed.
std::string placeRequestName(std::string_view itemType);
std::string pickUpRequestName(StationKind kind);
// Empty for the kinds that do not start crafts this way.
std::string startCraftRequestName(StationKind kind);

std::string collectBrewPayload(const std::string& stationId);
std::string startCraftPayload(const std::string& stationId, const std::string& recipeId, std::int64_t quantity);
std::string startBrewPayload(const std::string& stationId, const std::string& recipeId);
std::string harvestCropPayload(const std::string& plotId);
std::string plantSeedPayload(const std::string& plotId, const std::string& seedItemId);
std::string pickUpPayload(StationKind kind, const std::string& id);
// The place requests carry an empty object.
std::string emptyPayload();

}  // namespace talmire::game
