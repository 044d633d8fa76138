// Construction and wiring of the world scene, its lifecycle and the small operations the
// constructor's callbacks use.
#include "app/world/WorldScene.h"

#include <SDL.h>

#include <utility>

#include "app/App.h"
#include "app/ImageUpload.h"
#include "app/Services.h"
#include "app/feedback/CombatFeedback.h"
#include "app/feedback/FeedbackDirector.h"
#include "app/feedback/LoadingMotes.h"
#include "app/feedback/MountFootfalls.h"
#include "app/feedback/ObjectEmitterTimers.h"
#include "app/feedback/SoundLoader.h"
#include "app/feedback/StationEffects.h"
#include "app/feedback/WeatherSpawner.h"
#include "app/frontend/LoginScene.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ClockHud.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/EscMenu.h"
#include "app/hud/MainMenu.h"
#include "app/hud/NoticeBanner.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/PartyInvitePrompt.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarHud.h"
#include "app/hud/SprintButton.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/FactionsPanel.h"
#include "app/panels/GuildPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MarketPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/panels/PartyPanel.h"
#include "app/panels/QuestDialogPanel.h"
#include "app/panels/StationPanel.h"
#include "app/world/CacheTrackSource.h"
#include "app/session/ConnectionOverlay.h"
#include "app/world/EffectIcons.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "app/world/ReloginFlow.h"
#include "app/session/ZoneArt.h"
#include "app/world/ZoneTransition.h"
#include "assets/MusicCache.h"
#include "assets/MusicCacheConfig.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "game/hud/FloatingTexts.h"
#include "game/items/InventoryItem.h"
#include "game/play/GuildPanelModel.h"
#include "game/world/InteractionApproach.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/particles/ParticleSystem.h"
#include "game/play/PartyPanelModel.h"
#include "game/play/QuestDialogModel.h"
#include "game/play/StationPanelModel.h"
#include "render/DarknessOverlay.h"
#include "render/ParticleRenderer.h"
#include "render/Renderer.h"
#include "render/TransitionEffect.h"
#include "render/WorldViewTarget.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/DragDrop.h"
#include "ui/Label.h"
#include "ui/OverlayIcons.h"
#include "ui/OverlayItems.h"
#include "ui/Panel.h"
#include "ui/Tooltip.h"
#include "ui/UiAssets.h"
#include "ui/UiRoot.h"
#include "ui/WorldOverlay.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kWaitLabelColor = 0xffffced6;
// Weather particle images, requested when the particle renderer is first made in onEnter; slot 0
// holds rain and slot 1 holds snow.
constexpr const char* kRainDropImage = "img/particles/rain_drop.webp";
constexpr const char* kSnowFlakeImage = "img/particles/snow_flake.webp";
// A station drawn from a sheet whose first animation has no frames takes this many pixels a side.
constexpr double kStationFallbackSize = 64;
constexpr float kMenuGap = 4;  // between the "Menu" button and the menu above it

// Anchors and sizes a widget through ui::place and sets its visibility in the same call. It
// returns the widget with its own type so the caller can keep a typed pointer.
template <class T>
T* place(T* widget, int anchor, float x, float y, float w, float h, bool visible) {
    ui::place(widget, anchor, x, y, w, h)->visible = visible;
    return widget;
}

// Uses the services' wall clock when one is set, else the scene's own member, which must then
// outlive every user of the returned reference.
const core::Clock& wallClockFor(const Services& services, const core::WallClock& own) {
    return services.wallClock ? *services.wallClock : own;
}

}  // namespace

// Resolves the clock on every call, so it follows whichever clock wallClockFor picks at that
// moment.
std::int64_t WorldScene::wallClockNow() const { return wallClockFor(services, wallClock).now(); }

