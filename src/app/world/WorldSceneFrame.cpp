// The world scene's frame: the per-step update, the render, the camera and the music upkeep.
#include "app/world/WorldScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/App.h"
#include "app/Services.h"
#include "app/feedback/CombatFeedback.h"
#include "app/feedback/FeedbackDirector.h"
#include "app/feedback/LoadingMotes.h"
#include "app/feedback/MountFootfalls.h"
#include "app/feedback/ObjectEmitterTimers.h"
#include "app/feedback/SoundLoader.h"
#include "app/feedback/StationEffects.h"
#include "app/feedback/WeatherSpawner.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/NoticeBanner.h"
#include "app/session/ConnectionOverlay.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "assets/MusicCache.h"
#include "audio/ZonePlaylist.h"
#include "game/social/ChatLog.h"
#include "game/combat/EffectSprite.h"
#include "game/hud/FloatingTexts.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/particles/ParticlePreset.h"
#include "game/particles/ParticleSystem.h"
#include "game/play/QuestDialogModel.h"
#include "game/world/SpritesheetRegistry.h"
#include "render/DarknessOverlay.h"
#include "render/DrawStats.h"
#include "render/ParticleRenderer.h"
#include "render/Renderer.h"
#include "render/WorldViewTarget.h"
#include "ui/BuildWorldOverlay.h"
#include "ui/Label.h"
#include "ui/OverlayItems.h"
#include "ui/Panel.h"
#include "ui/UiRoot.h"
#include "ui/WorldOverlay.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;

// Footfalls of riders sound 12 dB below their sound's own level.
const float kFootfallGain = static_cast<float>(std::pow(10.0, -12.0 / 20.0));
// Every check is `shade > kDarknessShown`: a shade of 10 draws no darkness, while 10.5 does.
constexpr double kDarknessShown = 10;  // percent; at or below it no darkness is drawn

// What the screenshot hook is told: the zone's art is in and no character in view is still
// waiting for its sheets (one whose art failed counts as done), so that a slow machine does not
// picture the world without its figures.
bool readyForScreenshot(ZoneArt& art) {
    // Markers whose sheet load failed are ignored, so one broken sheet cannot hold the hook's
    // readiness false for ever.
    const auto& waiting = art.worldRenderer().loadingMarkers();
    return art.isReady() &&
           std::none_of(waiting.begin(), waiting.end(), [](const render::LoadingMarker& m) { return !m.failed; });
}

}  // namespace

// Copies the world's playlist into the audio form. Each track's path gets the "audio/music/"
// prefix, so a file_path of "forest.ogg" becomes "audio/music/forest.ogg", and its volume in dB is
// narrowed to float.
audio::ZonePlaylist toZonePlaylist(const game::MusicPlaylist& playlist) {
    audio::ZonePlaylist out;
    out.playlistId = playlist.playlist_id;
    out.shuffle = playlist.shuffle;
    out.gapMinMs = playlist.gap_min_ms;
    out.gapMaxMs = playlist.gap_max_ms;
    out.fadeInMs = playlist.fade_in_ms;
    out.fadeOutMs = playlist.fade_out_ms;
    out.tracks.reserve(playlist.tracks.size());
    for (const game::MusicTrack& track : playlist.tracks) {
        out.tracks.push_back({track.id, "audio/music/" + track.file_path, static_cast<float>(track.volume_db)});
    }
    return out;
}

