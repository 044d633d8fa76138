// The item panels in the world scene: the inventory, equipment, loot and merchant callbacks, the
// drag and drop between the inventory and the equipment, their refresh steps, the item tooltips
// and the loot results.
#include "app/world/WorldScene.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/Services.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/NoticeBanner.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/ItemSlots.h"
#include "app/panels/LootPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "game/items/Inventory.h"
#include "game/items/LootState.h"
#include "game/items/MerchantModel.h"
#include "game/world/MessageRecords.h"
#include "game/records/ObjectReader.h"
#include "ui/DragDrop.h"
#include "ui/Painter.h"
#include "ui/SlotGrid.h"
#include "ui/Theme.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Drag payloads from the inventory grid carry this kind; draggedInventoryItem accepts only
// payloads of it.
constexpr const char* kInventoryPayload = "inventory_item";

}  // namespace

void WorldScene::wireItemPanels() {
    inventoryPanel->onEquip = [this](const std::string& id) { session->requestEquipItem(id, false); };
    inventoryPanel->onDrop = [this](const std::string& id) {
        // Dropping is refused while feared; placing a station is also refused while riding.
        if (blockedByFear()) return;
        session->requestCharacterInventoryItemDrop(id);
    };
    inventoryPanel->onPlace = [this](const std::string& type) {
        if (blockedByFear() || blockedByRiding()) return;
        session->requestPlaceStation(type);
    };
    inventoryPanel->onStudy = [this](const game::InventoryItem& item) { confirmStudy(item); };
    inventoryPanel->onSummonMount = [this](const std::string& id) { session->requestSummonMount(id); };
    inventoryPanel->onUseConsumable = [this](const std::string& id) {
        // The consumable request goes out only when the throttle allows it at the current time.
        if (consumables.mayRequest(services.clock->now())) session->requestUseConsumable(id);
    };
    equipmentPanel->onUnequip = [this](const std::string& slot) { session->requestUnequipItem(slot); };
    // The request flips the server's state, so it always asks for the opposite of what the
    // character shows, whatever the switch says.
    equipmentPanel->onHideHelmChanged = [this](bool) {
        const game::Character* own = session->world.myCharacter();
        // No character gives true; a shown hidden helm gives false, so the request asks for the
        // helm to be shown.
        session->requestSetHideHelm(!(own != nullptr && own->hide_helm));
    };
    lootPanel->onTake = [this](const std::string& id) {
        // A take is ignored when no corpse is open, so corpse() is read only with one open, and
        // while feared.
        if (!loot->isOpen() || blockedByFear()) return;
        session->requestLootCorpseItem(loot->corpse()->corpse_id, id);
    };
    lootPanel->onClose = [this] { closePanel(lootPanel); };
    merchantPanel->onTrade = [this](game::MerchantTab mode, const std::string& id, long long quantity) {
        if (!merchant->isOpen() || blockedByFear()) return;
        if (mode == game::MerchantTab::Buy) {
            // The merchant id comes from the model, and the quantity passes through unchanged.
            session->requestCharacterBuyMerchantInventoryItem(merchant->merchantId(), id, quantity);
        } else {
            session->requestCharacterSellMerchantInventoryItem(merchant->merchantId(), id, quantity);
        }
    };
    merchantPanel->onClose = [this] { closePanel(merchantPanel); };
    // The quest dialog is wired here too.
    wireQuestDialog();
}

std::optional<ui::DragDrop::Payload> WorldScene::inventoryDragPayload(const std::string& id) {
    const game::InventoryItem* item = game::findInventoryItem(session->world.inventory.items(), id);
    // An id missing from the inventory yields no payload, so no drag starts.
    if (item == nullptr) return std::nullopt;
    const ui::SlotGrid::Slot icon = makeItemSlot(item->id, item->item, *zoneArt);
    ui::DragDrop::Payload payload;
    payload.kind = kInventoryPayload;
    payload.id = item->id;
    // The icon is captured by copy, so drawing the dragged icon reads nothing from the inventory.
    payload.drawIcon = [icon](ui::Painter& painter, const ui::Theme& theme, const ui::Rect& box) {
        painter.fillRect(box, theme.fieldColor);
        // Without a texture only the field-coloured box is drawn.
        if (icon.texture != 0) painter.drawImage(icon.texture, box, icon.u0, icon.v0, icon.u1, icon.v1, 0xffffffffu);
    };
    return payload;
}