// Takes ownership of the game session and zone art. Every model or helper here that takes a clock
// gets the services' game clock. The station model also gets the wall clock chosen by
// wallClockFor.
WorldScene::WorldScene(Services& s, std::unique_ptr<GameSession> gameSession, std::unique_ptr<ZoneArt> art)
    : services(s),
      session(std::move(gameSession)),
      zoneArt(std::move(art)),
      relogin(std::make_unique<ReloginFlow>(s)),
      keyboardMovement(*s.clock),
      ui(std::make_unique<ui::UiRoot>(ui::Theme{})),
      loot(std::make_unique<game::LootState>()),
      merchant(std::make_unique<game::MerchantModel>()),
      questDialog(std::make_unique<game::QuestDialogModel>()),
      station(std::make_unique<game::StationPanelModel>(*s.clock, wallClockFor(s, wallClock))),
      market(std::make_unique<game::MarketModel>()),
      guild(std::make_unique<game::GuildPanelModel>()),
      partyState(std::make_unique<game::PartyPanelModel>()),
      chatLog(std::make_unique<game::ChatLog>()),
      approach(std::make_unique<game::InteractionApproach>(*s.clock)),
      targeting(std::make_unique<game::AbilityTargeting>(*s.clock)),
      floatingTexts(std::make_unique<game::FloatingTexts>()),
      zoneTransition(std::make_unique<ZoneTransition>()),
      overlayContent(std::make_unique<ui::OverlayItems>()),
      particles(std::make_unique<game::ParticleSystem>(1, 900)),
      weatherEmitters(std::make_unique<WeatherSpawner>()),
      objectEmitters(std::make_unique<ObjectEmitterTimers>()),
      stationEffects(std::make_unique<StationEffects>()),
      loadingMotes(std::make_unique<LoadingMotes>()),
      staggerEffects(std::make_unique<StaggerEffects>()),
      enrageHighlights(std::make_unique<EnrageHighlights>()),
      meleeArcs(std::make_unique<CleaveCrescents>()),
      feedback(std::make_unique<FeedbackDirector>(*s.clock)),
      movementSounds(std::make_unique<MountFootfalls>(footfallRandom)) {
    // createWidgets runs first, so the member widget pointers are set before any later wiring step
    // uses them.
    createWidgets();
    wireParty();
    // Starts from the current art generation and zone change count, so only changes made after
    // construction differ from these seen values.
    seenArtGeneration = zoneArt->generation();
    seenZoneChangeCount = session->world.zoneChangeCount;
    updateDarkness();
    wireDragAndDrop();
    // These hooks capture this and are held by the session the scene owns. Named results go to
    // onResult. Ability uses feed the feedback director with the current world. takeResult gets
    // each UI result's payload through a mutable reference.
    session->listeners.push_back([this](std::string_view name, const core::json& payload) { onResult(name, payload); });
    session->useAbilityListeners.push_back(
        [this](const game::UseAbilityResult& use) { feedback->onUseAbility(session->world, use); });
    session->uiResultTaker = [this](std::string_view name, core::json& payload) { takeResult(name, payload); };
    wireConnectionPrompts();
    wireEscMenu();
}

// The chat log and the models go before the UI root, so no widget outlives what it shows.
WorldScene::~WorldScene() {
    // Without an app, onEnter never ran, so there are no HUD textures to destroy.
    if (app) {
        for (std::uint32_t id : hudTextures) app->renderer->destroyTexture(static_cast<int>(id));
    }
    stopFeedbackSounds();
    // The music player is detached before the track source is freed, so it never holds a freed
    // source.
    if (app && trackSource && app->music) app->music->setTrackSource(nullptr);
    trackSource.reset();
    // Both cursors come from onEnter. The default cursor is set before they are freed, so SDL is
    // not left using a freed cursor.
    if (crosshairCursor || resizeCursor) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        if (crosshairCursor) SDL_FreeCursor(crosshairCursor);
        if (resizeCursor) SDL_FreeCursor(resizeCursor);
    }
}