// The order matters. The session updates first. A replaced or ended connection, or a relogin,
// leaves the scene before the world is ticked. Zone and art changes are handled before the curtain
// and death screen read readiness. Controls are handled only after all of these.
void WorldScene::update(App& owner, double) {
    app = &owner;
    // The flag is true only on a frame's first step, where stepInFrame is 0.
    session->update(owner.stepInFrame == 0);
    const State state = session->connection.state();
    reportUnsentChat();
    noteAbilityRelease();
    if (state == State::Replaced) {
        returnToCharacterSelectAfterSignOut(owner, services, *session);
        return;
    }
    // An ended connection returns only when endSession reports it left the scene; otherwise the
    // step goes on.
    if (state == State::Ended && endSession(owner)) return;
    if (pollRelogin(owner)) return;
    connectionOverlay->update(static_cast<int>(state), session->connection.reconnectAttempt());

    game::World& world = session->world;
    world.tick();
    zoneArt->update(world);
    const std::int64_t now = services.clock->now();
    // Each counter is compared with the value seen last, so its handler runs once per change even
    // though this runs every step.
    if (world.zoneChangeCount != seenZoneChangeCount) {
        seenZoneChangeCount = world.zoneChangeCount;
        noteZoneChange(now);
    }
    // A new art generation clears everything tied to the old zone: effects, open windows and
    // pending combat.
    if (zoneArt->generation() != seenArtGeneration) {
        seenArtGeneration = zoneArt->generation();
        clearZoneState();
    }
    updateDarkness();
    applyZoneMusic();
    const game::Character* own = world.myCharacter();
    // A lost connection or a dead own character ends any zone transition at once.
    if (state != State::InWorld || (own && !own->isAlive())) finishZoneTransition(now);
    const bool ready = zoneArt->isReady();
    markZoneArrived(now, ready);
    updateLoadingCurtain(ready);
    updateDeathScreen(static_cast<int>(state));
    // Runs on every step out of the world, not only the first one, so windows cannot reopen while
    // disconnected.
    if (state != State::InWorld) closeForLostWorld();
    updateFeedback();
    floatingTexts->prune(now);

    const bool feared = world.isFeared();
    // Each new fear, counted by fearCount, cancels the pending ability use, even if an earlier
    // fear is still active.
    if (world.fearCount != seenFearCount) {
        seenFearCount = world.fearCount;
        cancelAbilityUse();
    }
    // True only on the step where fear ends. Together with regaining control, it makes
    // updateKeyboardMovement re-read the keys, so keys held through the fear take effect again.
    const bool fearEnded = wasFeared && !feared;
    wasFeared = feared;
    const bool controllable = controllableCharacter();
    if (controllable) {
        if (!wasControllable || fearEnded) updateKeyboardMovement();
        // While feared, no keyboard order is polled. The poll gets the own position and any walk
        // target that keyboard movement started.
        if (!feared) {
            own = world.myCharacter();
            applyKeyboardOrder(keyboardMovement.poll({own->x, own->y}, keyboardWalkTarget()));
        }
        updateApproach();
        updateTargeting();
    }
    wasControllable = controllable;
    closeByDistance();
    updateCursor();
    updatePanels();
    noticeBanner->tick();
}

// The view scale follows the output size and zoom level. The viewport is recomputed only for a
// positive output and view width, so a zero-size window keeps the last viewport. The screen camera
// maps the world camera onto the logical UI size.
void WorldScene::updateCamera(render::Renderer& renderer) {
    const render::PixelSize logical = renderer.logicalSize();
    const render::PixelSize output = renderer.outputSize();
    viewScale = render::computeViewScale(output.w, output.h, zoomLevel);
    worldCamera = zoneArt->worldRenderer().makeCamera(session->world, viewScale.viewWidth, viewScale.viewHeight);
    if (output.w > 0 && output.h > 0 && viewScale.viewWidth > 0) {
        viewport = render::viewportRect(viewScale, output.w, output.h);
    }
    screenCamera = render::overlayCamera(worldCamera, viewScale, output.w, output.h, logical.w, logical.h);
}

// Whispers in flight die with the connection; chat the connection may have swallowed is named.
void WorldScene::reportUnsentChat() {
    // closeCount works as a stamp: pending whispers are cleared once for each connection close.
    if (session->connection.closeCount() != unsentStamp) {
        unsentStamp = session->connection.closeCount();
        chatLog->clearPendingWhispers();
    }
    const int tab = chatPanel->currentTab;
    // Messages the connection may have swallowed are reported before ones known to be unsent. All
    // of them go to the tab open now.
    for (const std::string& text : session->takeMaybeUnsentMessages()) {
        chatLog->addSystemLineToTab("May not have been sent: " + text, tab);
    }
    for (const std::string& text : session->takeUnsentMessages()) {
        chatLog->addSystemLineToTab("Not sent: " + text, tab);
    }
}