const game::InventoryItem* WorldScene::draggedInventoryItem(const ui::DragDrop::Payload& payload) const {
    // A payload of another kind never matches an inventory item.
    if (payload.kind != kInventoryPayload) return nullptr;
    return game::findInventoryItem(session->world.inventory.items(), payload.id);
}

void WorldScene::wireDragAndDrop() {
    inventoryPanel->grid->dragDrop = dragDrop;
    // The grid gets the drag controller and builds each payload by item id.
    inventoryPanel->grid->payloadFor = [this](const std::string& id) { return inventoryDragPayload(id); };

    ui::DragDrop::Target toSlot;
    toSlot.owner = inventoryPanel;
    toSlot.zoneAt = [this](float x, float y, const ui::DragDrop::Payload& payload) -> std::optional<ui::DragDrop::Zone> {
        const game::InventoryItem* item = draggedInventoryItem(payload);
        // No drop zone for a non-inventory payload, while an earlier move is pending, or when the
        // top panel under the pointer is not the inventory, so a panel covering it blocks the
        // drop.
        if (item == nullptr || pendingInventoryMove || panelAt(x, y) != inventoryPanel) return std::nullopt;
        const std::optional<int> slot = inventoryPanel->slotAt(x, y);
        // Dropping on the item's own slot offers no zone.
        if (!slot || item->slot_index == *slot) return std::nullopt;
        return ui::DragDrop::Zone{inventoryPanel->grid->slotRect(*slot), true};
    };
    toSlot.onDrop = [this](const ui::DragDrop::Payload& payload, float x, float y) {
        const std::optional<int> slot = inventoryPanel->slotAt(x, y);
        // The move may be refused by startInventoryMove, and then no request goes out.
        if (!slot || !game::startInventoryMove(pendingInventoryMove, payload.id, *slot, services.clock->now())) return;
        // A move that never left (not connected) must not show as done nor block the next drag.
        if (!session->requestMoveInventoryItem(payload.id, *slot)) pendingInventoryMove.reset();
    };
    dragDrop->targets.push_back(std::move(toSlot));

    ui::DragDrop::Target toEquipment;
    toEquipment.owner = equipmentPanel;
    toEquipment.zoneAt = [this](float x, float y,
                                const ui::DragDrop::Payload& payload) -> std::optional<ui::DragDrop::Zone> {
        const game::InventoryItem* item = draggedInventoryItem(payload);
        if (item == nullptr || panelAt(x, y) != equipmentPanel) return std::nullopt;
        // The equipment panel picks the target slot from the item, and whether it fits is passed
        // on with its rect.
        const auto target = equipmentPanel->dropTargetAt(x, y, item->item);
        if (!target) return std::nullopt;
        return ui::DragDrop::Zone{target->rect, target->fits};
    };
    toEquipment.onDrop = [this](const ui::DragDrop::Payload& payload, float, float) {
        // The drop position is ignored; the same equip request as the inventory's Equip action is
        // sent.
        session->requestEquipItem(payload.id, false);
    };
    dragDrop->targets.push_back(std::move(toEquipment));
}

// The inventory and equipment windows, while shown (the pending move has expired already).
void WorldScene::refreshInventoryPanels() {
    const std::int64_t now = services.clock->now();
    const auto& items = session->world.inventory.items();
    if (inventoryPanel->visible) {
        const auto cooldownSeconds = [this, now](game::ConsumableKind kind) {
            // Seconds left are clamped to the int range, so a large 64-bit value never overflows
            // the cast.
            return static_cast<int>(std::min<std::int64_t>(consumables.secondsLeft(kind, now),
                                                           std::numeric_limits<int>::max()));
        };
        inventoryPanel->refresh(items, *zoneArt, cooldownSeconds,
                                game::inventoryDisplaySlots(pendingInventoryMove, items));
    }
    if (equipmentPanel->visible) {
        // The character pointer may be null when the own character is absent.
        equipmentPanel->refresh(&session->world.inventory, session->world.myCharacter(), *zoneArt);
    }
}

// The merchant's lists follow the merchant's stock and the own items; the panel follows the model.
void WorldScene::refreshMerchant() {
    const game::World& world = session->world;
    // The trader is null when no merchant is open or the merchant's character is gone.
    const game::Character* trader = merchant->isOpen() ? world.findCharacter(merchant->merchantId()) : nullptr;
    // The lists are rebuilt only when the stock version or the inventory change count moved; the
    // stamps are updated even without a trader, so a gone trader does not retry every update.
    if (merchant->isOpen() && (world.merchantStockVersion != merchantStockStamp ||
                               world.inventory.changeCount() != merchantInventoryStamp)) {
        if (trader != nullptr) merchant->setLists(trader->merchant_items, world.inventory.items());
        merchantStockStamp = world.merchantStockVersion;
        merchantInventoryStamp = world.inventory.changeCount();
    }
    // The merchant panel is refreshed on every call, shown or not, with an empty name when there
    // is no trader.
    merchantPanel->refresh(*merchant, trader != nullptr ? trader->name : std::string(), *zoneArt);
}