// The widgets in their drawing order, each feature wired where it is adopted.
void WorldScene::createWidgets() {
    ui::Widget& root = ui->rootWidget;
    // The loading panel and the wait label start hidden. Both read Loading..., and the label sits
    // 110 pixels lower on the same anchor.
    loadingPanel = place(root.add<ui::Panel>(), 4, 0, 0, 320, 70, false);
    place(loadingPanel->add<ui::Label>("Loading...", 1), 4, 0, 0, 280, 30, true);
    waitLabel = place(root.add<ui::Label>("Loading...", 1), 4, 0, 110, 280, 30, false);
    waitLabel->setColor(kWaitLabelColor);
    noticeBanner = root.add<NoticeBanner>(*services.clock);
    chatPanel = root.add<ChatPanel>(*services.clock);
    wireChat();
    partyFrames = root.add<PartyFrames>();
    equipmentPanel = root.add<EquipmentPanel>();
    inventoryPanel = root.add<InventoryPanel>();
    lootPanel = root.add<LootPanel>();
    merchantPanel = root.add<MerchantPanel>();
    questDialogPanel = root.add<QuestDialogPanel>();
    stationPanel = root.add<StationPanel>();
    marketPanel = root.add<MarketPanel>();
    abilitiesPanel = root.add<AbilitiesPanel>();
    characterSheetPanel = root.add<CharacterSheetPanel>();
    journalPanel = root.add<JournalPanel>();
    factionsPanel = root.add<FactionsPanel>();
    guildPanel = root.add<GuildPanel>();
    partyPanel = root.add<PartyPanel>();
    // wireCloseDots reads the close dot of every panel added above, so it must follow the last of
    // them.
    wireCloseDots();
    // The menu button is added before wireMenuButton and before the main menu, which is sized from
    // the button's height.
    menuButton = place(root.add<NoRepeat<ui::Button>>("Menu"), 8, -8, -8, 96, 34, true);
    wireMenuButton();
    wireGuildPanel();
    wireItemPanels();
    wireMarket();
    wireStations();
    playerFrame = root.add<PlayerFrame>(*services.clock);
    targetFrame = root.add<TargetFrame>(*services.clock);
    warZoneHud = root.add<WarZoneHud>();
    warZoneHud->anchor = 2;
    warZoneHud->offset = {-192, 8, 200, 56};
    radarHud = root.add<RadarHud>();
    clockHud = root.add<ClockHud>();
    // applyHudSettings sets the saved row counts before wireHud installs the rows-changed
    // callbacks, so those set calls run while no save callback exists yet.
    applyHudSettings();
    wireHud();
    abilityBar = root.add<AbilityBar>(*services.clock);
    wireAbilityBar();
    // The dismount and sprint buttons keep a pointer to frameArt. loadHudTextures fills it later
    // in onEnter, and the buttons see that art through the pointer.
    dismountButton = place(root.add<NoRepeat<BrassButton>>("Dismount", &frameArt), 7, 204, -23, 96, 34, false);
    sprintButton = place(root.add<NoRepeat<SprintButton>>(&frameArt), 7, 308, -23, 96, 34, false);
    wireMountButtons();
    // The menu's spacing comes from the button: with the 34-pixel height set above and kMenuGap of
    // 4, the menu gets 38.
    mainMenu = root.add<MainMenu>(menuButton->offset.h + kMenuGap);
    wireMainMenu();
    connectionOverlay = root.add<ConnectionOverlay>();
    reloginPrompt = root.add<ReLoginPrompt>();
    deathScreen = root.add<DeathScreen>();
    wireDeathScreen();
    partyInvitePrompt = root.add<PartyInvitePrompt>();
    escMenu = root.add<EscMenu>();
    confirmPrompt = root.add<ConfirmPrompt>();
    tooltip = root.add<ui::Tooltip>();
    tooltip->visible = false;
    dragDrop = root.add<ui::DragDrop>();
    dragDrop->visible = true;
}

void WorldScene::wireChat() {
    chatPanel->setOnSubmit([this](const std::string& line) { submitChat(line); });
}

