#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/ImageUpload.h"
#include "ui/Panel.h"

namespace talmire::game {
class Inventory;
struct Character;
struct ItemDef;
}  // namespace talmire::game

namespace talmire::ui {
class Button;
class SlotGrid;
}  // namespace talmire::ui

namespace talmire::app {

class ZoneArt;

// The equipment slot keys in the panel's grid order.
inline constexpr std::array<std::string_view, 8> equipmentSlotKeys = {
    "head", "chest", "legs_feet", "main_hand", "off_hand", "accessory_1", "accessory_2", "appearance"};

// The short text an empty slot shows ("Main", "Acc 1", ...).
std::string emptySlotLabel(std::string_view key);
std::string hideHelmLabel(bool hidden);

// The equipped items in eight slots around a body picture. A slot is unequipped by selecting it
// and pressing "Unequip" or by a double click; items are equipped by dropping them on a slot.
class EquipmentPanel : public ui::Panel {
public:
    // A slot under the pointer during a drag, and whether the dragged item fits it.
    struct DropTarget {
        ui::Rect rect;
        bool fits = false;
    };

    EquipmentPanel();
    ~EquipmentPanel() override;

    // The own inventory (kept until the next call) and character, or null.
    void refresh(const game::Inventory* inventory, const game::Character* character, ZoneArt& art);
    // The key of the slot under the point; empty when none.
    std::string slotIdAt(float x, float y) const;
    std::optional<DropTarget> dropTargetAt(float x, float y, const game::ItemDef& dragged) const;
    void updateUnequipButton();

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    bool showsMaleBody() const { return male; }

    ui::CloseDot* closeDot = nullptr;
    ui::SlotGrid* grid = nullptr;
    ui::Button* unequipButton = nullptr;
    ui::Button* hideHelmButton = nullptr;
    // Unequip the item in the slot with this key ("head", "chest", ...).
    std::function<void(const std::string& slotKey)> onUnequip;
    // The player asked for the helmet to be hidden (true) or shown (false).
    std::function<void(bool hide)> onHideHelmChanged;
    // The body pictures, written by the scene once loaded.
    HudTexture femaleBody;
    HudTexture maleBody;

private:
    bool hasEquipped(const std::string& key) const;

    const game::Inventory* inventory = nullptr;
    bool male = false;
    bool hideHelm = false;
};

}  // namespace talmire::app
