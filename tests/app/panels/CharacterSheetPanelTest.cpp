/*
 * Checks the character sheet panel: name, vital bars, attribute and skill cells with equipment
 * bonuses, and the armour and weapon lines. The armour line also takes status effects from the
 * World's effect store. The fixture builds a character with awkward values (fractions, negative
 * bonuses, large skills), and set() passes it together with the effect store, then lays out.
 */
#include "app/panels/CharacterSheetPanel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/hud/VitalBar.h"
#include "game/world/Character.h"
#include "game/combat/EffectStore.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Colour of a positive bonus.
constexpr std::uint32_t kSheetGreen = 0xff5a9e4a;
// Colour of a negative bonus.
constexpr std::uint32_t kSheetRed = 0xff3030b0;

class CharacterSheetPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<CharacterSheetPanel>();
        panel->visible = true;
        root.layout();

        hero.id = "c-1";
        hero.name = "Ayla";
        hero.vital_hp = 75;
        hero.vital_hp_max = 120;
        hero.vital_mp = 10;
        hero.vital_mp_max = 40;
        hero.vital_sp = 0;
        hero.vital_sp_max = 0;
        hero.stats = {14, 9.5, 11, 8, 10.125, 12};
        hero.effective_stats = {99, 99, 99, 99, 99, 99};  // never shown: the sheet shows base values
        hero.equipment_bonuses.stats = {3, -2, 0, 0.5, 0, 0};
        // Skills are stored in hundredths: 1234 shows as 12.34, 5 as 0.05 and 99999 as 999.99.
        // Their bonuses are shown unscaled ("+2").
        hero.skills = {1234, 1200, 0, 5, 100, 0, 0, 0, 0, 99999};
        hero.equipment_bonuses.skills[0] = 2;
        hero.equipment_bonuses.skills[1] = -1;
        hero.total_armor = 25;
        // Shown rounded to two decimals, "7.26".
        hero.total_weapon_power = 7.256;
    }

    void set(const game::Character* c) {
        panel->setCharacter(c, world.effects);
        root.layout();
    }
    // Applies a buff_armor effect to "c-1" at the fake clock's current time.
    void armourBuff(double value) {
        game::StatusEffect effect;
        effect.type = "buff_armor";
        effect.value = value;
        world.effects.apply("c-1", effect, clock.now());
    }

    testsupport::FakeClock clock;
    game::World world{&clock};
    ui::UiRoot root{ui::Theme{}};
    CharacterSheetPanel* panel = nullptr;
    game::Character hero;
};

