// The World's station handler: stations and farm plots, harvesting and mining, crafting and
// learned recipes.

#include <array>

#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {
namespace {

struct CraftResults {
    StationKind kind;
    std::string_view start;
    std::string_view complete;
};

constexpr std::array<CraftResults, 3> kCraftResults = {{
    {StationKind::Smithing, "resultSmithStart", "resultSmithComplete"},
    {StationKind::Smelting, "resultSmeltStart", "resultSmeltComplete"},
    {StationKind::Cooking, "resultCookStart", "resultCookComplete"},
}};

}  // namespace

ApplyResult World::applyStationResult(std::string_view name, const json& payload) {
    for (const StationKindInfo& row : kStationKinds) {
        if (name == row.snapshotResult) {
            auto list = readStationSnapshot(payload, row.kind);
            if (!list) return std::unexpected(list.error());
            stations.replaceKind(row.kind, std::move(*list), currentZoneId);
            if (row.kind != StationKind::FarmPlot) knownRecipes.set(row.kind, readRecipeList(payload, row.kind));
            return kApplied;
        }
        if (name == row.addedResult) {
            auto station = readStation(payload, row.kind);
            if (!station) return std::unexpected(station.error());
            return byChange(stations.add(std::move(*station), currentZoneId));
        }
        if (name == row.removedResult) {
            auto id = readStationRemoved(payload);
            if (!id) return std::unexpected(id.error());
            return byChange(stations.remove(*id));
        }
    }

    const CraftResults* startRow = nullptr;
    const CraftResults* completeRow = nullptr;
    for (const CraftResults& row : kCraftResults) {
        if (name == row.start) startRow = &row;
        if (name == row.complete) completeRow = &row;
    }

    if (startRow != nullptr || name == "resultHarvestStart") {
        auto start = readCraftStart(payload);
        if (!start) return std::unexpected(start.error());
        const std::int64_t now = clock->now();
        bool changed = false;
        if (Character* actor = findCharacter(start->character_id)) {
            giveWorkCast(*actor, now, start->duration);
            if (name == "resultSmithStart") {
                std::optional<Vec2> target;
                if (const Station* station = stations.findStation(start->station_id)) target = Vec2{station->x, station->y};
                playWorkAnimation(*actor, target, now, start->duration);
            }
            changed = true;
        }
        if (startRow != nullptr &&
            stations.startTimer(start->station_id, craftBusyUntil(now, start->duration), start->character_id))
            changed = true;
        return byChange(changed);
    }
    if (name == "resultMineStart") {
        auto start = readMineStart(payload);
        if (!start) return std::unexpected(start.error());
        Character* actor = findCharacter(start->character_id);
        if (actor == nullptr) return kNothing;
        const std::int64_t now = clock->now();
        giveWorkCast(*actor, now, start->duration);
        std::optional<Vec2> target;
        if (const ZoneItem* node = findZoneItem(start->zone_item_id)) target = Vec2{node->x, node->y};
        playWorkAnimation(*actor, target, now, start->duration);
        return kApplied;
    }
    if (completeRow != nullptr) {
        auto complete = readCraftComplete(payload);
        if (!complete) return std::unexpected(complete.error());
        if (complete->batch_remaining >= 1) return kNothing;
        const std::int64_t end = completeRow->kind == StationKind::Cooking ? cookCompleteUntil(clock->now()) : 0;
        return byChange(stations.finishTimer(complete->station_id, end));
    }
    if (name == "resultCraftCancelled") {
        auto cancelled = readCraftCancelled(payload);
        if (!cancelled) return std::unexpected(cancelled.error());
        ApplyCode code = kNothing;
        if (!cancelled->target_id.empty() && stations.clearTimer(cancelled->target_id)) code = kApplied;
        if (Character* actor = findCharacter(cancelled->character_id)) {
            if (actor->cast) actor->clearCast();
            actor->oneShot.reset();
            actor->setIdle();
            code = kApplied;
        }
        return code;
    }
    if (name == "resultCookingFireState") {
        const std::int64_t now = clock->now();
        auto state = readCookingFireState(payload);
        if (!state) return std::unexpected(state.error());
        return byChange(stations.setCookingFireState(state->id, state->state, now));
    }
    if (name == "resultLearnRecipe") {
        auto learned = readLearnRecipe(payload);
        if (!learned) return std::unexpected(learned.error());
        return byChange(knownRecipes.add(learned->kind, std::move(learned->recipe)));
    }
    if (name == "resultAlchemyStationUpdated" || name == "resultFarmPlotUpdated") {
        const StationKind kind = name == "resultAlchemyStationUpdated" ? StationKind::Alchemy : StationKind::FarmPlot;
        auto station = readStation(payload, kind);
        if (!station) return std::unexpected(station.error());
        return byChange(stations.update(*station));
    }
    if (name == "resultFarmPlotsUpdated") {
        auto updates = readFarmPlotsUpdated(payload);
        if (!updates) return std::unexpected(updates.error());
        bool changed = false;
        for (const PlotUpdate& update : *updates) {
            if (stations.setPlotGrowthStage(update.id, update.growth_stage)) changed = true;
        }
        return byChange(changed);
    }
    return std::nullopt;
}

}  // namespace talmire::game
