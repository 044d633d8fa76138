#pragma once

#include <SDL_events.h>
#include <SDL_mouse.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/NoRepeat.h"
#include "app/Scene.h"
#include "app/hud/HudFrameArt.h"
#include "app/world/PanelHotkey.h"
#include "assets/AssetHandle.h"
#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/combat/ConsumableCooldowns.h"
#include "game/world/DarknessByHour.h"
#include "game/hud/HudSettings.h"
#include "game/world/KeyboardMovement.h"
#include "game/items/PendingInventoryMove.h"
#include "game/crafting/Station.h"
#include "game/play/TabTargetCycle.h"
#include "game/sprites/Vec2.h"
#include "render/Camera.h"
#include "ui/DragDrop.h"

// The world scene is the hub every world feature touches, so this header names what it holds
// by declaration only: a change to one feature recompiles that feature's sources.
namespace talmire::assets {
class MusicCache;
}
namespace talmire::audio {
struct ZonePlaylist;
}
namespace talmire::game {
class AbilityTargeting;
class ChatLog;
struct ChatCommand;
class FloatingTexts;
class InteractionApproach;
class LootState;
class MarketModel;
class MerchantModel;
class ParticleSystem;
struct QuestDialogModel;
struct TargetingAction;
class StationPanelModel;
struct Interaction;
struct ApproachStep;
struct MarketAction;
struct GuildPanelModel;
struct PartyPanelModel;
struct MusicPlaylist;
struct Character;
struct InventoryItem;
struct EquipmentActionResult;
}  // namespace talmire::game
namespace talmire::render {
class DarknessOverlay;
class ParticleRenderer;
class Renderer;
class TransitionEffect;
class WorldViewTarget;
struct LightPoint;
struct TextureRegion;
}  // namespace talmire::render
namespace talmire::ui {
class Button;
class DragDrop;
class Label;
class Panel;
class Tooltip;
class UiRoot;
class Widget;
class WorldOverlay;
struct OverlayItems;
}  // namespace talmire::ui

