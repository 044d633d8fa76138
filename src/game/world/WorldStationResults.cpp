// The World's station handler: stations and farm plots, harvesting and mining, crafting and
// learned recipes.

#include <array>

#include "game/crafting/CraftRecords.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {
namespace {

// Holds the names of the start and complete results of one craft kind.
struct CraftResults {
    StationKind kind;
    std::string_view start;
    std::string_view complete;
};

// Smithing, smelting and cooking share the start and complete handlers, and the row's kind picks
// the variant.
constexpr std::array<CraftResults, 3> kCraftResults = {{
    {StationKind::Smithing, "resultSmithStart", "resultSmithComplete"},
    {StationKind::Smelting, "resultSmeltStart", "resultSmeltComplete"},
    {StationKind::Cooking, "resultCookStart", "resultCookComplete"},
}};

}  // namespace

ReadResult<ApplyCode> World::onStationSnapshot(StationKind kind, const json& payload) {
    auto list = readStationSnapshot(payload, kind);
    if (!list) return std::unexpected(list.error());
    // Every station of this kind is replaced by the snapshot, with the current zone id passed
    // along.
    stations.replaceKind(kind, std::move(*list), currentZoneId);
    // Farm plots carry no recipes; every other kind resets its known recipes from the same
    // payload.
    if (kind != StationKind::FarmPlot) knownRecipes.set(kind, readRecipeList(payload, kind));
    return kApplied;
}

ReadResult<ApplyCode> World::onStationAdded(StationKind kind, const json& payload) {
    auto station = readStation(payload, kind);
    if (!station) return std::unexpected(station.error());
    // Applied only when the station collection reports that the add took effect.
    return byChange(stations.add(std::move(*station), currentZoneId));
}

ReadResult<ApplyCode> World::onStationRemoved(const json& payload) {
    auto id = readStationRemoved(payload);
    if (!id) return std::unexpected(id.error());
    return byChange(stations.remove(*id));
}

ReadResult<ApplyCode> World::onWorkStart(const json& payload, std::optional<StationKind> craft) {
    auto start = readCraftStart(payload);
    if (!start) return std::unexpected(start.error());
    const std::int64_t now = clock->now();
    bool changed = false;
    // An unknown character gets no cast or animation, but the station timer may still start.
    if (Character* actor = findCharacter(start->character_id)) {
        giveWorkCast(*actor, now, start->duration);
        // Only smithing plays the work animation here, aimed at the station when its id resolves
        // and untargeted otherwise; smelting and cooking show the cast alone.
        if (craft == StationKind::Smithing) {
            std::optional<Vec2> target;
            if (const Station* station = stations.findStation(start->station_id)) target = Vec2{station->x, station->y};
            playWorkAnimation(*actor, target, now, start->duration);
        }
        changed = true;
    }
    // Harvesting passes no kind, so it starts no station timer; a craft timer runs until
    // craftBusyUntil of now and the duration and is tied to the character.
    if (craft && stations.startTimer(start->station_id, craftBusyUntil(now, start->duration), start->character_id))
        changed = true;
    return byChange(changed);
}

ReadResult<ApplyCode> World::onHarvestStart(const json& payload) { return onWorkStart(payload, std::nullopt); }

ReadResult<ApplyCode> World::onMineStart(const json& payload) {
    auto start = readMineStart(payload);
    if (!start) return std::unexpected(start.error());
    Character* actor = findCharacter(start->character_id);
    // Mining with no known character changes nothing; a node that no longer exists only takes away
    // the animation's target.
    if (actor == nullptr) return kNothing;
    const std::int64_t now = clock->now();
    giveWorkCast(*actor, now, start->duration);
    std::optional<Vec2> target;
    if (const ZoneItem* node = findZoneItem(start->zone_item_id)) target = Vec2{node->x, node->y};
    playWorkAnimation(*actor, target, now, start->duration);
    return kApplied;
}