void WorldScene::wireCloseDots() {
    // Pairs each of the thirteen closable panels with its own close dot.
    const std::array<std::pair<ui::Panel*, ui::CloseDot*>, 13> dots = {{
        {equipmentPanel, equipmentPanel->closeDot},
        {inventoryPanel, inventoryPanel->closeDot},
        {lootPanel, lootPanel->closeDot},
        {merchantPanel, merchantPanel->closeDot},
        {questDialogPanel, questDialogPanel->closeDot},
        {stationPanel, stationPanel->closeDot},
        {marketPanel, marketPanel->closeDot},
        {abilitiesPanel, abilitiesPanel->closeDot},
        {characterSheetPanel, characterSheetPanel->closeDot},
        {journalPanel, journalPanel->closeDot},
        {factionsPanel, factionsPanel->closeDot},
        {guildPanel, guildPanel->closeDot},
        {partyPanel, partyPanel->closeDot},
    }};
    for (auto [panel, dot] : dots) {
        // A panel whose dot is null is skipped. Each lambda captures its own panel pointer, so
        // every dot closes only its panel through closePanel.
        if (dot) dot->onClose = [this, panel] { closePanel(panel); };
    }
}

void WorldScene::wireMenuButton() {
    menuButton->setOnClick(clicking([this] { mainMenu->visible = !mainMenu->visible; }));
    journalPanel->onTabClicked = [this] { playUiSound("ui_click"); };
    // The character sheet's equipment shortcut calls showPanel when the equipment panel is already
    // visible and openPanel otherwise.
    characterSheetPanel->onOpenEquipment = clicking([this] {
        if (equipmentPanel->visible) {
            showPanel(equipmentPanel);
        } else {
            openPanel(equipmentPanel);
        }
    });
}

// The guild, market and station panels' requests come with their features.
void WorldScene::wireAbilityBar() {
    abilityBar->setOnSlotClicked([this](int slot) { useAbilitySlot(slot); });
    targetFrame->setOnClearTarget([this] { targeting->clearTarget(); });
}

void WorldScene::wireMountButtons() {
    dismountButton->setOnClick(clicking([this] { session->requestDismount(); }));
    sprintButton->setOnClick(clicking([this] {
        const game::Character* me = session->world.myCharacter();
        // Sprint is requested only while the character is mounted and the button is enabled,
        // asking for the opposite of the button's current sprinting state.
        if (me != nullptr && me->mounted && sprintButton->enabled) session->requestSprint(!sprintButton->sprinting);
    }));
}
void WorldScene::wireDeathScreen() {
    // The death screen receives whatever requestRespawn returns.
    deathScreen->onRespawn = [this] { return session->requestRespawn(); };
}

void WorldScene::applyHudSettings() {
    // Settings missing from the saved file fall back to 4 inventory rows, 6 ability rows, 5
    // faction rows and 10 journal lines.
    hudSettings = game::HudSettings::load(services.hudSettingsPath);
    radarHud->visible = hudSettings.radarVisible;
    inventoryPanel->setRows(hudSettings.inventoryRows.value_or(4));
    abilitiesPanel->setRows(hudSettings.abilitiesRows.value_or(6));
    factionsPanel->setRows(hudSettings.factionsRows.value_or(5));
    journalPanel->setLines(hudSettings.journalLines.value_or(10));
}

void WorldScene::wireHud() {
    // Each panel writes a size change back into hudSettings and saves the file at once.
    inventoryPanel->setOnRowsChanged([this](int rows) {
        hudSettings.inventoryRows = rows;
        saveHudSettings();
    });
    abilitiesPanel->setOnRowsChanged([this](int rows) {
        hudSettings.abilitiesRows = rows;
        saveHudSettings();
    });
    // Saving the ability bar passes the five slot ids to the session and returns its answer to the
    // panel.
    abilitiesPanel->setOnSaveBar(
        [this](const std::array<std::string, 5>& ids) { return session->requestSaveAbilityBar(ids); });
    factionsPanel->setOnRowsChanged([this](int rows) {
        hudSettings.factionsRows = rows;
        saveHudSettings();
    });
    journalPanel->setOnLinesChanged([this](int lines) {
        hudSettings.journalLines = lines;
        saveHudSettings();
    });
    // The radar and the clock share one zoom handler, so both step the same radar zoom.
    auto zoom = [this](int delta) { stepRadarZoom(delta); };
    radarHud->setOnZoom(zoom);
    clockHud->setOnZoom(zoom);
}