namespace talmire::app {

class AbilitiesPanel;
class AbilityBar;
class BrassButton;
class CacheTrackSource;
class CharacterSheetPanel;
class ChatPanel;
class ClockHud;
class ConfirmPrompt;
class ConnectionOverlay;
class DeathScreen;
class EquipmentPanel;
class EscMenu;
class FactionsPanel;
class FeedbackDirector;
class GameSession;
class GuildPanel;
class InventoryPanel;
class JournalPanel;
class LootPanel;
class MainMenu;
class MarketPanel;
class MerchantPanel;
class MountFootfalls;
class NoticeBanner;
class PartyFrames;
class PartyInvitePrompt;
class PartyPanel;
class PlayerFrame;
class QuestDialogPanel;
class RadarHud;
class ReLoginPrompt;
class EffectIcons;
class ReloginFlow;
class SoundLoader;
class SprintButton;
class StationPanel;
class TargetFrame;
class WarZoneHud;
class ZoneArt;
struct ZoneTransition;
struct EffectSprite;
class WeatherSpawner;
class ObjectEmitterTimers;
class StationEffects;
class LoadingMotes;
class CleaveCrescents;
class StaggerEffects;
class EnrageHighlights;
struct Services;
struct MarketListRequest;

// The director's playlist for a zone playlist of the world model: tracks under "audio/music/".
audio::ZonePlaylist toZonePlaylist(const game::MusicPlaylist& playlist);

// A pending station action waits for these fields of its station to move: the brew and crop
// stages, recipe, seed and start times.
bool stationChanged(const game::Station& a, const game::Station& b);

// The scene the player plays in. It owns the game session, the zone art and the one UI root whose
// children are every HUD widget and panel, holds the models behind the panels, and runs the
// frame: the session pump, movement and panel refresh in `update`, the world, its overlays, the
// darkness and the HUD in `render`. The sources are split by concern: construction and wiring
// (WorldScene.cpp), the frame, input, results, panel management and panel refresh.
class WorldScene final : public Scene {
public:
    WorldScene(Services& services, std::unique_ptr<GameSession> session, std::unique_ptr<ZoneArt> zoneArt);
    ~WorldScene() override;
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    void onEnter(App& app) override;
    void onExit(App& app) override;
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests.
    GameSession& gameSession() { return *session; }
    ZoneArt& art() { return *zoneArt; }
    const render::Camera& camera() const { return worldCamera; }
    const render::Camera& overlayCamera() const { return screenCamera; }
    std::int32_t zoom() const { return zoomLevel; }
    ui::UiRoot& uiRoot() { return *ui; }
    game::ChatLog& chat() { return *chatLog; }
    const game::FloatingTexts& floatingTextStore() const { return *floatingTexts; }
    const NoticeBanner& notice() const { return *noticeBanner; }
    const game::ConsumableCooldowns& consumableCooldowns() const { return consumables; }
    const std::optional<game::PendingInventoryMove>& pendingMove() const { return pendingInventoryMove; }
    const game::ParticleSystem& particleSystem() const { return *particles; }
    const game::HudSettings& hud() const { return hudSettings; }
    double renderedDarkness() const { return lastDarkness; }
    // Some character glows with its enrage.
    bool enrageGlowing() const;
    const std::array<bool, 8>& heldMovementKeys() const { return heldKeys; }
    const std::array<bool, 4>& movementDirections() const { return moveDirections; }
    const game::KeyboardMovement& keyboard() const { return keyboardMovement; }
    const std::vector<ui::Widget*>& openPanelOrder() const { return openPanels; }
    std::int32_t cursor() const { return cursorKind; }
    bool hasTrackSource() const { return trackSource != nullptr; }
    const assets::MusicCache* music() const { return musicCache.get(); }
    const std::vector<std::uint32_t>& hudTextureIds() const { return hudTextures; }
    const HudFrameArt& hudFrameArt() const { return frameArt; }
    bool isControllable() const { return controllableCharacter(); }
    const ZoneTransition& zoneCurtain() const { return *zoneTransition; }
    // Where the zone curtain's ring is centred, in UI coordinates.
    game::Vec2 zoneCurtainCentre() const { return curtainCentre(); }
    bool loadingCurtainShown() const { return curtainShown; }
    // The widget a panel id names (null for the radar); the radar itself.
    ui::Panel* panel(PanelId id) { return panelById(id); }
    // The item panels' models and pending state; tests open the merchant through its model.
    game::LootState& lootState() { return *loot; }
    game::MerchantModel& merchantModel() { return *merchant; }
    game::MarketModel& marketModel() { return *market; }
    game::StationPanelModel& stationModel() { return *station; }
    bool stationActionPending() const { return pendingStationAction.has_value(); }
    // Targeting, the interaction approach and the quest dialog, for tests.
    game::AbilityTargeting& targetingModel() { return *targeting; }
    game::InteractionApproach& interactionApproach() { return *approach; }
    game::QuestDialogModel& questDialogModel() { return *questDialog; }
    std::int64_t awaitedAbilityUse() const { return abilityWait; }
    // The world click's questions, in world units.
    const game::Character* characterAt(game::Vec2 point, std::string_view excludedId) const;
    std::optional<game::Interaction> interactionAt(game::Vec2 point);
    const game::PartyPanelModel& partyModel() const { return *partyState; }
    game::GuildPanelModel& guildModel() { return *guild; }

    // What the result dispatch reads beside the world model: the results with a row of their own
    // or a line in the notification table, and the resultsV1 actions with a row.
    static bool readsResult(std::string_view name);
    static bool readsResultsV1Action(std::string_view action);

    struct Widgets;
    // Every widget the scene adopted, by member name, for tests that drive the HUD.
    Widgets widgets();

private:
    friend struct Widgets;

