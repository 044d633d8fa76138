// The own character's death: the death screen, and everything the player was doing dropped.
#include <algorithm>

#include "app/hud/ConfirmPrompt.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/TargetFrame.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"
#include "game/play/AbilityTargeting.h"
#include "game/items/MarketModel.h"
#include "game/play/QuestDialogModel.h"

namespace talmire::app {
namespace {

constexpr const char* kDeathPicture = "img/ui/ui_death.png";

}  // namespace

// The screen shows while the own character is dead, in the world and no curtain is up; the
// button reads "Respawn" again whenever the connection comes back into the world.
void WorldScene::updateDeathScreen(int state) {
    const bool inWorld = state == static_cast<int>(net::GameConnection::State::InWorld);
    if (inWorld && !wasInWorld) deathScreen->setRespawning(false);
    wasInWorld = inWorld;

    const game::Character* own = session->world.myCharacter();
    if (own == nullptr || own->isAlive()) {
        if (deathHandled) resetCombatState();
        deathHandled = false;
        if (deathScreen->respawning) deathScreen->setRespawning(false);
        deathScreen->visible = false;
        return;
    }
    if (!deathHandled) handleOwnDeath();
    deathHandled = true;
    deathScreen->visible = inWorld && !curtainShown;
    if (deathScreen->visible) deathScreen->setArt(zoneArt->imageRegion(kDeathPicture));
}

void WorldScene::handleOwnDeath() {
    heldKeys.fill(false);
    if (std::ranges::any_of(moveDirections, [](bool on) { return on; })) {
        moveDirections.fill(false);
        if (const game::Character* own = session->world.myCharacter()) {
            applyKeyboardOrder(keyboardMovement.setKeys({}, {own->x, own->y}, isKeyboardWalking()));
        }
    }
    resetCombatState();
    while (closeTopPanel()) {
    }
    confirmPrompt->dismiss();
    questDialog->close();
    market->close();
}

// What a fight leaves behind: the interaction walked to, ability uses not yet sent or not yet
// answered, and the health bars' loss trails.
void WorldScene::resetCombatState() {
    dropPendingInteraction();
    targeting->reset();
    session->connection.clearQueuedAbilityUses();
    abilityWait = 0;
    playerFrame->hpTrail.reset();
    targetFrame->hpTrail.reset();
}

}  // namespace talmire::app