void WorldScene::wireMainMenu() {
    std::vector<MainMenu::Entry> entries;
    // Makes one main-menu entry per hotkey row, in the table's order, so the menu and the hotkeys
    // list the same panels.
    for (const PanelHotkey& row : kPanelHotkeys) {
        MainMenu::Entry entry;
        entry.title = row.title;
        entry.keyLabel = row.keyLabel;
        entry.iconPath = row.image;
        const PanelId id = row.panel;
        // Radar has no panel, so its entry reads hudSettings.radarVisible instead of a panel's
        // visibility.
        if (id == PanelId::Radar) {
            entry.isActive = [this] { return hudSettings.radarVisible; };
        } else {
            entry.isActive = [this, id] { return panelById(id)->visible; };
        }
        // The id is copied into each lambda, so every entry keeps its own panel after the loop.
        entry.action = clicking([this, id] { togglePanel(id); });
        entries.push_back(std::move(entry));
    }
    mainMenu->setEntries(std::move(entries));
}

void WorldScene::wireConnectionPrompts() {
    // The typed password goes straight to the re-login flow with the session's user and character,
    // and start() wipes it.
    reloginPrompt->onSubmit = [this](std::string& password) {
        relogin->start(session->userName, password, session->characterId);
    };
    // Cancelling the re-login and logging out from the connection overlay both go back to the
    // login screen.
    reloginPrompt->cancelButton->setOnClick([this] { leaveToLogin(); });
    connectionOverlay->logOutButton->setOnClick([this] { leaveToLogin(); });
    connectionOverlay->quitButton->setOnClick([this] { quitGame(); });
}

void WorldScene::wireEscMenu() {
    escMenu->characterSelectButton->setOnClick(clicking([this] { returnToCharacterSelectFromMenu(); }));
    escMenu->logOutButton->setOnClick(clicking([this] { leaveToLogin(); }));
    escMenu->quitButton->setOnClick(clicking([this] { quitGame(); }));
    escMenu->fullscreenButton->setOnClick(clicking([this] {
        if (app) app->toggleFullscreen();
    }));
    escMenu->guildTagsButton->setOnClick(clicking([this] {
        hudSettings.showGuildTags = !hudSettings.showGuildTags;
        escMenu->setGuildTagsShown(hudSettings.showGuildTags);
        saveHudSettings();
    }));
    // Each audio toggle reads the current value from the sound system, writes its opposite, then
    // saves the audio settings. Without a sound system the click does nothing.
    escMenu->muteButton->setOnClick(clicking([this] {
        if (!app || !app->sound) return;
        app->sound->setMuted(!app->sound->currentSettings().muted);
        saveAudioSettings();
    }));
    escMenu->muteMusicButton->setOnClick(clicking([this] {
        if (!app || !app->sound) return;
        app->sound->music.setMuted(!app->sound->currentSettings().musicMuted);
        saveAudioSettings();
    }));
    escMenu->quietButton->setOnClick(clicking([this] {
        if (!app || !app->sound) return;
        app->sound->setQuietInBackground(!app->sound->currentSettings().quietInBackground);
        saveAudioSettings();
    }));
    // The sliders apply every move at once but save only when the value is committed, so a drag
    // does not write the settings at each step.
    escMenu->masterSlider->onChange = [this](float value, bool committed) {
        if (!app || !app->sound) return;
        app->sound->setVolume(value);
        if (committed) saveAudioSettings();
    };
    escMenu->musicSlider->onChange = [this](float value, bool committed) {
        if (!app || !app->sound) return;
        app->sound->music.setVolume(value);
        if (committed) saveAudioSettings();
    };
    // On opening, the menu takes the current guild-tag and audio settings, so it shows live values
    // rather than those from the last time it was open.
    escMenu->onOpenChanged = [this](bool open) {
        if (open) {
            escMenu->setGuildTagsShown(hudSettings.showGuildTags);
            if (app && app->sound) escMenu->setAudioSettings(app->sound->currentSettings());
        }
        playUiSound(open ? "ui_popup_open" : "ui_popup_close");
    };
}

