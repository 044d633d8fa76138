/*
 * Builds the character sheet's fixed layout once in the constructor and refills its labels, vital
 * bars and stat cells on each setCharacter call. Attribute cells get the base stats beside the
 * matching equipment bonus, and skill cells get each skill by index with its bonus. The armour
 * line adds any positive armour buff from the effect store. A null character blanks every field
 * instead.
 */
#include "app/panels/CharacterSheetPanel.h"

#include <string>

#include "app/hud/VitalBar.h"
#include "game/world/Character.h"
#include "game/combat/EffectStore.h"
#include "game/records/NumberFormat.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {
namespace {

constexpr std::array<const char*, 6> kAttributeCaptions = {"STR", "DEX", "STA", "INT", "WIS", "CHA"};
constexpr std::uint32_t kHealthColour = 0xff2020b0;   // (176, 32, 32)
constexpr std::uint32_t kManaColour = 0xffb02020;     // (32, 32, 176)
constexpr std::uint32_t kStaminaColour = 0xff20a0a0;  // (160, 160, 32)

using ui::place;

// The base (not effective) attributes, in caption order.
std::array<double, 6> baseStats(const game::Stats& s) {
    return {s.stat_str, s.stat_dex, s.stat_sta, s.stat_int, s.stat_wis, s.stat_cha};
}

}  // namespace

CharacterSheetPanel::CharacterSheetPanel() {
    anchor = 2;
    // Width 420 holds the 396-wide bars and cell rows between 12 px margins.
    offset = {-8, 124, 420, 306};
    visible = false;
    nameLabel = place(add<ui::Label>("", 0), 0, 12, 8, 238, 22);
    equipmentButton = place(add<ui::Button>("Equipment (C)"), 2, -38, 6, 124, 26);
    healthBar = place(add<VitalBar>(kHealthColour), 0, 12, 34, 396, 18);
    manaBar = place(add<VitalBar>(kManaColour), 0, 12, 56, 396, 18);
    staminaBar = place(add<VitalBar>(kStaminaColour), 0, 12, 78, 396, 18);
    place(add<ui::Label>("Attributes", 0), 0, 12, 102, 396, 20);
    // Six cells across 396 px: a 66.67 step with 62.67-wide cells leaves 4 px gaps, and the last
    // cell ends at 12 + 5 * 66.67 + 62.67 = 408.
    for (std::size_t i = 0; i < attributeCells.size(); ++i)
        attributeCells[i] = makeStatCell(*this, kAttributeCaptions[i], 12 + static_cast<float>(i) * 66.66667f, 124, 62.666668f);
    armorLabel = place(add<ui::Label>("", 0), 0, 12, 166, 198, 20);
    weaponLabel = place(add<ui::Label>("", 0), 0, 210, 166, 198, 20);
    place(add<ui::Label>("Skills", 0), 0, 12, 192, 396, 20);
    // Ten skills in two rows of five at column i % 5 and row i / 5; skill 7 sits at x 12 + 2 *
    // 79.6 = 171.2, y 256. kSkillLabels needs at least as many entries as skillCells.
    for (std::size_t i = 0; i < skillCells.size(); ++i) {
        skillCells[i] = makeStatCell(*this, game::kSkillLabels[i], 12 + static_cast<float>(i % 5) * 79.6f,
                                     214 + static_cast<float>(i / 5) * 42, 77.6f);
    }
    closeDot = addCloseDot();
    // The handler is read at click time, so onOpenEquipment may be set after construction.
    equipmentButton->setOnClick([this] {
        if (onOpenEquipment) onOpenEquipment();
    });
}

CharacterSheetPanel::~CharacterSheetPanel() = default;

void CharacterSheetPanel::setCharacter(const game::Character* c, const game::EffectStore& effects) {
    if (c == nullptr) {
        nameLabel->setText("");
        armorLabel->setText("");
        weaponLabel->setText("");
        for (VitalBar* bar : {healthBar, manaBar, staminaBar}) bar->setValue("", 0);
        for (StatCell& cell : attributeCells) cell.set("", 0);
        for (StatCell& cell : skillCells) cell.set("", 0);
        return;
    }
    nameLabel->setText(c->name);
    fillVitalBars(*healthBar, *manaBar, *staminaBar, *c);
    const std::array<double, 6> stats = baseStats(c->stats);
    // baseStats is reused on the equipment bonus stats so each bonus lines up with its caption by
    // index.
    const std::array<double, 6> statBonuses = baseStats(c->equipment_bonuses.stats);
    for (std::size_t i = 0; i < attributeCells.size(); ++i) attributeCells[i].set(game::formatRounded2(stats[i]), statBonuses[i]);
    for (std::size_t i = 0; i < skillCells.size(); ++i)
        skillCells[i].set(game::formatRounded2(c->skills[i]), c->equipment_bonuses.skills[i]);
    std::string armor = "Armor " + game::formatRounded2(c->total_armor);
    // The buff is appended only when positive; zero or a negative value leaves just the total.
    if (const double buff = effects.armorBonus(c->id); buff > 0) armor += " + " + game::formatRounded2(buff);
    armorLabel->setText(std::move(armor));
    weaponLabel->setText("Weapon Power " + game::formatRounded2(c->total_weapon_power));
}

}  // namespace talmire::app