// Music pauses while the zone art is not ready. The playlist is handed over only when
// zoneMusicVersion changes. The stamp is updated before the check on app->music, so a change is
// used up even without a music player. A zone with no music clears the playlist.
void WorldScene::applyZoneMusic() {
    if (!app || !musicCache) return;
    musicCache->setPaused(!zoneArt->isReady());
    const game::World& world = session->world;
    if (world.zoneMusicVersion == musicStamp) return;
    musicStamp = world.zoneMusicVersion;
    if (!app->music) return;
    if (world.zoneMusic) {
        app->music->setZonePlaylist(toZonePlaylist(*world.zoneMusic));
    } else {
        app->music->setZonePlaylist(std::nullopt);
    }
}

// Gives a target only when the own character's walk was started by keyboard movement (notes
// "keyboard_movement"). Walks from any other source give nullopt.
std::optional<game::Vec2> WorldScene::keyboardWalkTarget() const {
    const game::Character* own = session->world.myCharacter();
    if (!own || !own->walk || own->walk->notes != "keyboard_movement") return std::nullopt;
    return own->walk->target;
}

void WorldScene::updateDarkness() {
    const game::World& world = session->world;
    std::optional<int> hour;
    // The world hour is truncated to an int. Without a world time the hour stays empty.
    if (world.worldTime) hour = static_cast<int>(world.worldTime->hour);
    darkness.update(world.currentZone(), hour, services.clock->now());
}

// While the art loads and no zone curtain runs, "Loading..." covers the world and the player
// cannot move; keys held when it comes up are released.
void WorldScene::updateLoadingCurtain(bool ready) {
    // Ready with no transition hides everything. Otherwise the curtain counts as shown, and the
    // loading panel is visible only when the art is not ready and no transition runs. Movement
    // keys are cleared only on the step the curtain comes up.
    const bool transition = zoneTransitionActive();
    if (ready && !transition) {
        curtainShown = false;
        loadingPanel->visible = false;
    } else {
        if (!curtainShown) clearMovementKeys();
        curtainShown = true;
        loadingPanel->visible = !ready && !transition;
    }
    // A positive notice value both shows the wait label and sets its opacity; for example, 0.4
    // gives 40% opacity.
    const double notice = zoneWaitNotice();
    waitLabel->visible = notice > 0;
    if (notice > 0) waitLabel->opacity = static_cast<float>(notice);
}

// A new zone's art: what belonged to the old zone goes.
void WorldScene::clearZoneState() {
    cancelAbilityUse();
    resetCombatState();
    floatingTexts->clear();
    particles->clear();
    weatherEmitters->reset();
    objectEmitters->clear();
    stationEffects->clear();
    loadingMotes->clear();
    staggerEffects->clear();
    meleeArcs->clear();
    // Only loot that was open gets the notice banner.
    if (loot->isOpen()) {
        loot->close();
        noticeBanner->show("The corpse is gone.");
    }
    merchant->close();
    closeQuestDialog();
    closeStation();
    market->close();
}

// Out of the world (connecting, reconnecting or ended): nothing of the fight or the trade stays.
void WorldScene::closeForLostWorld() {
    resetCombatState();
    resetFeedback();
    enrageHighlights->clear();
    merchant->close();
    closeQuestDialog();
    closeStation();
    market->close();
    // Unlike clearZoneState, a lost world also resets the market's request gates.
    market->resetRequestGates();
}

// A merchant or market window is tested for distance only while it is open.
void WorldScene::closeByDistance() {
    const game::World& world = session->world;
    if (merchant->isOpen() && merchant->shouldClose(world)) merchant->close();
    closeDistantQuestDialogAndStation();
    if (market->isOpen() && market->shouldClose(world)) market->close();
}