ReadResult<ApplyCode> World::onCraftComplete(StationKind kind, const json& payload) {
    auto complete = readCraftComplete(payload);
    if (!complete) return std::unexpected(complete.error());
    // A batch with items still to make keeps its timer, e.g. batch_remaining 2 returns Nothing;
    // only the last item finishes it.
    if (complete->batch_remaining >= 1) return kNothing;
    // Cooking stations finish with an end time from cookCompleteUntil of now, and every other kind
    // passes 0.
    const std::int64_t end = kind == StationKind::Cooking ? cookCompleteUntil(clock->now()) : 0;
    return byChange(stations.finishTimer(complete->station_id, end));
}

ReadResult<ApplyCode> World::onCraftCancelled(const json& payload) {
    auto cancelled = readCraftCancelled(payload);
    if (!cancelled) return std::unexpected(cancelled.error());
    ApplyCode code = kNothing;
    // An empty target skips the station lookup; the result is Applied if either the timer or the
    // character changed.
    if (!cancelled->target_id.empty() && stations.clearTimer(cancelled->target_id)) code = kApplied;
    if (Character* actor = findCharacter(cancelled->character_id)) {
        // A cancel stops the actor's cast and one-shot animation and sets the actor idle, whatever
        // it was doing.
        if (actor->cast) actor->clearCast();
        actor->oneShot.reset();
        actor->setIdle();
        code = kApplied;
    }
    return code;
}

ReadResult<ApplyCode> World::onCookingFireState(const json& payload) {
    const std::int64_t now = clock->now();
    auto state = readCookingFireState(payload);
    if (!state) return std::unexpected(state.error());
    return byChange(stations.setCookingFireState(state->id, state->state, now));
}

ReadResult<ApplyCode> World::onLearnRecipe(const json& payload) {
    auto learned = readLearnRecipe(payload);
    if (!learned) return std::unexpected(learned.error());
    // Applied only when knownRecipes reports the recipe as a change.
    return byChange(knownRecipes.add(learned->kind, std::move(learned->recipe)));
}

ReadResult<ApplyCode> World::onStationUpdated(StationKind kind, const json& payload) {
    auto station = readStation(payload, kind);
    if (!station) return std::unexpected(station.error());
    return byChange(stations.update(*station));
}

ReadResult<ApplyCode> World::onAlchemyStationUpdated(const json& payload) {
    return onStationUpdated(StationKind::Alchemy, payload);
}

ReadResult<ApplyCode> World::onFarmPlotUpdated(const json& payload) {
    return onStationUpdated(StationKind::FarmPlot, payload);
}

ReadResult<ApplyCode> World::onFarmPlotsUpdated(const json& payload) {
    auto updates = readFarmPlotsUpdated(payload);
    if (!updates) return std::unexpected(updates.error());
    bool changed = false;
    for (const PlotUpdate& update : *updates) {
        // Every plot is tried even after one changes; a plot that the call reports unchanged does
        // not count.
        if (stations.setPlotGrowthStage(update.id, update.growth_stage)) changed = true;
    }
    return byChange(changed);
}

ApplyResult World::applyStationResult(std::string_view name, const json& payload) {
    // Names are matched in this order and the first match wins: the per-kind snapshot, added and
    // removed names, then the craft names, then the fixed rows.
    for (const StationKindInfo& row : kStationKinds) {
        if (name == row.snapshotResult) return onStationSnapshot(row.kind, payload);
        if (name == row.addedResult) return onStationAdded(row.kind, payload);
        // Removal needs no kind, since stations are removed by id alone.
        if (name == row.removedResult) return onStationRemoved(payload);
    }
    for (const CraftResults& row : kCraftResults) {
        if (name == row.start) return onWorkStart(payload, row.kind);
        if (name == row.complete) return onCraftComplete(row.kind, payload);
    }
    static constexpr WorldResultRow kRows[] = {
        {"resultHarvestStart", &World::onHarvestStart},
        {"resultMineStart", &World::onMineStart},
        {"resultCraftCancelled", &World::onCraftCancelled},
        {"resultCookingFireState", &World::onCookingFireState},
        {"resultLearnRecipe", &World::onLearnRecipe},
        {"resultAlchemyStationUpdated", &World::onAlchemyStationUpdated},
        {"resultFarmPlotUpdated", &World::onFarmPlotUpdated},
        {"resultFarmPlotsUpdated", &World::onFarmPlotsUpdated},
    };
    // Any other name returns none.
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
