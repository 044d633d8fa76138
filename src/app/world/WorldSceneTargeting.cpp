// Ability use and targeting in the world scene: the ability slots, the targeting model's
// actions, every player-made walk, Tab targeting and the lock that lasts until a use request
// has really gone out.
#include "app/world/WorldScene.h"

#include <SDL.h>

#include <algorithm>

#include "app/feedback/FeedbackDirector.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/MainMenu.h"
#include "app/hud/NoticeBanner.h"
#include "app/session/GameSession.h"
#include "game/play/AbilityTargeting.h"
#include "game/world/HitBoxes.h"
#include "game/world/InteractionApproach.h"
#include "ui/Panel.h"
#include "ui/UiRoot.h"

namespace talmire::app {

void WorldScene::applyTargetingAction(const game::TargetingAction& action) {
    game::World& world = session->world;
    if (action.interruptCast && world.cancelMyCast()) feedback->cancelCastEffects(world.myCharacterId);
    if (action.use || action.walk) dropPendingInteraction();
    if (action.walk) session->requestCharacterWalkTo(*action.walk);
    if (action.use) {
        const game::UseRequest& use = *action.use;
        if (session->requestUseAbility(use.abilityName, use.point, use.targetId)) {
            targeting->noteUseSent();
            abilityWait = session->connection.lastQueuedAbilityUse();
        }
    }
    for (const std::string& notice : action.notices) noticeBanner->show(notice);
    updateCursor();
}

// Every walk the player makes: ability uses not yet transmitted are dropped and whatever was
// in flight is cancelled first.
void WorldScene::walkTo(const game::WalkOrder& order) {
    session->connection.clearQueuedAbilityUses();
    abilityWait = 0;
    applyTargetingAction(targeting->cancel(session->world));
    session->requestCharacterWalkTo(order);
}

void WorldScene::useAbilitySlot(int slot) {
    if (!controllableCharacter() || slot < 1 || slot > 5) return;
    game::World& world = session->world;
    if (!world.abilityBar[static_cast<std::size_t>(slot - 1)].empty()) abilityBar->markPressed(slot);
    applyTargetingAction(targeting->useSlot(world, slot));
}

bool WorldScene::abilityArmed() const { return targeting->armedAbility.has_value(); }

void WorldScene::dropArmedAbility() { targeting->armedAbility.reset(); }

std::optional<std::string_view> WorldScene::selectedTargetId() const {
    if (!targeting->target) return std::nullopt;
    return std::string_view(*targeting->target);
}

// The held lock starts timing once the connection has transmitted the request it waits for.
void WorldScene::noteAbilityRelease() {
    if (abilityWait == 0 || session->connection.lastSentAbilityUse() < abilityWait) return;
    abilityWait = 0;
    targeting->releaseHeldLock();
}

// A fear effect on the own character: nothing it was about to do happens.
// Fear and a zone change end every ability use in flight, the own cast with them.
void WorldScene::cancelAbilityUse() {
    dropPendingInteraction();
    session->connection.clearQueuedAbilityUses();
    abilityWait = 0;
    if (session->world.myCharacter() != nullptr) applyTargetingAction(targeting->cancel(session->world));
}

void WorldScene::updateTargeting() { applyTargetingAction(targeting->update(session->world)); }

bool WorldScene::tabTarget(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_TAB) return false;
    if (ui->capturesKeyboard()) return false;
    // Inside the menu or a panel, Tab moves the focus.
    if (const ui::Widget* focused = ui->focus(); focused != nullptr && focused->isShown()) {
        const std::array<ui::Panel*, 13> panels = floatingPanels();
        for (const ui::Widget* w = focused; w != nullptr; w = w->parent()) {
            if ((w == mainMenu && mainMenu->isShown()) ||
                (w->isShown() && std::ranges::find(panels, w) != panels.end())) {
                return false;
            }
        }
    }
    game::World& world = session->world;
    const game::Character* own = world.myCharacter();
    if (own == nullptr || !own->isAlive()) return false;
    ui->setFocus(nullptr);
    if (event.key.repeat != 0 || (event.key.keysym.mod & KMOD_SHIFT) != 0) return true;
    const render::Camera::Point topLeft = screenCamera.screenToWorld(0, 0);
    const render::Camera::Point bottomRight =
        screenCamera.screenToWorld(screenCamera.screenWidth, screenCamera.screenHeight);
    auto onScreen = [&](const game::Character& character) {
        const game::Bounds box =
            game::characterSpriteBox(character, world.spritesheets.find(character.spritesheet_id));
        return box.x + box.w >= topLeft.x && box.y + box.h >= topLeft.y && box.x <= bottomRight.x &&
               box.y <= bottomRight.y;
    };
    const std::optional<std::string> next = game::nextTabTarget(tabCycle, world, targeting->target, onScreen);
    if (next && next != targeting->target) targeting->selectTarget(world, *next);
    return true;
}

}  // namespace talmire::app