    // Construction and wiring (WorldScene.cpp).
    void createWidgets();
    void applyHudSettings();
    void wireChat();
    void wireCloseDots();
    void wireMenuButton();
    void wireGuildPanel();
    void wireItemPanels();
    void wireMarket();
    void wireStations();
    void wireHud();
    void wireAbilityBar();
    void wireMountButtons();
    void wireMainMenu();
    void wireDeathScreen();
    void wireParty();
    void wireDragAndDrop();
    void wireConnectionPrompts();
    void wireEscMenu();
    void loadHudTextures(App& app);
    // The services' wall clock, else the scene's own, in milliseconds.
    std::int64_t wallClockNow() const;
    void leaveToLogin();
    void quitGame();
    const render::TextureRegion* effectIcon(std::string_view name);
    std::pair<double, double> stationExtent(const game::Station& station);
    void confirmStudy(const game::InventoryItem& item);
    void confirmLeadershipTransfer(const std::string& characterId, const std::string& name);

    // Guild panel (WorldSceneGuild.cpp).
    void updateGuildPanel();
    void onGuildRoster(const core::json& payload);
    void showGuildNotices();

    // Journal, factions and standing changes (WorldSceneRecords.cpp).
    void refreshJournal();
    void refreshFactions();
    void showStandingChanges();

    // Item panels (WorldSceneItems.cpp).
    std::optional<ui::DragDrop::Payload> inventoryDragPayload(const std::string& id);
    const game::InventoryItem* draggedInventoryItem(const ui::DragDrop::Payload& payload) const;
    void refreshInventoryPanels();
    void refreshMerchant();
    void dismissGoneItemPrompt();
    bool showItemTooltip();
    void onLootCorpse(const core::json& payload);
    void onLootCorpseItemTaken(const core::json& payload);
    void onRemoveCharacter(const core::json& payload);

    // Frame (WorldSceneFrame.cpp).
    void updateCamera(render::Renderer& renderer);
    void reportUnsentChat();
    void applyZoneMusic();
    std::optional<game::Vec2> keyboardWalkTarget() const;
    void updateDarkness();
    void updateLoadingCurtain(bool ready);
    void clearZoneState();
    void closeForLostWorld();
    void closeByDistance();
    std::int64_t prepareFrame(render::Renderer& renderer);
    bool presentFrozenFrame(std::int64_t now);
    // What drawWorldView drew: the world into the view target (else straight into the window),
    // and the darkness into its own target, to be laid over the world.
    struct WorldViewDrawn {
        bool toTarget = false;
        bool darkness = false;
    };
    WorldViewDrawn drawWorldView(render::Renderer& renderer, std::int64_t now, double shade);
    bool drawDarknessLights(double shade, std::int64_t now);
    void dimOwnCharacter();
    void handOverShakeAndGlow(std::int64_t now);
    void drawOverlayAndDarkness(render::Renderer& renderer, std::int64_t now, bool composeDarkness);
    void advanceParticleBookkeeping(std::int64_t now);
    void drawWeatherAndParticles();
    void playFootfalls();
    void rememberFrame(bool drew, double shade);
    // Session end, re-login, zone transition and death (WorldSceneRelogin.cpp,
    // WorldSceneZoneChange.cpp, WorldSceneDeath.cpp).
    bool endSession(App& app);
    bool pollRelogin(App& app);
    void noteZoneChange(std::int64_t now);
    void finishZoneTransition(std::int64_t now);
    void markZoneArrived(std::int64_t now, bool ready);
    bool zoneTransitionActive() const;
    double zoneWaitNotice() const;
    bool zoneCurtainCovering() const;
    double zonePlayerAlpha() const;
    void drawZoneTransition(std::int64_t now);
    game::Vec2 curtainCentre() const;
    void updateDeathScreen(int state);
    void handleOwnDeath();
    void resetCombatState();
    // Steps the feedback director fills in.
    void resetFeedback();
    void updateFeedback();
    void renderUpdateFeedback();
    void stopFeedbackSounds();
    const std::vector<EffectSprite>& spellVisuals() const;
    // Steps the ability, targeting and interaction features fill in.
    void noteAbilityRelease();
    void cancelAbilityUse();
    void updateApproach();
    void updateTargeting();
    void dropPendingInteraction();
    std::optional<std::string_view> selectedTargetId() const;
    void closeQuestDialog();
    void closeStation();
    void closeDistantQuestDialogAndStation();