// Runs each time the scene becomes active. The theme, window, size, camera and targeting are
// refreshed every time. Cursors, overlays, render targets, HUD art, the particle renderer, the
// sound loader and the music cache are created only while they are still missing.
void WorldScene::onEnter(App& owner) {
    app = &owner;
    targeting->reset();
    // Without UI assets the default theme is used.
    ui->theme = owner.uiAssets ? owner.uiAssets->theme() : ui::Theme{};
    ui->window = owner.window;
    const render::PixelSize size = owner.renderer->logicalSize();
    ui->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    updateCamera(*owner.renderer);
    if (!crosshairCursor) crosshairCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    if (!resizeCursor) resizeCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
    // The world overlay needs a font, so it is built only once the theme has one. A later entry
    // tries again.
    if (!worldOverlay && ui->theme.font) {
        worldOverlay = std::make_unique<ui::WorldOverlay>(*ui->theme.font);
        // Effect icons go through effectIcon, which creates the icon cache on its first call.
        worldOverlay->iconFor = [this](std::string_view name) { return effectIcon(name); };
        worldOverlay->markerIcon = [this](game::QuestMarker marker) {
            return zoneArt->imageRegion(std::string(ui::questMarkerIconPath(marker)));
        };
    }
    if (!darknessOverlay) darknessOverlay = std::make_unique<render::DarknessOverlay>(*owner.renderer);
    if (!viewTarget) viewTarget = std::make_unique<render::WorldViewTarget>(*owner.renderer);
    if (!transitionEffect) transitionEffect = std::make_unique<render::TransitionEffect>(*owner.renderer);
    // Only textures that loaded are recorded. If every file fails, the list stays empty and
    // loading runs again on the next entry.
    if (hudTextures.empty()) loadHudTextures(owner);
    if (!particleRenderer) {
        particleRenderer = std::make_unique<render::ParticleRenderer>(*owner.renderer);
        weatherImages[0] = zoneArt->assets().requestImage(kRainDropImage);
        weatherImages[1] = zoneArt->assets().requestImage(kSnowFlakeImage);
        weatherImageWanted = {true, true};
    }
    // Without a sound system the sound loader is never made.
    if (!soundLoader && owner.sound) soundLoader = std::make_unique<SoundLoader>(zoneArt->assets(), *owner.sound);
    if (!musicCache) {
        // The music cache copies the current session's asset-store directories, manifest, base
        // URL, HTTP client, clock and worker setting, so tracks come from the same sources as
        // other assets.
        const assets::AssetStoreConfig store = services.assetStoreConfig(session->session);
        assets::MusicCacheConfig config;
        config.cacheDir = store.cacheDir;
        config.shippedDir = store.shippedDir;
        config.sessionManifest = store.sessionManifest;
        config.baseUrl = store.baseUrl;
        config.httpClient = store.httpClient;
        config.clock = store.clock;
        config.startWorker = store.startWorkers;
        musicCache = std::make_unique<assets::MusicCache>(std::move(config));
        // The source only borrows the cache, so it must be reset before musicCache is destroyed.
        trackSource = std::make_unique<CacheTrackSource>(*musicCache);
        if (owner.music) {
            owner.music->setTrackSource(trackSource.get());
            // The player gets the world's track source before it leaves the login theme;
            // applyZoneMusic then picks the zone's tracks.
            owner.music->leaveLoginTheme();
        }
        applyZoneMusic();
    }
}

void WorldScene::onExit(App&) {
    targeting->reset();
    // A fresh ZoneTransition discards any transition in progress.
    zoneTransition = std::make_unique<ZoneTransition>();
    stopFeedbackSounds();
    // The player is detached before the track source is dropped, as in the destructor.
    if (app && trackSource && app->music) app->music->setTrackSource(nullptr);
    trackSource.reset();
}

