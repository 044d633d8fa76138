// Crafting stations and farm plots in the world scene: opening the station window, the start,
// collect and pick-up requests, the hold while a brew or seed request is answered, what the
// station window is fed every update, and the tooltip over the player's own brew or crop.
#include "app/world/WorldScene.h"

#include "app/Services.h"
#include "app/panels/StationPanel.h"
#include "app/session/GameSession.h"
#include "game/world/Interaction.h"
#include "game/play/StationPanelModel.h"
#include "game/crafting/StationTimes.h"
#include "game/world/World.h"
#include "ui/DragDrop.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// How long the station window waits for a brew, seed, collect or harvest answer.
constexpr std::int64_t kStationHoldMs = 5000;

}  // namespace

bool stationChanged(const game::Station& a, const game::Station& b) {
    return a.brew_stage != b.brew_stage || a.growth_stage != b.growth_stage || a.recipe_id != b.recipe_id ||
           a.seed_item_id != b.seed_item_id || a.brewed_at != b.brewed_at || a.planted_at != b.planted_at;
}

void WorldScene::wireStations() {
    stationPanel->onStart = [this] { startStationWork(); };
    stationPanel->onCollect = [this] { collectAtStation(); };
    stationPanel->onPickUp = [this] { pickUpStation(); };
    stationPanel->onClose = [this] { closePanel(stationPanel); };
}

void WorldScene::openStationPanel(const game::Interaction& interaction) {
    const game::World& world = session->world;
    const bool wasOpen = station->isOpen();
    if (!station->open(world, interaction.id)) return;
    if (!wasOpen) playUiSound("ui_popup_open");
    stationStoreStamp = world.stations.changeCount();
    recipeStamp = world.knownRecipes.version;
    stationInventoryStamp = world.inventory.changeCount();
    pendingStationAction.reset();
    showPanel(stationPanel);
}

void WorldScene::closeStation() { station->close(); }

// Start: a brew or a seed waits for the station's answer; a batch craft closes the window.
void WorldScene::startStationWork() {
    if (!station->isOpen() || blockedByFear() || blockedByRiding()) return;
    const std::optional<game::StartRequest> request = station->startRequest();
    if (!request) return;
    const std::string stationId = station->stationId();
    switch (station->kind()) {
        case game::StationKind::Alchemy:
            notePendingStationAction(session->requestStartBrew(stationId, request->id), stationId);
            break;
        case game::StationKind::FarmPlot:
            notePendingStationAction(session->requestPlantSeed(stationId, request->id), stationId);
            break;
        default:
            if (session->requestStartCraft(station->kind(), stationId, request->id, request->quantity))
                closePanel(stationPanel);
            break;
    }
}

void WorldScene::notePendingStationAction(bool sent, const std::string& stationId) {
    if (!sent) return;
    if (const game::Station* found = session->world.stations.findStation(stationId))
        pendingStationAction = PendingStationAction{*found, services.clock->now() + kStationHoldMs};
}

void WorldScene::clearPendingStationAction() { pendingStationAction.reset(); }

void WorldScene::collectAtStation() {
    if (!station->isOpen() || !station->canCollect()) return;
    if (blockedByFear() || blockedByRiding()) return;
    const std::string stationId = station->stationId();
    const bool sent = station->kind() == game::StationKind::Alchemy ? session->requestCollectBrew(stationId)
                                                                    : session->requestHarvestCrop(stationId);
    notePendingStationAction(sent, stationId);
}

void WorldScene::pickUpStation() {
    if (!station->isOpen() || !station->canPickUp()) return;
    if (blockedByFear() || blockedByRiding()) return;
    session->requestPickUpStation(station->kind(), station->stationId());
}

// The model reloads when the stations, the recipes or the bag changed (or a skill gain or
// equipment change asked for it), else it only follows stages, timers and status.
void WorldScene::refreshStationPanel() {
    const game::World& world = session->world;
    if (station->isOpen()) {
        const std::int32_t stations = world.stations.changeCount();
        const std::int32_t recipes = world.knownRecipes.version;
        const std::int32_t inventory = world.inventory.changeCount();
        if (stations != stationStoreStamp || recipes != recipeStamp || inventory != stationInventoryStamp ||
            stationRebuildWanted) {
            station->reload(world);
            stationStoreStamp = stations;
            recipeStamp = recipes;
            stationInventoryStamp = inventory;
            stationRebuildWanted = false;
        } else {
            station->refreshIfChanged(world);
        }
    }
    if (pendingStationAction) {
        const game::Station* current = station->isOpen() ? world.stations.findStation(station->stationId()) : nullptr;
        const bool waiting = current != nullptr && !stationChanged(*current, pendingStationAction->station) &&
                             services.clock->now() < pendingStationAction->deadline;
        if (!waiting) pendingStationAction.reset();
    }
    stationPanel->refresh(station.get(), pendingStationAction.has_value());
}

void WorldScene::closeDistantStation() {
    if (station->isOpen() && station->outOfRange(session->world)) station->close();
}

// Whether the own character has a brew or a crop under way or ready; worked out again only when
// the stations or the own id changed.
bool WorldScene::ownsTimedStation() {
    const game::World& world = session->world;
    const std::int32_t stamp = world.stations.changeCount();
    if (ownStationCache.stamp == stamp && ownStationCache.ownId == world.myCharacterId) return ownStationCache.result;
    ownStationCache.stamp = stamp;
    ownStationCache.ownId = world.myCharacterId;
    ownStationCache.result = false;
    for (const auto& [id, s] : world.stations.stations()) {
        if (s.character_id != world.myCharacterId) continue;
        if ((s.kind == game::StationKind::Alchemy && s.brew_stage != 0) ||
            (s.kind == game::StationKind::FarmPlot && s.growth_stage != 0)) {
            ownStationCache.result = true;
            break;
        }
    }
    return ownStationCache.result;
}

// The time left on the own brew or crop under the pointer, when no widget is there.
bool WorldScene::showStationTooltip(float x, float y) {
    if (dragDrop->holding() || !controllableCharacter() || ui->capturesPointer(x, y) || !ownsTimedStation())
        return false;
    const auto point = screenCamera.screenToWorld(x, y);
    const std::optional<game::Interaction> found = interactionAt(game::Vec2{point.x, point.y});
    if (!found || found->kind != game::InteractionKind::StationOrPlot) return false;
    const game::World& world = session->world;
    const game::Station* under = world.stations.findStation(found->id);
    if (under == nullptr) return false;
    const std::optional<game::StationProgress> progress =
        game::stationProgress(*under, world.myCharacterId, wallClockNow());
    if (!progress) return false;
    tooltip->show({progress->title, progress->text}, x, y);
    return true;
}

}  // namespace talmire::app