    // Input (WorldSceneInput.cpp).
    bool controllableCharacter() const;
    void updateKeyboardMovement();
    void clearMovementKeys();
    void applyKeyboardOrder(const game::MovementDecision& order);
    bool isKeyboardWalking() const;
    void walkTo(const game::WalkOrder& order);
    void trackTextFocus();
    ui::Panel* panelAt(float x, float y) const;
    bool closeTopPanel();
    void updateCursor();
    void setMovementKey(SDL_Keycode key, bool down);
    void recomputeDirections();
    bool worldBinding(const SDL_Event& event);
    // Steps the targeting and interaction features fill in.
    bool tabTarget(const SDL_Event& event);
    void worldClick(float x, float y);
    void useAbilitySlot(int slot);
    bool abilityArmed() const;
    void dropArmedAbility();
    void submitChat(const std::string& line);
    // World clicks and interactions (WorldSceneInteraction.cpp), targeting
    // (WorldSceneTargeting.cpp) and the quest dialog (WorldSceneQuestDialog.cpp).
    void interact(const game::Interaction& interaction);
    // Carries out what an approach step asks, from a click or from the per-update approach.
    void applyApproachStep(const game::ApproachStep& step);
    void applyTargetingAction(const game::TargetingAction& action);
    void wireQuestDialog();
    void onQuestDialogue(core::json& payload);
    void wakeChat();

    // Party (WorldSceneParty.cpp).
    void updateParty();
    bool runPartyCommand(const game::ChatCommand& command);
    void onPartyChat(core::json& payload);
    void onPartyFrameClicked(const std::string& characterId);

    // Results (WorldSceneResults.cpp, the combat rows in WorldSceneCombatResults.cpp). Handlers
    // get the payload as a JSON value, JSON text already parsed (null when it did not parse).
    void onResult(std::string_view name, const core::json& payload);
    // After every listener, a result the World does not apply whose texts the scene keeps (the
    // chat, the notices, the quest dialogue): its row takes them out of the payload.
    void takeResult(std::string_view name, core::json& payload);
    void showResultNotifications(std::string_view name, const core::json& payload);
    void forgetEnrage(std::string_view name, const core::json& payload);
    void onCharacterWalkTo(const core::json& payload);
    void onMoveCharacter(const core::json& payload);
    void onSaveAbilityBar(const core::json& payload);
    void onMountFailed(const core::json& payload);
    void onStudyItem(const core::json& payload);
    void onUseConsumable(const core::json& payload);
    void onMoveInventoryItem(const core::json& payload);
    struct ResultRow;
    struct ResultsV1Row;
    static std::span<const ResultRow> resultRows();
    static std::span<const ResultsV1Row> resultsV1Rows();
    void onResultsV1(const core::json& entries);
    void onNoticeMessage(const core::json& message);
    void onSaleGold(const core::json& message);
    void onMarketActionMessage(const core::json& message);
    void onEquipmentActionMessage(const core::json& message);
    void onEquipmentAction(const game::EquipmentActionResult& action);
    void onChatResult(std::string_view name, core::json& payload);
    void onWarZoneAnnounce(core::json& payload);
    void onVitals(const core::json& payload);
    void onCombatText(const core::json& payload);
    void onNpcEnrage(const core::json& payload);
    void onApplyEffect(const core::json& payload);
    void onSkillGain(const core::json& payload);
    void onQuestResult(std::string_view name, const core::json& payload);
    void onCollectionNewEntry(const core::json& payload);
    void onCraftComplete(std::string_view name, const core::json& payload);
    void onGatherStart(std::string_view name, const core::json& payload);
    void onCraftCancelled(const core::json& payload);
    void sayOverOwnCharacter(std::string_view text);

