// The world click: an armed ability's target, a selection, an interaction under the pointer
// (walked into range first) or a plain walk; and the interactions themselves.
#include "app/world/WorldScene.h"

#include "app/App.h"
#include "app/hud/NoticeBanner.h"
#include "app/panels/MerchantPanel.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "game/play/AbilityTargeting.h"
#include "game/world/Interaction.h"
#include "game/world/InteractionApproach.h"
#include "game/items/MerchantModel.h"
#include "game/play/QuestDialogModel.h"

namespace talmire::app {

void WorldScene::worldClick(float screenX, float screenY) {
    game::World& world = session->world;
    const game::Character* own = world.myCharacter();
    if (own == nullptr) return;
    const render::Camera::Point p = screenCamera.screenToWorld(screenX, screenY);
    const game::Vec2 point{p.x, p.y};

    if (targeting->armedAbility) {
        const game::Character* clicked = characterAt(point, {});
        applyTargetingAction(targeting->tryUse(world, point, clicked ? clicked->id : std::string()));
        return;
    }
    const std::optional<game::Interaction> found = interactionAt(point);
    // A click on a character selects it (a second click clears it); neither walks. Merchants and
    // quest givers are talked to instead.
    auto selects = [&](const game::Character* character) {
        if (character == nullptr) return false;
        const int answer = targeting->selectTarget(world, std::string(character->id));
        return answer == 0 || answer == 1;
    };
    if (!found || (found->kind != game::InteractionKind::Merchant && found->kind != game::InteractionKind::QuestGiver)) {
        if (selects(characterAt(point, world.myCharacterId))) {
            if (!world.isFeared()) clearMovementKeys();
            return;
        }
    }
    if (world.isFeared()) {
        if (found) blockedByFear();
        return;
    }
    clearMovementKeys();
    // While an ability is in flight an interaction out of reach becomes a plain walk.
    if (found && !(targeting->isBusy(world) && !game::interactionInRange(world, *found))) {
        applyApproachStep(game::approachInteraction(*approach, world, *found));
        return;
    }
    if (!found && selects(characterAt(point, {}))) return;  // the own character

    dropPendingInteraction();
    own = world.myCharacter();
    const int cx = screenCamera.screenWidth / 2;
    const int cy = screenCamera.screenHeight / 2;
    const double zoom = screenCamera.zoom;
    const game::Vec2 clicked{(screenX - cx) / zoom + cx, (screenY - cy) / zoom + cy};
    walkTo(game::clickWalkOrder({own->x, own->y}, clicked, {static_cast<double>(cx), static_cast<double>(cy)}));
}

const game::Character* WorldScene::characterAt(game::Vec2 point, std::string_view excludedId) const {
    return game::characterAt(session->world, point, excludedId);
}

std::optional<game::Interaction> WorldScene::interactionAt(game::Vec2 point) {
    const game::InteractionSizes sizes{
        [this](const game::ZoneItem& item) {
            const auto [w, h] = zoneArt->imageSize(item.image_filepath, 32);
            return game::Vec2{w, h};
        },
        [this](const game::Station& station) {
            const auto [w, h] = stationExtent(station);
            return game::Vec2{w, h};
        },
        [this](const game::ZoneObject& object) {
            const auto [w, h] = zoneArt->imageSize(object.image_filepath, 0);
            return game::Vec2{w, h};
        },
    };
    return game::pickInteraction(session->world, point, sizes);
}

void WorldScene::interact(const game::Interaction& interaction) {
    using Kind = game::InteractionKind;
    game::World& world = session->world;
    switch (interaction.kind) {
        case Kind::PickUpItem: session->requestCharacterPickupZoneItem(interaction.id); break;
        case Kind::LootCorpse: session->requestLootCorpse(interaction.id); break;
        case Kind::MiningNode: session->requestHarvestMiningNode(interaction.id); break;
        case Kind::ForageNode: session->requestHarvestForageItem(interaction.id); break;
        case Kind::QuestGiver:
            if (session->requestInteractQuestNPC(interaction.id)) questDialog->pendingNpcId = interaction.id;
            break;
        case Kind::OwnMount: session->requestMount(interaction.id); break;
        case Kind::Merchant: {
            const game::Character* trader = world.findCharacter(interaction.id);
            if (trader == nullptr) break;
            if (!merchant->isOpen()) playUiSound("ui_popup_open");
            merchant->open(interaction.id, trader->merchant_items, world.inventory.items());
            merchantStockStamp = world.merchantStockVersion;
            merchantInventoryStamp = world.inventory.changeCount();
            merchantPanel->visible = true;
            showPanel(merchantPanel);
            break;
        }
        case Kind::StationOrPlot: openStationPanel(interaction); break;
        case Kind::MarketBoard: openMarket(interaction); break;
    }
}

// The stop goes out before the interaction, so the server sees her standing when it comes.
// Like every stop, it ends the walk here only when the server answers with where she stands.
void WorldScene::applyApproachStep(const game::ApproachStep& step) {
    if (step.refusedWhileRiding) noticeBanner->show("You can't do that while riding.");
    if (step.stop) session->requestStopMovement();
    if (step.interactNow) interact(*step.interactNow);
    if (step.walk) walkTo(*step.walk);
}

// Every update: the pending interaction is performed on arrival, or the walk to a target
// that went away is stopped.
void WorldScene::updateApproach() { applyApproachStep(game::updateApproach(*approach, session->world)); }

void WorldScene::dropPendingInteraction() { approach->pending.reset(); }

}  // namespace talmire::app