// A replace or study question about an item that has left the inventory goes unanswered.
void WorldScene::dismissGoneItemPrompt() {
    // Only prompts whose purpose concerns an inventory item are checked, by their subject id.
    if (!confirmPrompt->visible || !concernsInventoryItem(confirmPrompt->purpose)) return;
    if (game::findInventoryItem(session->world.inventory.items(), confirmPrompt->subjectId) == nullptr) {
        confirmPrompt->dismiss();
    }
}

bool WorldScene::showItemTooltip() {
    // No item tooltip is shown while an item is held in a drag; the result tells whether one was
    // shown.
    if (dragDrop->holding()) return false;
    const float x = ui->pointerX;
    const float y = ui->pointerY;
    if (hovered(inventoryPanel->grid)) {
        const int index = inventoryPanel->grid->slotAt(x, y);
        // A negative index means the pointer is over no slot.
        if (index >= 0) {
            const auto& id = inventoryPanel->grid->slots[static_cast<std::size_t>(index)].id;
            if (const game::InventoryItem* item = game::findInventoryItem(session->world.inventory.items(), id)) {
                tooltip->show(itemTooltipLines(item->item, item->uses_remaining), x, y);
                return true;
            }
        }
    }
    if (hovered(equipmentPanel->grid)) {
        const std::string key = equipmentPanel->slotIdAt(x, y);
        if (!key.empty()) {
            // An empty equipment slot reads "Empty" under its label; an equipped one shows its
            // item lines.
            std::vector<std::string> lines{"Empty"};
            if (const game::EquipmentSlot* equipped = session->world.inventory.findEquipped(key)) {
                lines = itemTooltipLines(equipped->item, equipped->uses_remaining);
            }
            // The slot label always leads the lines.
            lines.insert(lines.begin(), equipmentSlotLabel(key));
            tooltip->show(std::move(lines), x, y);
            return true;
        }
    }
    if (hovered(merchantPanel->grid)) {
        const int index = merchantPanel->grid->slotAt(x, y);
        // An empty id, from no slot or an empty one, finds no row.
        const std::string id = index >= 0 ? merchantPanel->grid->slots[static_cast<std::size_t>(index)].id : "";
        if (const game::MerchantRow* row = id.empty() ? nullptr : merchant->findRow(id)) {
            const bool buying = merchant->mode() == game::MerchantTab::Buy;
            std::vector<std::string> lines = itemTooltipLines(row->item.item, row->item.uses_remaining);
            // A row without a price reads "Not for sale" on the buy tab and "Cannot be sold" on
            // the sell tab.
            if (row->price) {
                lines.push_back("Price: " + std::to_string(*row->price) + " Gold");
            } else {
                lines.push_back(buying ? "Not for sale" : "Cannot be sold");
            }
            // The quantity is the merchant's stock when buying and the own holding when selling.
            lines.push_back((buying ? "Stock: " : "Held: ") + std::to_string(row->item.quantity));
            tooltip->show(std::move(lines), x, y);
            return true;
        }
    }
    return false;
}

// The loot rows read the payload the dispatch parsed once, as every other row does.
void WorldScene::onLootCorpse(const core::json& payload) {
    auto corpse = game::readLootCorpse(payload);
    if (!corpse) return;
    // A payload that does not read as a corpse is ignored; the sound plays only when no loot was
    // already open.
    if (!loot->isOpen()) playUiSound("ui_popup_open");
    loot->show(std::move(*corpse));
    showPanel(lootPanel);
}

void WorldScene::onLootCorpseItemTaken(const core::json& payload) {
    const auto taken = game::readLootCorpseItemTaken(payload);
    // An unreadable payload changes nothing.
    if (taken) loot->removeTaken(*taken);
}

void WorldScene::onRemoveCharacter(const core::json& payload) {
    const auto id = game::readRemoveCharacter(payload);
    // The notice shows only when the removed character was the corpse being looted and
    // closeIfCorpse closed it.
    if (id && loot->closeIfCorpse(*id)) noticeBanner->show("The corpse is gone.");
}

}  // namespace talmire::app