// The frame's steps: the camera and the feedback, the world into its view target and the
// darkness into its own (or the frozen picture while the zone curtain covers it), then in the
// window the view, the overlay and the darkness, the curtain and the HUD on top.
void WorldScene::render(App& owner, render::Renderer& renderer) {
    // The frozen frame replaces both the world view and the overlay. The zone transition and the
    // UI are drawn either way, and the screenshot hook runs last, on the finished frame.
    const std::int64_t now = prepareFrame(renderer);
    if (!presentFrozenFrame(now)) {
        const double shade = darkness.current(now);
        const WorldViewDrawn drawn = drawWorldView(renderer, now, shade);
        drawOverlayAndDarkness(renderer, now, drawn.darkness);
        rememberFrame(drawn.toTarget, shade);
    }
    drawZoneTransition(now);
    ui->render(renderer);
    if (services.screenshotHook) services.screenshotHook(owner, renderer, readyForScreenshot(*zoneArt));
}

std::int64_t WorldScene::prepareFrame(render::Renderer& renderer) {
    zoneArt->textures().beginFrame();
    const render::PixelSize size = renderer.logicalSize();
    ui->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    updateCamera(renderer);
    const std::int64_t now = services.clock->now();
    renderUpdateFeedback();
    zoneArt->releaseDistantSprites(session->world, worldCamera, now);
    return now;
}

// While the zone curtain covers the world, the last frame drawn to the view target is shown again
// with its darkness, so the world stands still behind the curtain.
bool WorldScene::presentFrozenFrame(std::int64_t now) {
    // A frozen frame needs a covering curtain, a previous frame drawn to the view target and a
    // view target. curtainStartPos takes the own screen position on every covering frame that
    // follows a non-frozen one, starting with the first.
    const bool covering = zoneCurtainCovering();
    const bool frozen = covering && drewToTarget && viewTarget;
    if (covering && !frozenFrameShown) curtainStartPos = ownScreenPos;
    frozenFrameShown = frozen;
    if (!frozen) return false;
    viewTarget->present(viewport);
    // The stored darkness is redrawn with the lights and camera saved by rememberFrame, so it
    // matches the frozen picture.
    if (darknessOverlay && lastDarkness > kDarknessShown) {
        darknessOverlay->draw(lastDarkness, lastLights, lastCamera, now);
    }
    return true;
}

// The darkness target is filled between the view target and the window, so that a frame
// switches targets three times (to the view, to the darkness, back to the window), not four.
WorldScene::WorldViewDrawn WorldScene::drawWorldView(render::Renderer& renderer, std::int64_t now, double shade) {
    // The window target is saved so it can be restored when the darkness drew but there was no
    // view target.
    const int window = renderer.target();
    WorldViewDrawn drawn;
    // toTarget is false when there is no view target or begin fails. The world is then drawn
    // straight to the current target.
    drawn.toTarget = viewTarget && viewTarget->begin(viewScale.viewWidth, viewScale.viewHeight);
    dimOwnCharacter();
    handOverShakeAndGlow(now);
    render::DrawStats stats;
    zoneArt->worldRenderer().render(stats, session->world, worldCamera, now, spellVisuals());
    playFootfalls();
    advanceParticleBookkeeping(now);
    drawWeatherAndParticles();
    drawn.darkness = drawDarknessLights(shade, now);
    if (drawn.toTarget) {
        viewTarget->end();
        viewTarget->present(viewport);
    } else if (drawn.darkness) {
        renderer.setTarget(window);
    }
    return drawn;
}

// Leaves the darkness target current when it drew.
bool WorldScene::drawDarknessLights(double shade, std::int64_t now) {
    // `!(shade > …)` also rejects a NaN shade. Lights are collected anew for each drawn frame.
    if (!darknessOverlay || !(shade > kDarknessShown)) return false;
    lights.clear();
    render::collectLights(session->world, screenCamera, lights, spellVisuals());
    return darknessOverlay->drawLights(shade, lights, screenCamera, now);
}

// The own character is drawn at zonePlayerAlpha. Without one, the dim id is cleared and alpha
// returns to 1.
void WorldScene::dimOwnCharacter() {
    render::WorldRenderer& worldRenderer = zoneArt->worldRenderer();
    if (const game::Character* own = session->world.myCharacter()) {
        worldRenderer.dimmedId = own->id;
        worldRenderer.dimAlpha = zonePlayerAlpha();
    } else {
        worldRenderer.dimmedId.clear();
        worldRenderer.dimAlpha = 1.0;
    }
}