    // Panel management (WorldScenePanels.cpp).
    void playUiSound(const std::string& name);
    template <class F>
    auto clicking(F handler) {
        return [this, handler = std::move(handler)](auto&&... args) mutable {
            playUiSound("ui_click");
            return handler(std::forward<decltype(args)>(args)...);
        };
    }
    void showPanel(ui::Panel* panel);
    void closePanel(ui::Panel* panel);
    void openPanel(ui::Panel* panel);
    void togglePanelWidget(ui::Panel* panel);
    void togglePanel(PanelId id);
    ui::Panel* panelById(PanelId id) const;
    bool isExclusive(const ui::Panel* panel) const;
    bool exclusiveModelOpen(const ui::Panel* panel) const;
    bool blockedByFear();
    bool blockedByRiding();
    void toggleRadar();
    void stepRadarZoom(int delta);
    void saveHudSettings();
    void saveAudioSettings();
    void returnToCharacterSelectFromMenu();
    // The floating panels in their fixed search order.
    std::array<ui::Panel*, 13> floatingPanels() const;

    // The market board (WorldSceneMarket.cpp).
    void openMarket(const game::Interaction& interaction);
    void refreshMarketListings();
    void refreshMyMarketListings();
    void confirmMarketListing(const MarketListRequest& request);
    void confirmMarketCancel(const std::string& listingId, const std::string& itemName);
    void onMarketListings(const core::json& payload);
    void onMyMarketListings(const core::json& payload);
    void onMarketAction(const game::MarketAction& action);
    void expireMarketGates();
    void refreshMarketPanel();
    void postMarketEarnings();
    void dismissClosedMarketPrompt();

    // Crafting stations and farm plots (WorldSceneStations.cpp).
    void openStationPanel(const game::Interaction& interaction);
    void startStationWork();
    void notePendingStationAction(bool sent, const std::string& stationId);
    void clearPendingStationAction();
    void collectAtStation();
    void pickUpStation();
    void refreshStationPanel();
    void closeDistantStation();
    bool ownsTimedStation();
    bool showStationTooltip(float x, float y);

    // Panel refresh (WorldScenePanelRefresh.cpp).
    void updatePanels();
    void updateHoverTooltip();
    bool hovered(const ui::Widget* widget) const;
    void refreshHudFrames();
    void refreshMountButtons();
    bool showAbilityTooltip(const std::string& abilityId, float x, float y);

    // Floating-panel placement (WorldSceneLayout.cpp).
    void layoutPanels();
    float plannedHeight(const ui::Panel& panel) const;
    std::optional<float> placeRightColumns(float W, float top, float bottomLimit);
    float inventoryRoom(float top, float innerY, float bottomLimit,
                        const std::array<ui::Panel*, 2>& underInventory) const;
    void packOtherPanels(float rightLimit, float bottomLimit);

