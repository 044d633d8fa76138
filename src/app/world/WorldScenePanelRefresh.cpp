// Panel refresh: once per update, after everything else but the notice banner, the panels and
// HUD widgets get what they show. Each feature adds its steps in their place.
#include "app/world/WorldScene.h"

#include <algorithm>

#include "app/hud/AbilityBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ClockHud.h"
#include "app/hud/ClockIcon.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/MainMenu.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarHud.h"
#include "app/hud/SprintButton.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
#include "app/App.h"
#include "app/Services.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/AbilityList.h"
#include "app/panels/AbilitySlotRow.h"
#include "app/panels/AbilityTooltip.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/session/GameSession.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MarketPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/panels/StationPanel.h"
#include "app/panels/QuestDialogPanel.h"
#include "app/session/ZoneArt.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/items/PendingInventoryMove.h"
#include "game/play/StationPanelModel.h"
#include "game/play/QuestDialogModel.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// The order matters. Gates and the pending inventory move expire before the panels read state. The
// opening order drops closed models before layoutPanels places the panels, and the hover tooltip
// is chosen last, after layout has moved the panels.
void WorldScene::updatePanels() {
    expireMarketGates();
    game::expireInventoryMove(pendingInventoryMove, services.clock->now());
    refreshInventoryPanels();
    // The character sheet is fed only while it is visible.
    if (characterSheetPanel->visible)
        characterSheetPanel->setCharacter(session->world.myCharacter(), session->world.effects);
    refreshJournal();
    refreshFactions();
    updateGuildPanel();
    updateParty();
    lootPanel->refresh(*loot);
    questDialogPanel->refresh(*questDialog);
    refreshMerchant();
    refreshStationPanel();
    refreshMarketPanel();
    abilitiesPanel->refresh(session->world, zoneArt.get());
    showGuildNotices();
    postMarketEarnings();
    showStandingChanges();
    // The guild and party chat tabs show only while the world has a guild or a party.
    chatPanel->setGuildTabShown(session->world.guild.has_value());
    chatPanel->setPartyTabShown(session->world.party.has_value());
    ui->updateHover();
    chatPanel->refresh(*chatLog);
    // A run that pictures the world shows the chat whole, however long the world takes to be ready.
    if (services.screenshotHook) wakeChat();
    refreshHudFrames();
    mainMenu->refresh(*zoneArt);
    abilityBar->refresh(session->world, *zoneArt);
    refreshMountButtons();
    // Panels whose model has closed leave the opening order.
    auto dropWhenClosed = [this](ui::Widget* panel, bool open) {
        // std::erase removes every occurrence of the panel from openPanels. The decision uses the
        // model's open flag, and the panel's visible field is not changed here.
        if (!open) std::erase(openPanels, panel);
    };
    dropWhenClosed(lootPanel, loot->isOpen());
    dropWhenClosed(merchantPanel, merchant->isOpen());
    dropWhenClosed(questDialogPanel, questDialog->open);
    dropWhenClosed(stationPanel, station->isOpen());
    dropWhenClosed(marketPanel, market->isOpen());
    // Prompts about items that are gone, or about a market that has closed, are dismissed before
    // layout.
    dismissGoneItemPrompt();
    dismissClosedMarketPrompt();
    layoutPanels();
    updateHoverTooltip();
}

// The unit frames, the war-zone HUD, the radar and the clock.
void WorldScene::refreshHudFrames() {
    const game::World& world = session->world;
    playerFrame->setCharacter(world.myCharacter());
    deathScreen->fitToScreen(ui->rootWidget.rect);
    const std::optional<std::string>& target = targeting->target;
    // A target id that names no character in the world gives nullptr, which the frame receives as
    // having no character.
    targetFrame->setCharacter(target ? world.findCharacter(*target) : nullptr);
    const std::int64_t now = services.clock->now();
    warZoneHud->refresh(world.warZone, now);
    // The radar refreshes only when an app exists, since it draws through app->renderer, and only
    // while the radar is shown.
    if (app != nullptr && radarHud->visible)
        radarHud->refresh(world, target, hudSettings.radarZoomLevel, *zoneArt, *app->renderer);
    clockHud->refresh(world.worldTime, *zoneArt);
}

