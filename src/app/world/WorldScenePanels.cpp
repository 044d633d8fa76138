// Panel management: opening, closing and raising the floating panels, the radar toggle, the
// click sounds and the saving of the HUD and audio settings.
#include "app/world/WorldScene.h"

#include <algorithm>

#include "app/App.h"
#include "app/Services.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/EscMenu.h"
#include "app/hud/NoticeBanner.h"
#include "app/hud/RadarHud.h"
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
#include "app/session/GameSession.h"
#include "core/Log.h"
#include "game/hud/RadarModel.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/play/QuestDialogModel.h"
#include "game/play/StationPanelModel.h"
#include "ui/Button.h"
#include "ui/DragDrop.h"
#include "ui/UiRoot.h"

namespace talmire::app {

void WorldScene::playUiSound(const std::string& name) {
    // This is silent when there is no app or no sound system.
    if (app && app->sound) app->sound->play(name);
}

std::array<ui::Panel*, 13> WorldScene::floatingPanels() const {
    return {equipmentPanel, inventoryPanel, lootPanel,           merchantPanel, questDialogPanel,
            stationPanel,   marketPanel,    abilitiesPanel,      characterSheetPanel,
            journalPanel,   factionsPanel,  guildPanel,          partyPanel};
}

// The merchant, quest dialog, station and market panels exclude each other; each is open while
// its model is.
bool WorldScene::isExclusive(const ui::Panel* panel) const {
    // Only these four panels take part in the exclusion done in showPanel.
    return panel == merchantPanel || panel == questDialogPanel || panel == stationPanel || panel == marketPanel;
}

bool WorldScene::exclusiveModelOpen(const ui::Panel* panel) const {
    // Panels other than the four exclusive ones report false.
    if (panel == merchantPanel) return merchant->isOpen();
    if (panel == questDialogPanel) return questDialog->open;
    if (panel == stationPanel) return station->isOpen();
    if (panel == marketPanel) return market->isOpen();
    return false;
}

void WorldScene::showPanel(ui::Panel* panel) {
    if (isExclusive(panel)) {
        // At most one other exclusive panel is closed; the loop stops after the first whose model
        // is open.
        for (ui::Panel* other : {static_cast<ui::Panel*>(merchantPanel), static_cast<ui::Panel*>(questDialogPanel),
                                 static_cast<ui::Panel*>(stationPanel), static_cast<ui::Panel*>(marketPanel)}) {
            if (other != panel && exclusiveModelOpen(other)) {
                closePanel(other);
                break;
            }
        }
    }
    // Erasing before pushing keeps each panel once in openPanels, with the most recently shown at
    // the end.
    std::erase(openPanels, panel);
    openPanels.push_back(panel);
    // showPanel does not set visible; openPanel does that before calling it.
    ui->moveChildTo(panel, menuButton);
}

void WorldScene::closePanel(ui::Panel* panel) {
    // The close sound plays only for a visible panel, so closing a hidden one is silent.
    if (panel->visible) playUiSound("ui_popup_close");
    std::erase(openPanels, panel);
    // Closing a model-backed panel also closes its model, and closing the market dismisses a
    // market prompt so its accept callback cannot run.
    if (panel == lootPanel) {
        loot->close();
    } else if (panel == merchantPanel) {
        merchant->close();
    } else if (panel == questDialogPanel) {
        closeQuestDialog();
    } else if (panel == stationPanel) {
        closeStation();
    } else if (panel == marketPanel) {
        market->close();
        if (confirmPrompt->visible && concernsMarket(confirmPrompt->purpose)) {
            confirmPrompt->dismiss();
        }
    }
    panel->visible = false;
    // Every close cancels any drag that is being held.
    if (dragDrop->holding()) dragDrop->cancel();
}

void WorldScene::openPanel(ui::Panel* panel) {
    panel->visible = true;
    showPanel(panel);
    playUiSound("ui_popup_open");
    // Opening the journal requests both the quest log and the collection journal each time.
    if (panel == journalPanel) {
        session->requestQuestLog();
        session->requestCollectionJournal();
    }
}

void WorldScene::togglePanelWidget(ui::Panel* panel) {
    if (panel->visible) {
        closePanel(panel);
    } else {
        openPanel(panel);
    }
}

void WorldScene::togglePanel(PanelId id) {
    // Any PanelId that panelById maps to nullptr toggles the radar instead.
    if (ui::Panel* panel = panelById(id)) {
        togglePanelWidget(panel);
    } else {
        toggleRadar();
    }
}

ui::Panel* WorldScene::panelById(PanelId id) const {
    switch (id) {
        case PanelId::Character: return characterSheetPanel;
        case PanelId::Inventory: return inventoryPanel;
        case PanelId::Equipment: return equipmentPanel;
        case PanelId::Abilities: return abilitiesPanel;
        case PanelId::Journal: return journalPanel;
        case PanelId::Factions: return factionsPanel;
        case PanelId::Guild: return guildPanel;
        case PanelId::Party: return partyPanel;
        default: return nullptr;
    }
}

bool WorldScene::blockedByFear() {
    // These blockers return true after showing a banner, and the caller should then abort the
    // action.
    if (!session->world.isFeared()) return false;
    noticeBanner->show("You are too frightened to do that.");
    return true;
}

bool WorldScene::blockedByRiding() {
    const game::Character* own = session->world.myCharacter();
    if (!own || !own->mounted) return false;
    noticeBanner->show("You can't do that while riding.");
    return true;
}

void WorldScene::toggleRadar() {
    // The setting and the widget's visibility are kept equal, and the setting is saved on every
    // toggle.
    hudSettings.radarVisible = !hudSettings.radarVisible;
    radarHud->visible = hudSettings.radarVisible;
    saveHudSettings();
}

void WorldScene::stepRadarZoom(int delta) {
    const int level = game::stepRadarZoom(hudSettings.radarZoomLevel, delta);
    // Nothing is saved when the step leaves the zoom level unchanged.
    if (level == hudSettings.radarZoomLevel) return;
    hudSettings.radarZoomLevel = level;
    saveHudSettings();
}

void WorldScene::saveHudSettings() {
    auto saved = game::HudSettings::save(services.hudSettingsPath, hudSettings);
    // A failed save is only logged; the in-memory settings stay as they are.
    if (!saved) core::log(core::kWarn, "hud settings: " + saved.error());
}

void WorldScene::saveAudioSettings() {
    if (!app || !app->sound) return;
    app->sound->saveSettings(services.audioSettingsPath);
    // The escape menu is reseeded with the current audio settings after they are saved.
    escMenu->setAudioSettings(app->sound->currentSettings());
}

void WorldScene::returnToCharacterSelectFromMenu() {
    // Without an app, nothing happens. An empty string is passed as the last argument.
    if (app) returnToCharacterSelect(*app, services, *session, std::string());
}

}  // namespace talmire::app
