// Zone changes: the curtain that covers a portal, and the frame it is drawn over.
#include "app/hud/PlayerFrame.h"
#include "app/hud/TargetFrame.h"
#include "app/world/EffectIcons.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/world/ZoneTransition.h"
#include "game/world/ZoneChange.h"
#include "render/TransitionEffect.h"

namespace talmire::app {

// A portal closes the curtain; any other zone change cuts a running one short.
void WorldScene::noteZoneChange(std::int64_t now) {
    playerFrame->hpTrail.reset();
    targetFrame->hpTrail.reset();
    if (effectIcons) effectIcons->forgetFailures();
    if (session->world.lastTransition == static_cast<std::int32_t>(game::TransitionType::Portal)) {
        zoneTransition->begin(now);
    } else {
        zoneTransition->finish(now);
    }
}

void WorldScene::finishZoneTransition(std::int64_t now) { zoneTransition->finish(now); }
void WorldScene::markZoneArrived(std::int64_t now, bool ready) { zoneTransition->markArrived(now, ready); }
bool WorldScene::zoneTransitionActive() const { return zoneTransition->active; }
double WorldScene::zoneWaitNotice() const { return zoneTransition->waitNotice; }
bool WorldScene::zoneCurtainCovering() const { return zoneTransition->covering; }
double WorldScene::zonePlayerAlpha() const { return zoneTransition->playerAlpha; }

// From where the own character stood when the curtain began to cover to where it stands in the
// last live frame.
game::Vec2 WorldScene::curtainCentre() const {
    const double blend = zoneTransition->centreBlend;
    return {curtainStartPos.x + (ownScreenPos.x - curtainStartPos.x) * blend,
            curtainStartPos.y + (ownScreenPos.y - curtainStartPos.y) * blend};
}

void WorldScene::drawZoneTransition(std::int64_t now) {
    if (!zoneTransition->active || !transitionEffect) return;
    const ZoneTransition& t = *zoneTransition;
    const game::Vec2 centre = curtainCentre();
    render::TransitionParams params;
    params.progress = t.ringRadius;
    params.outerAlpha = t.outerShade;
    params.innerAlpha = t.innerShade;
    params.coreAlpha = t.coreShade;
    params.centreX = centre.x;
    params.centreY = centre.y;
    params.scale = screenCamera.zoom;
    params.width = screenCamera.screenWidth;
    params.height = screenCamera.screenHeight;
    params.now = now;
    transitionEffect->draw(params);
}

}  // namespace talmire::app