// "Dismount" and "Sprint" show while the own character rides; the sprint meter fills the button.
void WorldScene::refreshMountButtons() {
    const game::World& world = session->world;
    const game::Character* me = world.myCharacter();
    // With no own character, or one that is not mounted, both buttons hide and the meter is left
    // as it was.
    const bool riding = me != nullptr && me->mounted;
    dismountButton->visible = riding;
    if (!riding) {
        sprintButton->visible = false;
        return;
    }
    sprintButton->visible = true;
    bool sprinting = me->sprinting;
    std::int64_t level = 0;
    double fraction = 0;
    // When a sprint meter exists, its sprinting flag overrides the character's.
    if (world.sprintMeter) {
        sprinting = world.sprintMeter->sprinting;
        level = world.sprintMeter->levelAt(services.clock->now());
        // A meter without a maximum is empty rather than 0 / 0.
        if (world.sprintMeter->max_ms > 0)
            fraction = static_cast<double>(level) / static_cast<double>(world.sprintMeter->max_ms);
    }
    // For example, level 2500 with max_ms 10000 gives a meter of 0.25. Clamping keeps a level
    // outside 0..max_ms within 0..1.
    sprintButton->meter = std::clamp(fraction, 0.0, 1.0);
    sprintButton->sprinting = sprinting;
    // The button is enabled while sprinting, or once the level reaches start_ms. For example,
    // level 2500 against start_ms 3000, not sprinting, is disabled. Without a meter, it is enabled
    // only while the character is sprinting.
    sprintButton->enabled = sprinting || (world.sprintMeter && level >= world.sprintMeter->start_ms);
}

// Shows the ability's tooltip at (x, y); false when the ability is not known.
bool WorldScene::showAbilityTooltip(const std::string& abilityId, float x, float y) {
    // False for an empty id or an unknown ability lets the caller try its next tooltip source.
    if (abilityId.empty()) return false;
    const game::World& world = session->world;
    const game::AbilityDef* ability = world.findAbility(abilityId);
    if (ability == nullptr) return false;
    double skill = 0;
    // The skill stays 0 without an own character or when skillIndex gives a negative index for the
    // ability's skill type.
    if (const game::Character* me = world.myCharacter()) {
        const std::int32_t index = game::skillIndex(ability->skill_type);
        if (index >= 0) skill = static_cast<double>(me->skills[static_cast<std::size_t>(index)]);
    }
    tooltip->show(abilityTooltipLines(*ability, skill), x, y);
    return true;
}

// The pointer rests on the widget, and the widget is shown.
bool WorldScene::hovered(const ui::Widget* widget) const { return ui->hover() == widget && widget->isShown(); }

// The station tooltip comes with its panel.
void WorldScene::updateHoverTooltip() {
    // Sources are tried in a fixed order: item, ability list row, slot row, ability bar, clock
    // icons, then station. The first one that shows a tooltip returns, and if none does, the
    // tooltip is hidden.
    if (showItemTooltip()) return;
    const float x = ui->pointerX, y = ui->pointerY;
    if (hovered(abilitiesPanel->list)) {
        // A negative row means the pointer is over no row.
        const int row = abilitiesPanel->list->rowAt(x, y);
        const auto& entries = abilitiesPanel->list->entries();
        if (row >= 0 && showAbilityTooltip(entries[static_cast<std::size_t>(row)].abilityId, x, y)) return;
    }
    if (hovered(abilitiesPanel->slotRow)) {
        const int slot = abilitiesPanel->slotRow->slotAt(x, y);
        // Slot 0 is taken as no slot; slot n is read from views[n - 1].
        if (slot != 0) {
            const AbilitySlotView& view = abilitiesPanel->slotRow->views[static_cast<std::size_t>(slot - 1)];
            if (showAbilityTooltip(view.abilityId, x, y)) return;
        }
    }
    if (hovered(abilityBar)) {
        const int n = abilityBar->slotAt(x, y);
        if (n != 0 && showAbilityTooltip(abilityBar->slot(n).abilityId, x, y)) return;
    }
    for (const ClockIcon* icon : {clockHud->seasonIconWidget, clockHud->timeIconWidget}) {
        // A clock icon with empty tooltip text shows nothing and does not end the search.
        if (hovered(icon) && !icon->tooltip.empty()) {
            tooltip->show({icon->tooltip}, x, y);
            return;
        }
    }
    if (showStationTooltip(x, y)) return;
    tooltip->visible = false;
}

}  // namespace talmire::app
