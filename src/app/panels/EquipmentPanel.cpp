/*
 * Shows the equipment slots at fixed positions around a body picture and routes unequip and
 * hide-helm requests to the panel's handlers. refresh stores the inventory pointer and character
 * flags, then rebuilds one grid slot per equipment key: an item slot when equipped, a short label
 * otherwise. hasEquipped, used by activation, the Unequip button and its visibility, reads that
 * stored inventory. The grid also answers drop hit tests with the slot's rect and whether the
 * dragged item fits it.
 */
#include "app/panels/EquipmentPanel.h"

#include <utility>
#include <vector>

#include "app/panels/ItemSlots.h"
#include "game/world/Character.h"
#include "game/items/Inventory.h"
#include "game/items/ItemDef.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/Painter.h"
#include "ui/SlotGrid.h"

namespace talmire::app {

namespace {

constexpr float kGridX = 28;
constexpr float kGridY = 6;
constexpr float kSlot = 52;
// Body picture rect in panel coordinates, drawn after the panel's own contents.
constexpr ui::Rect kBody{92, 60, 128, 256};

// Panel coordinates of each slot, in key order.
constexpr std::array<std::pair<float, float>, 8> kSlotPositions = {{
    {28, 64}, {28, 124}, {130, 320}, {28, 184}, {232, 184}, {232, 64}, {232, 124}, {232, 6},
}};

using ui::place;

}  // namespace

// Keys listed here get a short caption; any other key falls back to equipmentSlotLabel.
std::string emptySlotLabel(std::string_view key) {
    static constexpr std::pair<std::string_view, const char*> kShort[] = {
        {"legs_feet", "Legs"}, {"main_hand", "Main"},     {"off_hand", "Off"},
        {"accessory_1", "Acc 1"}, {"accessory_2", "Acc 2"}, {"appearance", "Look"},
    };
    for (const auto& [k, label] : kShort) {
        if (k == key) return label;
    }
    return equipmentSlotLabel(key);
}

std::string hideHelmLabel(bool hidden) { return hidden ? "Hide helm: On" : "Hide helm: Off"; }

EquipmentPanel::EquipmentPanel() {
    anchor = 2;
    offset = {0, 0, 312, 428};
    visible = false;
    place(add<ui::Label>("Equipment", 1), 1, 0, 8, 248, 24);
    // The grid sits at kGridX, kGridY, so the slot positions below are made relative to that
    // corner.
    grid = place(add<ui::SlotGrid>(1, kSlot, 4.0f), 0, kGridX, kGridY, 256, 366);
    std::vector<ui::Rect> positions;
    // Converts panel coordinates to grid coordinates; {130, 320} becomes {102, 314}.
    for (const auto& [x, y] : kSlotPositions) positions.push_back(ui::Rect{x - kGridX, y - kGridY, kSlot, kSlot});
    grid->setPositions(std::move(positions));
    unequipButton = place(add<ui::Button>("Unequip"), 6, 20, -14, 130, 34);
    hideHelmButton = place(add<ui::Button>(hideHelmLabel(false)), 8, -20, -14, 130, 34);
    closeDot = addCloseDot();

    // A selection change only updates whether Unequip is shown.
    grid->onSelect = [this](const std::string&) { updateUnequipButton(); };
    grid->onActivate = [this](const std::string& key) {
        // Activating an empty slot does nothing.
        if (hasEquipped(key) && onUnequip) onUnequip(key);
    };
    unequipButton->setOnClick([this] {
        // The copy keeps the key fixed even if onUnequip alters the grid's selection.
        const std::string key = grid->selectedId;
        if (hasEquipped(key) && onUnequip) onUnequip(key);
    });
    hideHelmButton->setOnClick([this] {
        // Sends the opposite of the state from the last refresh; the button label changes only on
        // the next refresh.
        if (onHideHelmChanged) onHideHelmChanged(!hideHelm);
    });
    // Hidden until a refresh finds the selected slot equipped.
    unequipButton->visible = false;
}

EquipmentPanel::~EquipmentPanel() = default;

bool EquipmentPanel::hasEquipped(const std::string& key) const {
    // False before the first refresh, while inventory is null, and when no slot is selected.
    return inventory != nullptr && !key.empty() && inventory->findEquipped(key) != nullptr;
}

void EquipmentPanel::refresh(const game::Inventory* own, const game::Character* character, ZoneArt& art) {
    inventory = own;
    // Only a layered appearance with body "male" picks the male picture; no character or no
    // appearance uses the female one.
    male = character != nullptr && character->layered_appearance && character->layered_appearance->body == "male";
    hideHelm = character != nullptr && character->hide_helm;
    hideHelmButton->setLabel(hideHelmLabel(hideHelm));
    std::vector<ui::SlotGrid::Slot> slots;
    slots.reserve(equipmentSlotKeys.size());
    for (std::string_view key : equipmentSlotKeys) {
        // With no inventory every slot is built as empty.
        const game::EquipmentSlot* equipped = inventory != nullptr ? inventory->findEquipped(key) : nullptr;
        if (equipped != nullptr) {
            slots.push_back(makeItemSlot(std::string(key), equipped->item, art));
        } else {
            ui::SlotGrid::Slot empty;
            empty.id = std::string(key);
            empty.label = emptySlotLabel(key);
            slots.push_back(std::move(empty));
        }
    }
    grid->setSlots(std::move(slots));
    updateUnequipButton();
}

std::string EquipmentPanel::slotIdAt(float x, float y) const {
    const int index = grid->slotAt(x, y);
    if (index < 0) return {};
    // The grid index maps straight into slots, which refresh builds in equipmentSlotKeys order.
    return grid->slots[static_cast<std::size_t>(index)].id;
}

std::optional<EquipmentPanel::DropTarget> EquipmentPanel::dropTargetAt(float x, float y,
                                                                       const game::ItemDef& dragged) const {
    const int index = grid->slotAt(x, y);
    if (index < 0) return std::nullopt;
    // A target is returned for any slot hit, with fits false when the dragged item can't go there.
    return DropTarget{grid->slotRect(index), dragged.fitsSlot(grid->slots[static_cast<std::size_t>(index)].id)};
}

void EquipmentPanel::updateUnequipButton() { unequipButton->visible = hasEquipped(grid->selectedId); }

void EquipmentPanel::draw(ui::Painter& painter, const ui::Theme& theme) const {
    ui::Panel::draw(painter, theme);
    const HudTexture& body = male ? maleBody : femaleBody;
    // Until the scene loads a picture, texture 0 skips the body drawing.
    if (body.texture == 0) return;
    painter.drawImage(body.texture, ui::Rect{rect.x + kBody.x, rect.y + kBody.y, kBody.w, kBody.h}, 0, 0, 1, 1,
                      0xffffffffu);
}

}  // namespace talmire::app
