#pragma once

#include <array>
#include <functional>

#include "app/panels/StatCell.h"
#include "ui/Panel.h"

namespace talmire::game {
struct Character;
class EffectStore;
}  // namespace talmire::game
namespace talmire::ui {
class Button;
class Label;
}  // namespace talmire::ui

namespace talmire::app {

class VitalBar;

// The own character's name, vitals, six attributes and ten skills with the bonuses of the
// equipment, the armour (with active armour buffs) and the weapon power.
class CharacterSheetPanel : public ui::Panel {
public:
    CharacterSheetPanel();
    ~CharacterSheetPanel() override;

    // Fills the panel from the character, or blanks it when there is none.
    void setCharacter(const game::Character* character, const game::EffectStore& effects);

    ui::CloseDot* closeDot = nullptr;
    ui::Label* nameLabel = nullptr;
    VitalBar* healthBar = nullptr;
    VitalBar* manaBar = nullptr;
    VitalBar* staminaBar = nullptr;
    std::array<StatCell, 6> attributeCells;  // STR, DEX, STA, INT, WIS, CHA
    std::array<StatCell, 10> skillCells;     // in the skill table's order
    ui::Label* armorLabel = nullptr;
    ui::Label* weaponLabel = nullptr;
    ui::Button* equipmentButton = nullptr;
    // "Equipment (C)" was clicked.
    std::function<void()> onOpenEquipment;
};

}  // namespace talmire::app
