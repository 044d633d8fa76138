// Panel refresh: once per update, after everything else but the notice banner, the panels and
// HUD widgets get what they show. Each feature adds its steps in their place.
#include "app/world/WorldScene.h"

#include <algorithm>

#include "app/hud/MainMenu.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MarketPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/world/ZoneArt.h"
#include "game/LootState.h"
#include "game/MarketModel.h"
#include "game/MerchantModel.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {

void WorldScene::updatePanels() {
    ui->updateHover();
    mainMenu->refresh(*zoneArt);
    // Panels whose model has closed leave the opening order.
    auto dropWhenClosed = [this](ui::Widget* panel, bool open) {
        if (!open) std::erase(openPanels, panel);
    };
    dropWhenClosed(lootPanel, loot->isOpen());
    dropWhenClosed(merchantPanel, merchant->isOpen());
    dropWhenClosed(marketPanel, market->isOpen());
    updateHoverTooltip();
}

// The item, ability, clock and station tooltips come with their panels.
void WorldScene::updateHoverTooltip() { tooltip->visible = false; }

}  // namespace talmire::app