    Services& services;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ZoneArt> zoneArt;
    std::unique_ptr<EffectIcons> effectIcons;
    std::unique_ptr<ReloginFlow> relogin;
    game::KeyboardMovement keyboardMovement;
    std::array<bool, 4> moveDirections{};  // up, down, left, right
    std::array<bool, 8> heldKeys{};        // Up, Down, Left, Right arrows, W, A, S, D
    bool wasControllable = false;
    bool wasFeared = false;
    std::int32_t seenFearCount = 0;
    bool deathHandled = false;
    bool wasInWorld = false;  // the connection was in the world at the last update
    render::Camera worldCamera;
    render::Camera screenCamera;
    render::ViewScale viewScale;
    render::OutputRect viewport;
    std::int32_t zoomLevel = 0;
    App* app = nullptr;
    HudFrameArt frameArt;
    std::unique_ptr<ui::UiRoot> ui;
    NoticeBanner* noticeBanner = nullptr;
    ConnectionOverlay* connectionOverlay = nullptr;
    ReLoginPrompt* reloginPrompt = nullptr;
    EscMenu* escMenu = nullptr;
    DeathScreen* deathScreen = nullptr;
    ui::Panel* loadingPanel = nullptr;
    ui::Label* waitLabel = nullptr;
    bool curtainShown = false;
    EquipmentPanel* equipmentPanel = nullptr;
    InventoryPanel* inventoryPanel = nullptr;
    LootPanel* lootPanel = nullptr;
    MerchantPanel* merchantPanel = nullptr;
    QuestDialogPanel* questDialogPanel = nullptr;
    StationPanel* stationPanel = nullptr;
    MarketPanel* marketPanel = nullptr;
    JournalPanel* journalPanel = nullptr;
    FactionsPanel* factionsPanel = nullptr;
    GuildPanel* guildPanel = nullptr;
    PartyPanel* partyPanel = nullptr;
    PartyFrames* partyFrames = nullptr;
    PartyInvitePrompt* partyInvitePrompt = nullptr;
    AbilitiesPanel* abilitiesPanel = nullptr;
    CharacterSheetPanel* characterSheetPanel = nullptr;
    ChatPanel* chatPanel = nullptr;
    ConfirmPrompt* confirmPrompt = nullptr;
    ui::Tooltip* tooltip = nullptr;
    ui::DragDrop* dragDrop = nullptr;
    PlayerFrame* playerFrame = nullptr;
    TargetFrame* targetFrame = nullptr;
    WarZoneHud* warZoneHud = nullptr;
    RadarHud* radarHud = nullptr;
    ClockHud* clockHud = nullptr;
    std::vector<std::uint32_t> hudTextures;
    game::HudSettings hudSettings;
    NoRepeat<ui::Button>* menuButton = nullptr;
    MainMenu* mainMenu = nullptr;
    AbilityBar* abilityBar = nullptr;
    NoRepeat<BrassButton>* dismountButton = nullptr;
    NoRepeat<SprintButton>* sprintButton = nullptr;
    std::vector<ui::Widget*> openPanels;
    std::unique_ptr<game::LootState> loot;
    std::unique_ptr<game::MerchantModel> merchant;
    std::int32_t merchantStockStamp = 0;
    std::int32_t merchantInventoryStamp = 0;
    std::unique_ptr<game::QuestDialogModel> questDialog;
    core::WallClock wallClock;
    std::unique_ptr<game::StationPanelModel> station;
    game::ConsumableCooldowns consumables;
    std::optional<game::PendingInventoryMove> pendingInventoryMove;
    std::unique_ptr<game::MarketModel> market;
    std::unique_ptr<game::GuildPanelModel> guild;
    std::int32_t guildRosterStamp = 0;  // the World's roster change count last seen
    // The connection's count of sent roster requests when the request under way was queued.
    std::optional<std::int64_t> guildRosterSentMark;
    std::unique_ptr<game::PartyPanelModel> partyState;
    // Texts of the party's system lines not yet handed to the party model.
    std::vector<std::string> partyNotices;
    std::int32_t stationStoreStamp = 0;
    std::int32_t recipeStamp = 0;
    std::int32_t stationInventoryStamp = 0;
    std::int32_t marketInventoryStamp = 0;
    bool stationRebuildWanted = false;
    struct PendingStationAction {
        game::Station station;
        std::int64_t deadline = 0;
    };
    std::optional<PendingStationAction> pendingStationAction;
    struct OwnStationCache {
        std::optional<std::int32_t> stamp;
        std::string ownId;
        bool result = false;
    };
    OwnStationCache ownStationCache;
    std::unique_ptr<game::ChatLog> chatLog;
    bool textFocusActive = false;
    std::int64_t unsentStamp = 0;  // the connection's count of closes
    std::unique_ptr<game::InteractionApproach> approach;
    std::unique_ptr<game::AbilityTargeting> targeting;
    game::TabTargetCycle tabCycle;
    std::int64_t abilityWait = 0;
    std::unique_ptr<game::FloatingTexts> floatingTexts;
    std::int32_t seenArtGeneration = 0;
    std::int32_t seenZoneChangeCount = 0;
    std::unique_ptr<ZoneTransition> zoneTransition;
    std::unique_ptr<render::TransitionEffect> transitionEffect;
    bool frozenFrameShown = false;
    bool drewToTarget = false;
    render::Camera lastCamera;
    double lastDarkness = 0;
    std::vector<render::LightPoint> lastLights;
    game::Vec2 ownScreenPos;
    game::Vec2 curtainStartPos;
    std::unique_ptr<ui::WorldOverlay> worldOverlay;
    std::unique_ptr<ui::OverlayItems> overlayContent;
    game::DarknessByHour darkness;
    std::unique_ptr<game::ParticleSystem> particles;
    std::unique_ptr<WeatherSpawner> weatherEmitters;
    std::unique_ptr<ObjectEmitterTimers> objectEmitters;
    std::unique_ptr<StationEffects> stationEffects;
    std::unique_ptr<LoadingMotes> loadingMotes;
    std::unique_ptr<StaggerEffects> staggerEffects;
    std::unique_ptr<EnrageHighlights> enrageHighlights;
    std::unique_ptr<CleaveCrescents> meleeArcs;
    bool offsetsHandedOver = false;     // the renderer holds shake offsets to take back
    bool highlightsHandedOver = false;  // the renderer holds highlights to take back
    std::unique_ptr<render::DarknessOverlay> darknessOverlay;
    std::unique_ptr<render::ParticleRenderer> particleRenderer;
    std::unique_ptr<render::WorldViewTarget> viewTarget;
    std::vector<render::LightPoint> lights;
    std::array<assets::AssetHandle, 2> weatherImages;  // rain drop, snow flake
    std::array<bool, 2> weatherImageWanted{};
    std::unique_ptr<SoundLoader> soundLoader;
    std::unique_ptr<assets::MusicCache> musicCache;
    std::unique_ptr<CacheTrackSource> trackSource;
    std::int32_t musicStamp = 0;
    std::unique_ptr<FeedbackDirector> feedback;
    std::mt19937 footfallRandom;
    std::unique_ptr<MountFootfalls> movementSounds;
    std::int32_t cursorKind = 0;
    SDL_Cursor* crosshairCursor = nullptr;
    SDL_Cursor* resizeCursor = nullptr;
};

// Every widget the scene adopted, for tests that drive the HUD.
struct WorldScene::Widgets {
    NoticeBanner* noticeBanner;
    ConnectionOverlay* connectionOverlay;
    ReLoginPrompt* reloginPrompt;
    EscMenu* escMenu;
    DeathScreen* deathScreen;
    ui::Panel* loadingPanel;
    ui::Label* waitLabel;
    EquipmentPanel* equipmentPanel;
    InventoryPanel* inventoryPanel;
    LootPanel* lootPanel;
    MerchantPanel* merchantPanel;
    QuestDialogPanel* questDialogPanel;
    StationPanel* stationPanel;
    MarketPanel* marketPanel;
    JournalPanel* journalPanel;
    FactionsPanel* factionsPanel;
    GuildPanel* guildPanel;
    PartyPanel* partyPanel;
    PartyFrames* partyFrames;
    PartyInvitePrompt* partyInvitePrompt;
    AbilitiesPanel* abilitiesPanel;
    CharacterSheetPanel* characterSheetPanel;
    ChatPanel* chatPanel;
    ConfirmPrompt* confirmPrompt;
    ui::Tooltip* tooltip;
    ui::DragDrop* dragDrop;
    PlayerFrame* playerFrame;
    TargetFrame* targetFrame;
    WarZoneHud* warZoneHud;
    RadarHud* radarHud;
    ClockHud* clockHud;
    NoRepeat<ui::Button>* menuButton;
    MainMenu* mainMenu;
    AbilityBar* abilityBar;
    NoRepeat<BrassButton>* dismountButton;
    NoRepeat<SprintButton>* sprintButton;
};

}  // namespace talmire::app