// The staggered characters shake and crackle; the enraged ones glow.
void WorldScene::handOverShakeAndGlow(std::int64_t now) {
    game::World& world = session->world;
    render::WorldRenderer& worldRenderer = zoneArt->worldRenderer();
    staggerEffects->tick(
        now, [&world](std::string_view id) { return world.characterAnchor(id); }, *particles);
    // Offsets are handed over on every frame while staggers last. The flag makes sure they are
    // cleared once when the staggers end, not on every frame.
    if (!staggerEffects->empty()) {
        std::unordered_map<std::string, render::DrawOffset> offsets;
        for (const auto& [id, shake] : staggerEffects->shakeOffsets(now)) offsets[id] = {shake.x, shake.y};
        worldRenderer.setDrawOffsets(std::move(offsets));
        offsetsHandedOver = true;
    } else if (offsetsHandedOver) {
        worldRenderer.setDrawOffsets({});
        offsetsHandedOver = false;
    }
    // Highlights of characters that are gone or dead are pruned before the intensities are handed
    // over.
    enrageHighlights->prune(now, [&world](std::string_view id) {
        const game::Character* character = world.findCharacter(id);
        return character && character->isAlive();
    });
    if (!enrageHighlights->empty()) {
        worldRenderer.setHighlights(enrageHighlights->intensities(now));
        highlightsHandedOver = true;
    } else if (highlightsHandedOver) {
        worldRenderer.setHighlights({});
        highlightsHandedOver = false;
    }
}

// Bars and icons under the darkness, names and floating texts above it.
void WorldScene::drawOverlayAndDarkness(render::Renderer& renderer, std::int64_t now, bool composeDarkness) {
    const game::World& world = session->world;
    if (worldOverlay) {
        std::optional<std::string_view> target = selectedTargetId();
        render::buildWorldOverlay(
            world, screenCamera, *floatingTexts, worldOverlay->measureAt(), target, now, *overlayContent,
            [this](const game::Station& s) {
                const auto [w, h] = stationExtent(s);
                return render::ImageSize{w, h};
            },
            hudSettings.showGuildTags);
        worldOverlay->render(renderer, *overlayContent, screenCamera.screenWidth, screenCamera.screenHeight,
                             ui::WorldOverlay::kBarsAndIcons);
    }
    // composeDarkness is true only when drawDarknessLights drew, which needs a darknessOverlay, so
    // the pointer is non-null here.
    if (composeDarkness) darknessOverlay->compose();
    if (worldOverlay) {
        worldOverlay->render(renderer, *overlayContent, screenCamera.screenWidth, screenCamera.screenHeight,
                             ui::WorldOverlay::kNamesAndTexts);
    }
}

void WorldScene::playFootfalls() {
    const game::World& world = session->world;
    render::WorldRenderer& worldRenderer = zoneArt->worldRenderer();
    const render::MountFrameClock& mountClock = zoneArt->drawer().mountClock();
    // Sounds are collected even without a sound player, so movementSounds keeps track of steps. An
    // unknown character counts as step 1.
    std::vector<QueuedSound> sounds = movementSounds->collect(
        world,
        [&](std::string_view id) {
            const game::Character* character = world.findCharacter(id);
            return character ? worldRenderer.shownStep(*character) : 1;
        },
        [&](std::string_view id) { return mountClock.frameOf(std::string(id)); });
    // Collected sounds are dropped when there is no player or sound loader.
    if (!app || !app->sound || !soundLoader) return;
    for (const QueuedSound& sound : sounds) app->sound->playAt(sound.sound, sound.x, sound.y, kFootfallGain);
}