// Values and bonuses keep at most two decimals: 10.125 shows as "10.13" and 9.5 as "9.5". Non-zero
// bonuses carry a sign, and a zero bonus shows empty. A positive bonus is green and a negative one
// red.
TEST_F(CharacterSheetPanelTest, ShowsBaseValuesWithEquipmentBonuses) {
    set(&hero);
    EXPECT_EQ(panel->nameLabel->text, "Ayla");
    EXPECT_EQ(panel->healthBar->text, "HP: 75/120");
    EXPECT_DOUBLE_EQ(panel->healthBar->fraction, 75.0 / 120.0);

    struct Case {
        const StatCell& cell;
        const char* caption;
        const char* value;
        const char* bonus;
        std::uint32_t colour;
    } cases[] = {
        {panel->attributeCells[0], "STR", "14", "+3", kSheetGreen},
        {panel->attributeCells[1], "DEX", "9.5", "-2", kSheetRed},
        {panel->attributeCells[2], "STA", "11", "", kSheetGreen},
        {panel->attributeCells[3], "INT", "8", "+0.5", kSheetGreen},
        {panel->attributeCells[4], "WIS", "10.13", "", kSheetGreen},
        {panel->skillCells[0], "Wizardry", "12.34", "+2", kSheetGreen},
        {panel->skillCells[1], "Divinity", "12", "-1", kSheetRed},
        {panel->skillCells[3], "Archery", "0.05", "", kSheetGreen},
        {panel->skillCells[4], "Mining", "1", "", kSheetGreen},
        {panel->skillCells[9], "Cooking", "999.99", "", kSheetGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.cell.caption->text, c.caption);
        EXPECT_EQ(c.cell.value->text, c.value);
        EXPECT_EQ(c.cell.bonus->text, c.bonus);
        // The value takes the left 55 per cent beside a bonus, else the whole cell, centred.
        const float share = *c.bonus ? 0.55f : 1.0f;
        EXPECT_FLOAT_EQ(c.cell.value->rect.w, share * c.cell.width);
        EXPECT_EQ(c.cell.value->align, 1);
        if (*c.bonus) {
            EXPECT_EQ(c.cell.bonus->color, c.colour);
        }
    }
    EXPECT_FLOAT_EQ(panel->attributeCells[0].width, 62.666668f);
    // The bonus label starts where the value's 55 per cent ends.
    EXPECT_FLOAT_EQ(panel->attributeCells[0].bonus->rect.x, panel->attributeCells[0].value->rect.x + 0.55f * 62.666668f);
    EXPECT_FLOAT_EQ(panel->skillCells[7].caption->rect.y - panel->rect.y, 256);
    EXPECT_EQ(panel->armorLabel->text, "Armor 25") << "no armour buff: no \" + \" part";
    EXPECT_EQ(panel->weaponLabel->text, "Weapon Power 7.26");
}

// A zero buff leaves the armour line unchanged. A 5.125 buff appends " + 5.13", rounded like the
// other values.
TEST_F(CharacterSheetPanelTest, AnArmourBuffAddsToTheArmourLine) {
    armourBuff(0);
    set(&hero);
    EXPECT_EQ(panel->armorLabel->text, "Armor 25") << "a buff of 0 adds nothing";
    armourBuff(5.125);
    set(&hero);
    EXPECT_EQ(panel->armorLabel->text, "Armor 25 + 5.13");
}

// Clearing the character empties every text and zeroes the bars. With no bonus to share the cell,
// each value label goes back to the full cell width.
TEST_F(CharacterSheetPanelTest, NoCharacterBlanksEverything) {
    set(&hero);
    set(nullptr);
    EXPECT_EQ(panel->nameLabel->text, "");
    EXPECT_EQ(panel->armorLabel->text, "");
    EXPECT_EQ(panel->weaponLabel->text, "");
    for (const VitalBar* bar : {panel->healthBar, panel->manaBar, panel->staminaBar}) {
        EXPECT_EQ(bar->text, "");
        EXPECT_EQ(bar->fraction, 0);
    }
    for (const StatCell& cell : panel->attributeCells) {
        EXPECT_EQ(cell.value->text, "");
        EXPECT_EQ(cell.bonus->text, "");
        EXPECT_FLOAT_EQ(cell.value->rect.w, cell.width);
    }
    for (const StatCell& cell : panel->skillCells) {
        EXPECT_EQ(cell.value->text, "");
        EXPECT_EQ(cell.bonus->text, "");
    }
}

// The button does nothing until onOpenEquipment is assigned. After that, one click calls it once.
TEST_F(CharacterSheetPanelTest, EquipmentButtonCallsItsCallbackWhenSet) {
    const ui::Rect b = panel->equipmentButton->rect;
    EXPECT_EQ(panel->equipmentButton->label, "Equipment (C)");
    auto click = [&] {
        root.handleEvent(downEvent(static_cast<int>(b.x + 10), static_cast<int>(b.y + 10)));
        root.handleEvent(upEvent(static_cast<int>(b.x + 10), static_cast<int>(b.y + 10)));
    };
    click();  // nothing set: nothing happens
    int opened = 0;
    panel->onOpenEquipment = [&] { ++opened; };
    click();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace talmire::app
