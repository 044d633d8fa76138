/*
 * Tests the equipment panel by adding it to the fixture's root, laying it out, and then driving it
 * in two ways: refresh with an inventory and an optional character, or synthetic mouse presses at
 * slot centres taken from the grid's geometry. Slots are found by key through their index in
 * equipmentSlotKeys, so every slot index below follows that array's order. Callbacks such as
 * onUnequip and onHideHelmChanged push into local vectors, and each test compares those vectors
 * with the expected sequence.
 */
#include "app/panels/EquipmentPanel.h"

#include <gtest/gtest.h>

#include "ItemPanelFixture.h"
#include "game/world/Character.h"
#include "game/items/Inventory.h"
#include "ui/Button.h"
#include "ui/SlotGrid.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

class EquipmentPanelTest : public ItemPanelTest {
protected:
    // The base SetUp must run first because it prepares root and the art that refresh reads. The
    // layout after adding gives the panel and its grid real rects, which the hit tests depend on.
    void SetUp() override {
        ItemPanelTest::SetUp();
        panel = root.rootWidget.add<EquipmentPanel>();
        panel->visible = true;
        root.layout();
    }

    // Builds an equipped slot whose item_id matches the definition's id. The slot's own id carries
    // an "eq-" prefix, so the two ids differ. The slot argument names the equipment slot the item
    // fits.
    static game::EquipmentSlot equipped(std::string name, std::string slot) {
        game::EquipmentSlot e;
        e.id = "eq-" + name;
        e.item = def(name, "equipment", std::move(slot));
        e.item_id = e.item.id;
        return e;
    }

    // Looks up the key's index in equipmentSlotKeys and returns the midpoint of that slot's rect.
    // An unknown key gives (-1, -1), a point outside the panel.
    std::pair<int, int> centre(std::string_view key) const {
        for (std::size_t i = 0; i < equipmentSlotKeys.size(); ++i) {
            if (equipmentSlotKeys[i] != key) continue;
            const ui::Rect r = panel->grid->slotRect(static_cast<int>(i));
            return {static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)};
        }
        return {-1, -1};
    }

    // A click is a button down followed by an up at the same point. Passing clicks = 2 marks the
    // down as a double click, which the panel treats as activating the slot.
    void press(std::string_view key, Uint8 clicks = 1) {
        const auto [x, y] = centre(key);
        root.handleEvent(downEvent(x, y, SDL_BUTTON_LEFT, clicks));
        root.handleEvent(upEvent(x, y));
    }

    EquipmentPanel* panel = nullptr;
};

TEST_F(EquipmentPanelTest, SlotsSitAroundTheBodyAndShowLabelsUntilFilled) {
    game::Inventory inventory;
    panel->refresh(&inventory, nullptr, *art);
    // There are eight slots, one per key, in the order of equipmentSlotKeys. Each empty slot shows
    // the text from emptySlotLabel for its key.
    ASSERT_EQ(panel->grid->slots.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(panel->grid->slots[i].id, equipmentSlotKeys[i]);
        EXPECT_EQ(panel->grid->slots[i].label, emptySlotLabel(equipmentSlotKeys[i]));
    }
    // Positions are the panel's, less the grid's own place.
    const ui::Rect mainHand = panel->grid->slotRect(3);
    // Offsets from the panel's top-left corner pin the layout around the body picture: main hand
    // sits at (28, 184) and legs at (130, 320).
    EXPECT_EQ(mainHand.x - panel->rect.x, 28);
    EXPECT_EQ(mainHand.y - panel->rect.y, 184);
    const ui::Rect legs = panel->grid->slotRect(2);
    EXPECT_EQ(legs.x - panel->rect.x, 130);
    EXPECT_EQ(legs.y - panel->rect.y, 320);

    inventory.setEquipmentSlot("main_hand", equipped("Sword", "main_hand"));
    panel->refresh(&inventory, nullptr, *art);
    // After setEquipmentSlot and a refresh, index 3 keeps the main_hand id, but its label is
    // cleared.
    EXPECT_EQ(panel->grid->slots[3].id, "main_hand");
    EXPECT_EQ(panel->grid->slots[3].label, "") << "an equipped item shows its icon, not the label";
}

