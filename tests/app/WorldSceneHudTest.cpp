/*
 * Checks the world scene's HUD without a server. The offline fixture builds or enters a scene and
 * feeds keys and clicks through the app's step loop. Tests then read widget visibility, the panel
 * order, the app's queued scene operations and flags, and the settings files, which are loaded
 * again from disk after each change to show that the HUD saved it. Most tests start from
 * enterScene, and a few use makeScene to examine a scene that was never entered. The last test
 * covers turning a zone's music playlist into the audio layer's form.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "OfflineWorldSceneFixture.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/frontend/LoginScene.h"
#include "app/hud/EscMenu.h"
#include "app/hud/SprintButton.h"
#include "app/hud/WarZoneHud.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/hud/MainMenu.h"
#include "app/hud/RadarHud.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/FactionsPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/session/ConnectionOverlay.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "audio/AudioSettings.h"
#include "audio/ZonePlaylist.h"
#include "core/Files.h"
#include "game/world/ZoneMusic.h"
#include "ui/Button.h"
#include "ui/DragDrop.h"
#include "ui/Panel.h"
#include "ui/Label.h"
#include "ui/Tooltip.h"
#include "app/hud/BrassButton.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using WorldSceneHudTest = OfflineWorldSceneTest;

TEST_F(WorldSceneHudTest, RowCountsAndRadarFollowTheHudSettingsFile) {
    {
        // The first scene shows the row counts and radar state used when no such settings are
        // written.
        WorldScene* scene = enterScene();
        const WorldScene::Widgets w = scene->widgets();
        EXPECT_EQ(w.inventoryPanel->preferredRows(), 4);
        EXPECT_EQ(w.abilitiesPanel->preferredRows(), 6);
        EXPECT_EQ(w.factionsPanel->preferredRows(), 5);
        EXPECT_EQ(w.journalPanel->preferredLines(), 10);
        EXPECT_TRUE(w.radarHud->visible);
        // Clearing the scenes destroys the first scene before the file is written, so the second
        // entry reads the file and not the first scene's state.
        app->scenes.clear();
    }
    // The temporary stream flushes and closes at the end of this statement, before enterScene
    // reads the file.
    std::ofstream(services.hudSettingsPath)
        << R"({"radar_visible": false, "inventory_rows": 7, "abilities_rows": 9, "factions_rows": 3,
              "journal_lines": 12})";
    // Every value written above, including the hidden radar, shows in the second scene.
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    EXPECT_EQ(w.inventoryPanel->preferredRows(), 7);
    EXPECT_EQ(w.abilitiesPanel->preferredRows(), 9);
    EXPECT_EQ(w.factionsPanel->preferredRows(), 3);
    EXPECT_EQ(w.journalPanel->preferredLines(), 12);
    EXPECT_FALSE(w.radarHud->visible);
}

TEST_F(WorldSceneHudTest, WidgetsStartAsPlacedAndTheDragLayerStaysOnTop) {
    // As built, before any frame: the first update raises the loading panel while the art loads.
    auto built = makeScene();
    WorldScene* scene = built.get();
    const WorldScene::Widgets w = scene->widgets();
    // Each listed widget must be hidden straight from construction, and typeid names the one that
    // is not.
    for (const ui::Widget* hidden : {static_cast<const ui::Widget*>(w.loadingPanel),
                                     static_cast<const ui::Widget*>(w.waitLabel),
                                     static_cast<const ui::Widget*>(w.dismountButton),
                                     static_cast<const ui::Widget*>(w.sprintButton),
                                     static_cast<const ui::Widget*>(w.tooltip)}) {
        EXPECT_FALSE(hidden->visible) << typeid(*hidden).name();
    }
    // Pushing the scene and one step enter it and lay it out, after which its anchors and offsets
    // are read.
    app->push(std::move(built));
    step(*app);
    EXPECT_EQ(w.menuButton->anchor, 8);
    EXPECT_EQ(w.menuButton->offset.x, -8);
    EXPECT_EQ(w.menuButton->offset.w, 96);
    EXPECT_EQ(w.warZoneHud->anchor, 2);
    EXPECT_EQ(w.warZoneHud->offset.x, -192);
    EXPECT_EQ(w.warZoneHud->offset.w, 200);
    // The main menu has one row for each entry of kPanelHotkeys.
    EXPECT_EQ(w.mainMenu->rows.size(), kPanelHotkeys.size());

    // Raising panels moves them within the drawing order; the drag layer stays the last child.
    key(*app, SDLK_i);
    key(*app, SDLK_p);
    // The click raises the inventory among the root's children. The drag layer must still come
    // after it, so that a dragged item draws above every panel.
    click(*app, *w.inventoryPanel);
    const auto& children = scene->uiRoot().rootWidget.children;
    EXPECT_EQ(children.back().get(), w.dragDrop);
}

TEST_F(WorldSceneHudTest, ASecondEntryMakesNothingTwiceAndExitLeavesNoTrackSource) {
    WorldScene* scene = enterScene();
    // The texture ids are copied before the exit so that the second entry can be compared against
    // them.
    const std::vector<std::uint32_t> textures = scene->hudTextureIds();
    EXPECT_FALSE(textures.empty()) << "the HUD art of assets_ui loads";
    EXPECT_NE(scene->hudFrameArt().button.texture, 0);
    const assets::MusicCache* cache = scene->music();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(scene->hasTrackSource());

    // onExit drops the track source. Entering again must reuse the same textures and the same
    // music cache, and it brings no new track source because no new cache is made.
    scene->onExit(*app);
    EXPECT_FALSE(scene->hasTrackSource());
    scene->onEnter(*app);
    EXPECT_EQ(scene->hudTextureIds(), textures);
    EXPECT_EQ(scene->music(), cache);
    EXPECT_FALSE(scene->hasTrackSource()) << "the track source comes only with a new music cache";
}

TEST_F(WorldSceneHudTest, DestroyingTheSceneRestoresTheDefaultCursor) {
    WorldScene* scene = enterScene();
    // A hand cursor is set while the scene lives, and destroying the scene through scenes.clear
    // must put the default cursor back. The test frees its own cursor afterwards.
    SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_SetCursor(hand);
    (void)scene;
    app->scenes.clear();
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    SDL_FreeCursor(hand);
}

TEST_F(WorldSceneHudTest, ASceneNeverEnteredIgnoresLogOutAndQuit) {
    // makeScene alone never enters the scene. Sizing the root gives the buttons a layout, so their
    // handlers can run.
    auto scene = makeScene();
    scene->uiRoot().setSize(1280, 720);
    const WorldScene::Widgets w = scene->widgets();
    w.connectionOverlay->logOutButton->onClick();
    w.connectionOverlay->quitButton->onClick();
    w.escMenu->logOutButton->onClick();
    w.escMenu->quitButton->onClick();
    // None of the four handlers may quit or queue a scene change.
    EXPECT_FALSE(app->quitRequested);
    EXPECT_TRUE(app->pendingOps.empty());
}

TEST_F(WorldSceneHudTest, LogOutReturnsToTheLoginWithTheUserNameAndQuitSetsTheFlag) {
    WorldScene* scene = enterScene();
    scene->widgets().escMenu->logOutButton->onClick();
    // Log Out only queues the change, and this step runs it, leaving the login scene on top.
    step(*app);
    LoginScene* login = top<LoginScene>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->userField().text, "ayla");

    // Clearing the scenes gives a fresh entry for the quit path.
    app->scenes.clear();
    scene = enterScene();
    // Quit sets the app's flag at once, with no step needed.
    scene->widgets().connectionOverlay->quitButton->onClick();
    EXPECT_TRUE(app->quitRequested);
}

// "Character select" leaves the world for the character list, the character still chosen, and
// "Fullscreen" switches the window each way.
TEST_F(WorldSceneHudTest, CharacterSelectLeavesForTheListAndFullscreenSwitchesTheWindow) {
    WorldScene* scene = enterScene();
    EscMenu* menu = scene->widgets().escMenu;
    // Reads the window's fullscreen flag straight from SDL after each toggle.
    const auto fullscreen = [&] { return (SDL_GetWindowFlags(app->window) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(fullscreen());
    menu->fullscreenButton->onClick();
    EXPECT_TRUE(fullscreen());
    menu->fullscreenButton->onClick();
    EXPECT_FALSE(fullscreen());

    // The standard account service is swapped in before the click, so the character select scene
    // is built with it.
    services.makeAccountService = Services::standard(services.config, clock, folder->path()).makeAccountService;
    menu->characterSelectButton->onClick();
    // The connection is back to Idle at once, while the scene change stays queued as a single
    // Replace that has not yet run.
    EXPECT_EQ(scene->gameSession().connection.state(), net::GameConnection::State::Idle);
    ASSERT_EQ(app->pendingOps.size(), 1u);
    EXPECT_EQ(app->pendingOps[0].kind, SceneOpKind::Replace);
    auto* select = dynamic_cast<CharacterSelectScene*>(app->pendingOps[0].scene.get());
    ASSERT_NE(select, nullptr);
    // The list opens with the same character chosen, asks the server to release it first and
    // carries no notice.
    EXPECT_EQ(select->selectOptions().characterId, "c-1001");
    EXPECT_TRUE(select->selectOptions().releaseFirst) << "the list asks the server to let the character go first";
    EXPECT_TRUE(select->selectOptions().notice.empty());
}

// Each hotkey toggles its panel (the radar for M), whether or not a character is controllable;
// a repeated key does nothing.
TEST_F(WorldSceneHudTest, HotkeysTogglePanelsAndTheRadar) {
    WorldScene* scene = enterScene();
    for (const PanelHotkey& row : kPanelHotkeys) {
        // The radar is not a panel and is checked after the loop.
        if (row.panel == PanelId::Radar) continue;
        const ui::Panel* panel = scene->panel(row.panel);
        ASSERT_NE(panel, nullptr) << row.title;
        EXPECT_FALSE(panel->visible) << row.title;
        key(*app, row.key);
        EXPECT_TRUE(panel->visible) << row.title;
        // The panel just shown becomes the newest entry of openPanelOrder.
        EXPECT_EQ(scene->openPanelOrder().back(), panel) << row.title;
        // The third argument marks a key repeat, which must leave the panel open.
        key(*app, row.key, true);
        EXPECT_TRUE(panel->visible) << row.title << " repeated";
        key(*app, row.key);
        EXPECT_FALSE(panel->visible) << row.title;
    }
    // Every panel was closed again, so no open panel is left in the order.
    EXPECT_TRUE(scene->openPanelOrder().empty());

    // M both hides the radar and saves radarVisible to the settings file, and a second M restores
    // both.
    key(*app, SDLK_m);
    EXPECT_FALSE(scene->widgets().radarHud->visible);
    EXPECT_FALSE(game::HudSettings::load(services.hudSettingsPath).radarVisible);
    key(*app, SDLK_m);
    EXPECT_TRUE(scene->widgets().radarHud->visible);
    EXPECT_TRUE(game::HudSettings::load(services.hudSettingsPath).radarVisible);
}

TEST_F(WorldSceneHudTest, EscapeClosesTheMenuThenTheNewestPanelThenOpensTheEscapeMenu) {
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    // The inventory is opened before the abilities panel, so the abilities panel is the newer one.
    key(*app, SDLK_i);
    key(*app, SDLK_k);
    click(*app, *w.menuButton);
    ASSERT_TRUE(w.mainMenu->visible);

    // Each row gives the expected visibility after the next Escape. The menu closes first, then
    // the newest panel, then the older one, and only then does the escape menu open.
    struct Case {
        const char* after;
        bool menu, inventory, abilities, escMenu;
    } cases[] = {
        {"first Escape", false, true, true, false},
        {"second Escape", false, true, false, false},
        {"third Escape", false, false, false, false},
        {"fourth Escape", false, false, false, true},
    };
    for (const Case& c : cases) {
        key(*app, SDLK_ESCAPE);
        EXPECT_EQ(w.mainMenu->visible, c.menu) << c.after;
        EXPECT_EQ(w.inventoryPanel->visible, c.inventory) << c.after;
        EXPECT_EQ(w.abilitiesPanel->visible, c.abilities) << c.after;
        EXPECT_EQ(w.escMenu->visible, c.escMenu) << c.after;
    }
    // With the repeat flag set, Escape leaves the open escape menu as it is.
    key(*app, SDLK_ESCAPE, true);
    EXPECT_TRUE(w.escMenu->visible) << "a held Escape does nothing more";
    key(*app, SDLK_ESCAPE);
    EXPECT_FALSE(w.escMenu->visible);
}

// A click on a HUD button sounds "ui_click"; a window or the escape menu sounds "ui_popup_open" as
// it opens and "ui_popup_close" as it closes. Each sound is loaded under its own name as its bytes.
TEST_F(WorldSceneHudTest, ClicksAndTheEscapeMenuSound) {
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    // The sound recorder exists only when the fixture set one up.
    ASSERT_NE(sounds, nullptr);
    for (const char* name : {"ui_click", "ui_popup_open", "ui_popup_close"}) app->sound->loadSound(name, name, {});

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> heard;
    } cases[] = {
        {"the menu button", [&] { click(*app, *w.menuButton); }, {"ui_click"}},
        {"a menu row opening the inventory", [&] { click(*app, *w.mainMenu->rows[1]); }, {"ui_click", "ui_popup_open"}},
        {"Escape closing the inventory", [&] { key(*app, SDLK_ESCAPE); }, {"ui_popup_close"}},
        {"Escape opening the escape menu", [&] { key(*app, SDLK_ESCAPE); }, {"ui_popup_open"}},
        {"Escape closing it", [&] { key(*app, SDLK_ESCAPE); }, {"ui_popup_close"}},
    };
    for (const Case& c : cases) {
        // The recorder is cleared before each case so that each case sees only the sounds its own
        // action starts.
        sounds->starts.clear();
        c.act();
        EXPECT_EQ(sounds->started(), c.heard) << c.what;
    }
    EXPECT_FALSE(w.escMenu->visible);
}

TEST_F(WorldSceneHudTest, MainMenuRowsTogglePanelsAndFollowTheirState) {
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    click(*app, *w.menuButton);
    ASSERT_TRUE(w.mainMenu->visible);
    click(*app, *w.mainMenu->rows[1]);  // Inventory
    EXPECT_TRUE(w.inventoryPanel->visible);
    EXPECT_FALSE(w.mainMenu->visible) << "a chosen row closes the menu";
    click(*app, *w.menuButton);
    // Reopening the menu shows the rows' state: row 1 is selected for the open inventory and row 8
    // for the shown radar.
    EXPECT_TRUE(w.mainMenu->rows[1]->selected);
    EXPECT_TRUE(w.mainMenu->rows[8]->selected) << "the radar row follows the radar setting";
    // The radar row toggles the radar like M does and saves the setting.
    click(*app, *w.mainMenu->rows[8]);
    EXPECT_FALSE(w.radarHud->visible);
    EXPECT_FALSE(game::HudSettings::load(services.hudSettingsPath).radarVisible);
}

TEST_F(WorldSceneHudTest, ShowingRaisesAndRemembersAndClosingCancelsADrag) {
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    key(*app, SDLK_i);
    key(*app, SDLK_c);
    key(*app, SDLK_p);
    // The order follows the key presses: i, then c, then p.
    EXPECT_EQ(scene->openPanelOrder(),
              (std::vector<ui::Widget*>{w.inventoryPanel, w.equipmentPanel, w.characterSheetPanel}));
    // A click on a panel raises it before the widget under the pointer sees the click.
    click(*app, *w.inventoryPanel);
    // The raised inventory moves to the end, and the other panels keep their relative order.
    EXPECT_EQ(scene->openPanelOrder(),
              (std::vector<ui::Widget*>{w.equipmentPanel, w.characterSheetPanel, w.inventoryPanel}));

    // A drag begun directly with an inventory item. Pressing c again closes the equipment panel,
    // which drops the held item and removes that panel from the order.
    w.dragDrop->begin(10, 10, {"inventory_item", "x", {}});
    ASSERT_TRUE(w.dragDrop->holding());
    key(*app, SDLK_c);
    EXPECT_FALSE(w.dragDrop->holding());
    EXPECT_EQ(scene->openPanelOrder(), (std::vector<ui::Widget*>{w.characterSheetPanel, w.inventoryPanel}));
}

TEST_F(WorldSceneHudTest, EscapeMenuControlsChangeAndSaveTheirSettings) {
    WorldScene* scene = enterScene();
    const WorldScene::Widgets w = scene->widgets();
    key(*app, SDLK_ESCAPE);
    ASSERT_TRUE(w.escMenu->visible);
    EXPECT_EQ(w.escMenu->guildTagsButton->label, "Guild tags: On");

    // Each toggle updates its label and writes its file at once, as the reload after each click
    // shows.
    click(*app, *w.escMenu->guildTagsButton);
    EXPECT_EQ(w.escMenu->guildTagsButton->label, "Guild tags: Off");
    EXPECT_FALSE(game::HudSettings::load(services.hudSettingsPath).showGuildTags);

    click(*app, *w.escMenu->muteButton);
    EXPECT_EQ(w.escMenu->muteButton->label, "Unmute");
    EXPECT_TRUE(audio::loadAudioSettings(services.audioSettingsPath).muted);
    click(*app, *w.escMenu->muteMusicButton);
    EXPECT_TRUE(audio::loadAudioSettings(services.audioSettingsPath).musicMuted);
    click(*app, *w.escMenu->quietButton);
    EXPECT_TRUE(audio::loadAudioSettings(services.audioSettingsPath).quietInBackground);
    EXPECT_EQ(w.escMenu->quietButton->label, "Quiet in background: On");

    // A slider drag changes the volume at once and saves only the committed value.
    w.escMenu->masterSlider->onChange(0.25f, false);
    // false marks a drag still in progress: the live volume is 0.25 while the file keeps 1.0.
    EXPECT_FLOAT_EQ(app->sound->currentSettings().volume, 0.25f);
    EXPECT_FLOAT_EQ(audio::loadAudioSettings(services.audioSettingsPath).volume, 1.0f);
    // true commits the value, and only then is it written to the file.
    w.escMenu->masterSlider->onChange(0.5f, true);
    EXPECT_FLOAT_EQ(audio::loadAudioSettings(services.audioSettingsPath).volume, 0.5f);
    w.escMenu->musicSlider->onChange(0.3f, true);
    EXPECT_FLOAT_EQ(audio::loadAudioSettings(services.audioSettingsPath).musicVolume, 0.3f);

    // Quit from the escape menu sets the same flag as the overlay's quit.
    click(*app, *w.escMenu->quitButton);
    EXPECT_TRUE(app->quitRequested);
}

TEST(ZonePlaylist, TracksGoUnderTheMusicFolderInTheirOrder) {
    game::MusicPlaylist playlist;
    playlist.playlist_id = "mistvale_day";
    playlist.shuffle = false;
    playlist.gap_min_ms = 1000;
    playlist.gap_max_ms = 5000;
    playlist.fade_in_ms = 1500;
    playlist.fade_out_ms = 2500;
    // The last field becomes gainDb, so the first track carries -3.5 dB.
    playlist.tracks.push_back({"dawn", "mistvale/dawn.ogg", "Dawn", "", std::nullopt, -3.5});
    playlist.tracks.push_back({"dusk", "dusk.ogg", "Dusk", "", 120.0, 0});
    // The playlist's id, shuffle flag, gaps and fades carry over unchanged.
    const audio::ZonePlaylist out = toZonePlaylist(playlist);
    EXPECT_EQ(out.playlistId, "mistvale_day");
    EXPECT_FALSE(out.shuffle);
    EXPECT_EQ(out.gapMinMs, 1000);
    EXPECT_EQ(out.gapMaxMs, 5000);
    EXPECT_EQ(out.fadeInMs, 1500);
    EXPECT_EQ(out.fadeOutMs, 2500);
    ASSERT_EQ(out.tracks.size(), 2u);
    EXPECT_EQ(out.tracks[0].id, "dawn");
    // The music folder is put in front of every track path, with or without a subfolder:
    // mistvale/dawn.ogg becomes audio/music/mistvale/dawn.ogg and dusk.ogg becomes
    // audio/music/dusk.ogg.
    EXPECT_EQ(out.tracks[0].file, "audio/music/mistvale/dawn.ogg");
    EXPECT_FLOAT_EQ(out.tracks[0].gainDb, -3.5f);
    EXPECT_EQ(out.tracks[1].file, "audio/music/dusk.ogg");
}

}  // namespace
}  // namespace talmire::app