void WorldScene::loadHudTextures(App& owner) {
    render::Renderer& renderer = *owner.renderer;
    // Each texture id that loaded is recorded for the destructor to destroy. A zero texture means
    // the file failed and is not recorded, but the empty HudTexture is still assigned.
    auto load = [&](const char* folder, const char* file) {
        const HudTexture image = loadHudArt(renderer, owner.assetsDir / folder / file);
        if (image.texture != 0) hudTextures.push_back(static_cast<std::uint32_t>(image.texture));
        return image;
    };
    RadarArt radar;
    radar.ring = load("radar", "ring.png");
    radar.plus = load("radar", "stud_plus.png");
    radar.minus = load("radar", "stud_minus.png");
    radarHud->setArt(radar);
    clockHud->knob = load("radar", "knob.png");
    frameArt.housing = load("frames", "housing.png");
    frameArt.capsule = load("frames", "capsule.png");
    frameArt.divider = load("frames", "divider.png");
    frameArt.track = load("frames", "track.png");
    frameArt.fillHp = load("frames", "fill_hp.png");
    frameArt.fillMp = load("frames", "fill_mp.png");
    frameArt.fillSp = load("frames", "fill_sp.png");
    frameArt.chip = load("frames", "chip.png");
    frameArt.button = load("frames", "button.png");
    // Both frames are assigned after every frame part has loaded, so they get the full set.
    playerFrame->art = frameArt;
    targetFrame->art = frameArt;
    equipmentPanel->femaleBody = load("equipment", "female.png");
    equipmentPanel->maleBody = load("equipment", "male.png");
}

void WorldScene::leaveToLogin() {
    if (!app) return;
    // The user name is copied before the session disconnects and the scene is replaced, then
    // handed to the new login scene with an empty second string.
    std::string userName = session->userName;
    session->disconnect();
    app->replace(std::make_unique<LoginScene>(services, std::move(userName), std::string()));
}

// Quitting disconnects and sets the app's quit flag; without an app nothing happens.
void WorldScene::quitGame() {
    if (!app) return;
    session->disconnect();
    app->quitRequested = true;
}

const render::TextureRegion* WorldScene::effectIcon(std::string_view name) {
    // The cache is built on first request and kept; until an icon has loaded, the call returns
    // null.
    if (!effectIcons) effectIcons = std::make_unique<EffectIcons>(*zoneArt);
    return effectIcons->icon(name);
}

// Finds a station's drawn size. An image file gives its measured size, and a spritesheet gives the
// first frame of its first animation. A first animation with no frames gives the 64-pixel
// fallback. Anything else, including an unknown sheet or one with no animations, gives zero by
// zero.
std::pair<double, double> WorldScene::stationExtent(const game::Station& s) {
    if (!s.image_filepath.empty()) return zoneArt->imageSize(s.image_filepath, 0);
    if (!s.spritesheet_id.empty()) {
        if (const game::Spritesheet* sheet = session->world.spritesheets.find(s.spritesheet_id)) {
            if (!sheet->animations.empty()) {
                const auto& frames = sheet->animations.front().steps;
                if (frames.empty()) return {kStationFallbackSize, kStationFallbackSize};
                return {frames.front().width, frames.front().height};
            }
        }
    }
    return {0, 0};
}

void WorldScene::confirmStudy(const game::InventoryItem& item) {
    // An item with no name is called "this scroll". The item's id is the prompt's subject, and the
    // confirm lambda passes the subject it receives to requestStudyItem.
    const std::string name = item.item.name.empty() ? "this scroll" : item.item.name;
    confirmPrompt->show(ConfirmPurpose::StudyItem, "Study " + name + "? The scroll will be used up.", "Study", item.id,
                        [this](const std::string& subject) { session->requestStudyItem(subject); });
}

WorldScene::Widgets WorldScene::widgets() {
    // Gathers the widget pointers into one Widgets value in the order of its fields, so adding a
    // widget means keeping this list in step with that struct.
    return Widgets{noticeBanner,    connectionOverlay, reloginPrompt,       escMenu,        deathScreen,
                   loadingPanel,    waitLabel,         equipmentPanel,      inventoryPanel, lootPanel,
                   merchantPanel,   questDialogPanel,  stationPanel,        marketPanel,    journalPanel,
                   factionsPanel,   guildPanel,        partyPanel,          partyFrames,    partyInvitePrompt,
                   abilitiesPanel,  characterSheetPanel, chatPanel,         confirmPrompt,  tooltip,
                   dragDrop,        playerFrame,       targetFrame,         warZoneHud,     radarHud,
                   clockHud,        menuButton,        mainMenu,            abilityBar,     dismountButton,
                   sprintButton};
}

}  // namespace talmire::app
