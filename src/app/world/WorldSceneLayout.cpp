// Floating-panel placement: every update the visible floating panels are placed anew, the
// equipment, inventory, loot and abilities windows in two columns at the right edge, the others
// packed in columns that grow leftwards from there.
#include "app/world/WorldScene.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/hud/ChatPanel.h"
#include "app/hud/ClockHud.h"
#include "app/hud/PartyFrames.h"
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
#include "app/world/PanelPacker.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/play/QuestDialogModel.h"
#include "game/play/StationPanelModel.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

constexpr float kLayoutGap = 8;
constexpr float kTop = 124;
constexpr float kTopUnderRadar = 200;
constexpr float kBottomMargin = 80;  // the HUD strip: 8 + 64 + 8
constexpr float kInnerColumnX = -280;
constexpr float kOuterColumnX = -8;
// The abilities window is planned at its default height; it shrinks to what is left later.
constexpr float kAbilitiesPlanHeight = 320;
constexpr float kPackHeight = 306;
constexpr float kExchangePackHeight = 450;
constexpr float kQuestDialogPackHeight = 380;

// Anchored at the top right: x is the distance from the root's right edge to the panel's.
void placeTopRight(ui::Panel& panel, float x, float y) {
    panel.anchor = 2;
    panel.offset.x = x;
    panel.offset.y = y;
}

// The two right-hand columns as they fill: the next free y of each and the leftmost edge reached.
struct RightColumns {
    float innerY = 0;
    float outerY = 0;
    std::optional<float> leftEdge;

    void reachLeft(float left) { leftEdge = leftEdge ? std::min(*leftEdge, left) : left; }
};

// The radar's and the chat's rectangles in root pixels, which the packer keeps clear of.
ui::Rect radarArea(float W) {
    const ui::Rect place = RadarHud::kPlace;
    return {W + place.x - place.w, place.y, place.w, place.h};
}
ui::Rect chatArea(float H) {
    const ui::Rect place = ChatPanel::kPlace;
    return {place.x, H + place.y - place.h, place.w, place.h};
}

}  // namespace

void WorldScene::layoutPanels() {
    const float W = ui->rootWidget.rect.w;
    const float H = ui->rootWidget.rect.h;
    const float bottomLimit = H - kBottomMargin;
    const bool radar = hudSettings.radarVisible;
    clockHud->setCompact(!radar);
    const std::optional<float> leftEdge = placeRightColumns(W, radar ? kTopUnderRadar : kTop, bottomLimit);
    packOtherPanels(leftEdge.value_or(W) - kLayoutGap, bottomLimit);
    partyFrames->keepOnScreen(W, H);
}

float WorldScene::plannedHeight(const ui::Panel& panel) const {
    return &panel == abilitiesPanel ? kAbilitiesPlanHeight : panel.offset.h;
}

// The two right-hand columns: the equipment inside, the inventory outside, the loot and the
// abilities windows under whichever leaves them room. Returns the leftmost edge they reach.
std::optional<float> WorldScene::placeRightColumns(float W, float top, float bottomLimit) {
    RightColumns columns{top, top, std::nullopt};
    const std::array<ui::Panel*, 2> underInventory = {lootPanel, abilitiesPanel};
    if (equipmentPanel->visible) {
        placeTopRight(*equipmentPanel, kInnerColumnX, top);
        columns.innerY = top + equipmentPanel->offset.h + kLayoutGap;
        columns.reachLeft(W + kInnerColumnX - equipmentPanel->offset.w);
    }
    if (inventoryPanel->visible) {
        inventoryPanel->fitToHeight(inventoryRoom(top, columns.innerY, bottomLimit, underInventory));
        placeTopRight(*inventoryPanel, kOuterColumnX, top);
        columns.outerY = top + inventoryPanel->offset.h + kLayoutGap;
        columns.reachLeft(W + kOuterColumnX - inventoryPanel->offset.w);
    }
    for (ui::Panel* panel : underInventory) {
        if (!panel->visible) continue;
        const bool inner = columns.outerY > columns.innerY && columns.innerY + plannedHeight(*panel) <= bottomLimit;
        float& nextY = inner ? columns.innerY : columns.outerY;
        if (panel == abilitiesPanel) abilitiesPanel->fitToHeight(bottomLimit - nextY);
        const float x = inner ? kInnerColumnX : kOuterColumnX;
        placeTopRight(*panel, x, nextY);
        nextY += panel->offset.h + kLayoutGap;
        columns.reachLeft(W + x - panel->offset.w);
    }
    return columns.leftEdge;
}

// The inventory gives up rows for the windows that will not fit in the inner column.
float WorldScene::inventoryRoom(float top, float innerY, float bottomLimit,
                                const std::array<ui::Panel*, 2>& underInventory) const {
    float available = bottomLimit - top;
    float y = innerY;
    for (const ui::Panel* panel : underInventory) {
        if (!panel->visible) continue;
        const float h = plannedHeight(*panel);
        if (y + h <= bottomLimit) {
            y += h + kLayoutGap;
        } else {
            available -= h + kLayoutGap;
        }
    }
    return available;
}

// Every other open panel goes to the packer, in a fixed order.
void WorldScene::packOtherPanels(float rightLimit, float bottomLimit) {
    struct Packed {
        ui::Panel* panel;
        bool included;
        float height;
        bool resizable;
    };
    const std::array<Packed, 9> table = {{
        {merchantPanel, merchant->isOpen(), kExchangePackHeight, false},
        {questDialogPanel, questDialog->open, kQuestDialogPackHeight, false},
        {stationPanel, station->isOpen(), kExchangePackHeight, false},
        {marketPanel, market->isOpen(), kExchangePackHeight, false},
        {characterSheetPanel, characterSheetPanel->visible, kPackHeight, false},
        {journalPanel, journalPanel->visible, kPackHeight, true},
        {factionsPanel, factionsPanel->visible, kPackHeight, true},
        {guildPanel, guildPanel->visible, kPackHeight, false},
        {partyPanel, partyPanel->visible, kPackHeight, false},
    }};
    std::vector<PanelPacker::Item> items;
    std::vector<ui::Panel*> packed;
    items.reserve(table.size());
    packed.reserve(table.size());
    for (const Packed& row : table) {
        if (!row.included) continue;
        items.push_back({static_cast<std::int32_t>(items.size()), row.panel->offset.w, row.height, row.resizable});
        packed.push_back(row.panel);
    }

    const float W = ui->rootWidget.rect.w;
    const float H = ui->rootWidget.rect.h;
    PanelPacker::Area area;
    area.W = W;
    area.H = H;
    area.top = kTop;
    area.radarVisible = hudSettings.radarVisible;
    area.radar = radarArea(W);
    area.chat = chatArea(H);
    area.bottomLimit = bottomLimit;
    for (const PanelPacker::Placement& p : PanelPacker::pack(rightLimit, area, items)) {
        ui::Panel& panel = *packed[static_cast<std::size_t>(p.index)];
        if (&panel == journalPanel) journalPanel->fitToHeight(p.height);
        if (&panel == factionsPanel) factionsPanel->fitToHeight(p.height);
        placeTopRight(panel, panel.offset.w + p.x - W, p.y);
    }
}

}  // namespace talmire::app
