/*
 * Checks the in-game HUD widgets and panels as plain objects under a ui::UiRoot, with no window or
 * renderer. The first test builds every widget the way the world scene does. It then compares each
 * widget's parent, root, anchor, offset, visibility and close-dot order against a table. The other
 * tests check how the resizable panels turn a requested row count into a height, how the chat
 * input hands Enter to a submit callback, and how action buttons react to being disabled and to
 * key repeats. Widgets whose constructors take a clock share one FakeClock.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ClockHud.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/HudFrameArt.h"
#include "app/hud/MerchantActionButton.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/PartyInvitePrompt.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarHud.h"
#include "app/hud/SprintButton.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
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
#include "support/FakeClock.h"
#include "ui/CloseDot.h"
#include "ui/SlotGrid.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Builds a key-press event with only type, state, repeat flag and key set. Everything else is
// zero-initialised, so no modifiers or scancode are set. Passing repeat = true marks the event as
// an auto-repeat of a held key, which the repeat-filtering tests below rely on.
SDL_KeyboardEvent keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.repeat = repeat ? 1 : 0;
    e.keysym.sym = key;
    return e;
}

// Every HUD widget and panel as the world scene adopts it, with the placement it is built with.
TEST(HudShells, AdoptedUnderTheRootWithTheirPlacements) {
    testsupport::FakeClock clock;
    HudFrameArt art;
    ui::UiRoot root{ui::Theme{}};
    // One row of the expected-placement table: the widget under test, its anchor code and offset
    // rect, whether it starts shown, and the close dot it must end with, or nullptr for widgets
    // that have none.
    struct Case {
        const char* name;
        ui::Widget* widget;
        int anchor;
        ui::Rect offset;
        bool visible;
        ui::CloseDot* closeDot;
    };
    // Every widget is added directly to the root's own widget, so each case below expects this as
    // its parent and &root as its root pointer.
    auto& top = root.rootWidget;
    auto* chat = top.add<ChatPanel>(clock);
    auto* partyFrames = top.add<PartyFrames>();
    auto* equipment = top.add<EquipmentPanel>();
    auto* inventory = top.add<InventoryPanel>();
    auto* loot = top.add<LootPanel>();
    auto* merchant = top.add<MerchantPanel>();
    auto* quest = top.add<QuestDialogPanel>();
    auto* station = top.add<StationPanel>();
    auto* market = top.add<MarketPanel>();
    auto* abilities = top.add<AbilitiesPanel>();
    auto* sheet = top.add<CharacterSheetPanel>();
    auto* journal = top.add<JournalPanel>();
    auto* factions = top.add<FactionsPanel>();
    auto* guild = top.add<GuildPanel>();
    auto* party = top.add<PartyPanel>();
    auto* playerFrame = top.add<PlayerFrame>(clock);
    auto* targetFrame = top.add<TargetFrame>(clock);
    auto* warZone = top.add<WarZoneHud>();
    auto* radar = top.add<RadarHud>();
    auto* clockHud = top.add<ClockHud>();
    auto* abilityBar = top.add<AbilityBar>(clock);
    // The two buttons and the death screen are not in the table; their label, art pointer and
    // modality are checked separately after the loop.
    auto* dismount = top.add<NoRepeat<BrassButton>>("Dismount", &art);
    auto* sprint = top.add<NoRepeat<SprintButton>>(&art);
    auto* death = top.add<DeathScreen>();
    auto* invite = top.add<PartyInvitePrompt>();

    const Case cases[] = {
        {"chat", chat, 6, {8, -8, 420, 242}, true, nullptr},
        {"party frames", partyFrames, 0, {8, 104, 200, 30}, false, nullptr},
        {"equipment", equipment, 2, {0, 0, 312, 428}, false, equipment->closeDot},
        {"inventory", inventory, 2, {0, 0, 264, 296}, false, inventory->closeDot},
        {"loot", loot, 2, {0, 0, 264, 236}, false, loot->closeDot},
        {"merchant", merchant, 2, {-8, 124, 400, 450}, false, merchant->closeDot},
        {"quest dialog", quest, 2, {-8, 124, 400, 380}, false, quest->closeDot},
        {"station", station, 2, {-8, 124, 400, 450}, false, station->closeDot},
        {"market", market, 2, {-8, 124, 480, 450}, false, market->closeDot},
        {"abilities", abilities, 2, {0, 0, 264, 320}, false, abilities->closeDot},
        {"character sheet", sheet, 2, {-8, 124, 420, 306}, false, sheet->closeDot},
        {"journal", journal, 2, {-8, 124, 420, 306}, false, journal->closeDot},
        {"factions", factions, 2, {-8, 124, 420, 306}, false, factions->closeDot},
        {"guild", guild, 2, {-8, 124, 420, 306}, false, guild->closeDot},
        {"party", party, 2, {-8, 124, 420, 306}, false, party->closeDot},
        {"player frame", playerFrame, 0, {8, 8, 230, 88}, false, nullptr},
        {"target frame", targetFrame, 1, {0, 62, 260, 54}, false, nullptr},
        {"war zone", warZone, 2, {-8, 8, 200, 56}, false, nullptr},
        {"radar", radar, 2, {-8, 8, 176, 184}, true, nullptr},
        {"clock", clockHud, 2, {-8, 8, 176, 40}, true, nullptr},
        {"ability bar", abilityBar, 7, {0, -8, 296, 64}, true, nullptr},
        {"party invite", invite, 1, {0, 124, 340, 92}, false, nullptr},
    };
    // Each expectation is tagged with the case name, so a failure reports which widget broke.
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->parent(), &top) << c.name;
        EXPECT_EQ(c.widget->root, &root) << c.name;
        EXPECT_EQ(c.widget->anchor, c.anchor) << c.name;
        EXPECT_EQ(c.widget->offset, c.offset) << c.name;
        EXPECT_EQ(c.widget->visible, c.visible) << c.name;
        if (c.closeDot != nullptr) {
            // The close dot is the panel's last child, so it draws over everything else.
            ASSERT_FALSE(c.widget->children.empty()) << c.name;
            EXPECT_EQ(c.widget->children.back().get(), c.closeDot) << c.name;
        }
    }
    // The death screen counts as modal only while visible. Hidden at construction it is not modal,
    // and setting visible alone flips isModal.
    EXPECT_FALSE(death->visible);
    EXPECT_FALSE(death->isModal());
    death->visible = true;
    EXPECT_TRUE(death->isModal());
    EXPECT_EQ(dismount->label, "Dismount");
    EXPECT_EQ(dismount->art, &art);
    // The sprint button is built without a label argument, so "Sprint" comes from SprintButton
    // itself.
    EXPECT_EQ(sprint->label, "Sprint");
    EXPECT_EQ(sprint->art, &art);

    // The chat input is focusable under the root, and the panel lays out in a 1280 x 720 window.
    root.setSize(1280, 720);
    // Once the size is set, the chat rect keeps x 8, width 420 and height 242, with y = 720 - 8 -
    // 242 = 470, so its bottom edge sits 8 above the window's bottom.
    EXPECT_EQ(chat->rect, (ui::Rect{8, 720 - 8 - 242, 420, 242}));
    root.setFocus(chat->input);
    // Focusing a text field under the root makes the root report that it captures the keyboard.
    EXPECT_TRUE(root.capturesKeyboard());
}

// The resizable panels keep the player's preferred count above their minimum, and their
// height follows the shown count.
TEST(HudShells, RowCountsSetThePanelHeights) {
    // Per requested count: the count each panel keeps and the height it then sets. Each height is
    // a base plus the count times a per-row pitch, e.g. inventory 104 + 7 * 48 = 440.
    struct Case {
        int asked;
        int inventoryRows;
        float inventoryHeight;
        int abilitiesRows;
        float abilitiesHeight;
        int factionsRows;
        float factionsHeight;
        int journalLines;
        float journalHeight;
    };
    // Asking for 1 exposes each minimum: inventory 2, abilities 3, factions 2, journal 5 lines.
    // 200 is kept as asked, so these cases find no upper limit.
    const Case cases[] = {
        {7, 7, 104 + 7 * 48, 7, 104 + 7 * 36, 7, 86 + 7 * 44, 7, 86 + 7 * 22},
        {1, 2, 104 + 2 * 48, 3, 104 + 3 * 36, 2, 86 + 2 * 44, 5, 86 + 5 * 22},
        {200, 200, 104 + 200 * 48, 200, 104 + 200 * 36, 200, 86 + 200 * 44, 200, 86 + 200 * 22},
    };
    for (const Case& c : cases) {
        InventoryPanel inventory;
        AbilitiesPanel abilities;
        FactionsPanel factions;
        JournalPanel journal;
        inventory.setRows(c.asked);
        abilities.setRows(c.asked);
        factions.setRows(c.asked);
        journal.setLines(c.asked);
        EXPECT_EQ(inventory.preferredRows(), c.inventoryRows) << c.asked;
        EXPECT_EQ(inventory.offset.h, c.inventoryHeight) << c.asked;
        // The slot grid inside the inventory is 4 shorter than its rows times 48; for example, 7
        // rows give 332.
        EXPECT_EQ(inventory.grid->offset.h, c.inventoryRows * 48 - 4) << c.asked;
        EXPECT_EQ(abilities.preferredRows(), c.abilitiesRows) << c.asked;
        EXPECT_EQ(abilities.offset.h, c.abilitiesHeight) << c.asked;
        EXPECT_EQ(factions.preferredRows(), c.factionsRows) << c.asked;
        EXPECT_EQ(factions.offset.h, c.factionsHeight) << c.asked;
        EXPECT_EQ(journal.preferredLines(), c.journalLines) << c.asked;
        EXPECT_EQ(journal.offset.h, c.journalHeight) << c.asked;
    }
}

// The submit callback is looked up when Enter arrives, so a callback set after construction still
// takes effect.
TEST(HudShells, ChatInputHandsEnterToTheSubmitCallbackSetLater) {
    testsupport::FakeClock clock;
    ChatPanel chat(clock);
    EXPECT_EQ(chat.input->maxLength, 500u);
    chat.input->setText("hello");
    chat.input->onKeyDown(keyDown(SDLK_RETURN));  // no callback yet: skipped
    std::vector<std::string> lines;
    chat.setOnSubmit([&](const std::string& line) { lines.push_back(line); });
    chat.input->onKeyDown(keyDown(SDLK_RETURN));
    // Enter with a callback present passes the text exactly once; the earlier Enter with no
    // callback added nothing.
    EXPECT_EQ(lines, std::vector<std::string>{"hello"});
    EXPECT_EQ(chat.input->text, "hello");  // the scene clears it
}

// The NoRepeat wrapper drops auto-repeated keys, and the enabled flag blocks both clicks and keys.
// While enabled, only the click and the first Enter count, giving 2. The disabled click and Space
// leave the count at 2.
TEST(HudShells, ActionButtonsIgnoreClicksAndKeysWhileDisabledAndKeyRepeats) {
    HudFrameArt art;
    NoRepeat<BrassActionButton> button("Go", &art);
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });
    button.onClick();
    // onKeyDown returns whether the key was handled: true for the fresh Enter, false for the
    // repeat.
    EXPECT_TRUE(button.onKeyDown(keyDown(SDLK_RETURN)));
    EXPECT_FALSE(button.onKeyDown(keyDown(SDLK_RETURN, true)));
    EXPECT_EQ(clicks, 2);
    button.enabled = false;
    button.onClick();
    EXPECT_FALSE(button.onKeyDown(keyDown(SDLK_SPACE)));
    EXPECT_EQ(clicks, 2);

    // A MerchantActionButton with no NoRepeat wrapper still refuses a repeated Enter, so the
    // shared count stays at 2.
    MerchantActionButton plain("Buy");
    plain.setOnClick([&] { ++clicks; });
    EXPECT_FALSE(plain.onKeyDown(keyDown(SDLK_RETURN, true)));
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace talmire::app