TEST_F(EquipmentPanelTest, UnequipFollowsTheSelectedSlot) {
    game::Inventory inventory;
    inventory.setEquipmentSlot("head", equipped("Cap", "head"));
    std::vector<std::string> unequipped;
    panel->onUnequip = [&](const std::string& key) { unequipped.push_back(key); };
    EXPECT_FALSE(panel->unequipButton->visible);
    panel->refresh(&inventory, nullptr, *art);

    // Selecting the empty chest slot leaves the unequip button hidden. Neither the button's
    // handler nor a double click reaches onUnequip.
    press("chest");
    EXPECT_FALSE(panel->unequipButton->visible);
    panel->unequipButton->onClick();
    press("chest", 2);
    EXPECT_TRUE(unequipped.empty()) << "an empty slot has nothing to unequip";

    // With the filled head slot selected, the button handler and the double click each report
    // "head" once, which gives two entries.
    press("head");
    EXPECT_TRUE(panel->unequipButton->visible);
    panel->unequipButton->onClick();
    press("head", 2);
    EXPECT_EQ(unequipped, (std::vector<std::string>{"head", "head"}));
}

TEST_F(EquipmentPanelTest, DropTargetsSayWhetherTheItemFits) {
    game::Inventory inventory;
    panel->refresh(&inventory, nullptr, *art);
    // Each case places an item of a given equipment slot over a slot key. An accessory fits either
    // accessory slot but not head, main_hand does not fit off_hand, and an item with an empty slot
    // string fits nowhere.
    struct Case {
        const char* itemSlot;
        const char* key;
        bool fits;
    } cases[] = {
        {"accessory", "accessory_1", true}, {"accessory", "accessory_2", true}, {"accessory", "head", false},
        {"head", "head", true},             {"main_hand", "off_hand", false},  {"", "chest", false},
    };
    for (const Case& c : cases) {
        const auto [x, y] = centre(c.key);
        const auto target = panel->dropTargetAt(x, y, def("Thing", "equipment", c.itemSlot));
        ASSERT_TRUE(target) << c.key;
        EXPECT_EQ(target->fits, c.fits) << c.itemSlot << " on " << c.key;
        // The target's rect is the rect of the slot under the point.
        EXPECT_TRUE(target->rect.contains(x, y));
    }
    // The point (150, 150) inside the panel falls on the body picture between slots. There is no
    // drop target there, and slotIdAt returns an empty string.
    EXPECT_FALSE(panel->dropTargetAt(panel->rect.x + 150, panel->rect.y + 150, def("Ring", "equipment", "accessory")))
        << "the body picture is no slot";
    EXPECT_EQ(panel->slotIdAt(panel->rect.x + 150, panel->rect.y + 150), "");
    // The appearance key is also a slot that slotIdAt can hit.
    const auto [hx, hy] = centre("appearance");
    EXPECT_EQ(panel->slotIdAt(hx, hy), "appearance");
}

TEST_F(EquipmentPanelTest, BodyAndHelmFollowTheCharacter) {
    game::Inventory inventory;
    std::vector<bool> asked;
    panel->onHideHelmChanged = [&](bool hide) { asked.push_back(hide); };

    game::Character plain;
    panel->refresh(&inventory, &plain, *art);
    // A character without a layered_appearance is not treated as male.
    EXPECT_FALSE(panel->showsMaleBody()) << "no layered look shows the female picture";
    EXPECT_EQ(panel->hideHelmButton->label, "Hide helm: Off");
    // Each click asks for the opposite of the shown hide_helm state: true while it reads Off and
    // false while it reads On. That is why asked ends up as {true, false}.
    panel->hideHelmButton->onClick();

    game::Character male;
    male.layered_appearance = game::LayeredAppearance{};
    male.layered_appearance->body = "male";
    male.hide_helm = true;
    panel->refresh(&inventory, &male, *art);
    EXPECT_TRUE(panel->showsMaleBody());
    EXPECT_EQ(panel->hideHelmButton->label, "Hide helm: On");
    panel->hideHelmButton->onClick();
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace talmire::app