void WorldScene::advanceParticleBookkeeping(std::int64_t now) {
    const game::World& world = session->world;
    // All emitters work on the camera's visible world rectangle. A zone-less world passes an empty
    // weather status.
    const render::WorldRect view = worldCamera.visibleWorldRect();
    const game::Zone* zone = world.currentZone();
    weatherEmitters->tick(zone ? zone->weather_status : std::string(), view, now, *particles);
    objectEmitters->tick(world.zoneObjects, view, now, *particles);
    render::WorldRenderer& worldRenderer = zoneArt->worldRenderer();
    stationEffects->tick(
        world.stations, view, now,
        [&](std::string_view id) -> std::optional<game::SwingProgress> {
            const game::Character* character = world.findCharacter(id);
            if (!character || !character->spritesheet_selected.starts_with("melee_")) return std::nullopt;
            const game::Spritesheet* sheet = world.spritesheets.find(character->spritesheet_id);
            if (!sheet) return std::nullopt;
            const game::SpriteAnimation* animation = game::findAnimation(*sheet, character->spritesheet_selected);
            if (!animation || animation->steps.empty()) return std::nullopt;
            return game::SwingProgress{worldRenderer.shownStep(*character),
                                       static_cast<std::int32_t>(animation->steps.size())};
        },
        *particles);
    loadingMotes->tick(worldRenderer.loadingMarkers(), view, now, *particles);
    meleeArcs->tick(now, *particles);
    // Particles advance after every emitter has spawned for this frame.
    particles->update(now);
}

void WorldScene::drawWeatherAndParticles() {
    if (!particleRenderer) return;
    // In the order of `weatherImages`.
    constexpr std::array<game::ParticleTexture, 2> kWeatherTextures = {game::ParticleTexture::RainDrop,
                                                                       game::ParticleTexture::SnowFlake};
    // Each wanted weather image is handed to the particle renderer once it has loaded. The slot is
    // released as soon as it is no longer Pending, whether it loaded or failed, so it is not
    // polled again.
    for (std::size_t i = 0; i < weatherImages.size(); ++i) {
        if (!weatherImageWanted[i]) continue;
        if (const assets::Image* image = weatherImages[i].image()) {
            particleRenderer->setImage(static_cast<std::int32_t>(kWeatherTextures[i]), *image);
        }
        if (weatherImages[i].state() != assets::AssetState::Pending) {
            weatherImages[i] = {};
            weatherImageWanted[i] = false;
        }
    }
    particleRenderer->draw(*particles, worldCamera);
}

// Saves what presentFrozenFrame replays. Lights are kept only when darkness was drawn. The own
// screen position is the centre of the character's frame, x plus half of frameWidth.
void WorldScene::rememberFrame(bool drew, double shade) {
    drewToTarget = drew;
    lastCamera = screenCamera;
    lastDarkness = shade;
    if (shade > kDarknessShown) {
        lastLights = lights;
    } else {
        lastLights.clear();
    }
    if (const game::Character* own = session->world.myCharacter()) {
        const render::Camera::Point p = screenCamera.worldToScreen(own->x + worldCamera.frameWidth / 2,
                                                                   own->y + worldCamera.frameHeight / 2);
        ownScreenPos = {p.x, p.y};
    }
}

// The feedback director: sounds only when the application has a sound system and the scene a
// sound loader.
void WorldScene::resetFeedback() { feedback->reset(); }
// The sound system is passed as null when no App is attached yet.
void WorldScene::updateFeedback() {
    feedback->update(session->world, *particles, *floatingTexts, *chatLog, app ? app->sound.get() : nullptr,
                     soundLoader.get());
}
void WorldScene::renderUpdateFeedback() {
    feedback->renderUpdate(session->world, *particles, app ? app->sound.get() : nullptr, soundLoader.get());
}
void WorldScene::stopFeedbackSounds() { feedback->stopSounds(app ? app->sound.get() : nullptr); }
const std::vector<EffectSprite>& WorldScene::spellVisuals() const { return feedback->spellVisuals(); }

// A quest dialog whose NPC the player walked away from closes; a request to another NPC stays.
// A station window closes when the player is out of the station's reach.
void WorldScene::closeDistantQuestDialogAndStation() {
    // Only dismisses the dialog when tooFar says so.
    if (questDialog->tooFar(session->world)) questDialog->dismiss();
    closeDistantStation();
}

}  // namespace talmire::app
