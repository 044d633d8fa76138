/*
 * Tests the main menu's layout, clicks and row drawing through a UI root. The fixture adds a menu
 * to a 1280 x 720 root; each test gives it entries, lays the root out, and then drives it with
 * synthetic mouse and key events. Rows are checked by their laid-out rects and by the quads one
 * row paints into a draw list.
 */
#include "app/hud/MainMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/DrawList.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

struct MainMenuTest : ::testing::Test {
    ui::UiRoot root{ui::Theme{}};
    MainMenu* menu = nullptr;
    std::vector<std::string> ran;

    void SetUp() override {
        root.setSize(1280, 720);
        menu = root.rootWidget.add<MainMenu>(38.0f);
    }

    // Presses and releases at the centre of the widget's laid-out rect, so the root must have been
    // laid out before this is called.
    void clickOn(const ui::Widget& w) {
        const int x = static_cast<int>(w.rect.x + w.rect.w / 2), y = static_cast<int>(w.rect.y + w.rect.h / 2);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }
};

TEST_F(MainMenuTest, RowsStackAboveTheMenuButtonAndEachClickHidesTheMenu) {
    EXPECT_FALSE(menu->visible);
    EXPECT_EQ(menu->offset, (ui::Rect{-8, -46, 220, 8}));
    std::vector<MainMenu::Entry> entries;
    for (const char* title : {"Character", "Inventory", "Equipment"})
        entries.push_back({title, std::string(1, title[0]), "", nullptr, [this, title] { ran.push_back(title); }});
    entries.push_back({"Radar", "M", "", nullptr, nullptr});
    menu->setEntries(std::move(entries));
    menu->visible = true;
    root.layout();

    // Worked numbers: x 1052 = 1280 - 8 - 220; height 136 = 4 rows of 32 plus 4 pixels above and
    // below; y 538 = 720 - 46 - 136.
    EXPECT_EQ(menu->rect, (ui::Rect{1052, 538, 220, 136}));  // its bottom 46 pixels above the screen's
    ASSERT_EQ(menu->rows.size(), 4u);
    // Rows sit 4 pixels inside the menu (1056 = 1052 + 4, 542 = 538 + 4, 212 = 220 - 8) and stack
    // 32 pixels apart.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu->rows[i]->rect, (ui::Rect{1056, 542.0f + 32 * i, 212, 32})) << i;
    EXPECT_EQ(menu->rows[1]->label, "Inventory");
    EXPECT_EQ(menu->rows[1]->keyLabel, "I");

    clickOn(*menu->rows[1]);
    EXPECT_EQ(ran, std::vector<std::string>{"Inventory"});
    EXPECT_FALSE(menu->visible);

    // An entry without an action only hides the menu.
    menu->visible = true;
    clickOn(*menu->rows[3]);
    EXPECT_FALSE(menu->visible);
    EXPECT_EQ(ran.size(), 1u);

    // A held key clicks a focused row once.
    menu->visible = true;
    root.setFocus(menu->rows[0]);
    // The event flagged as a repeat neither runs row 0's action nor hides the menu; only the plain
    // event that follows does.
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));
    EXPECT_TRUE(ran.size() == 1u && menu->visible);
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(ran, (std::vector<std::string>{"Inventory", "Character"}));
}

TEST_F(MainMenuTest, RowsDrawTheirStateIconTitleAndKey) {
    menu->setEntries({{"Journal", "J", "", nullptr, nullptr}});
    menu->visible = true;
    root.layout();
    MainMenuRow& row = *menu->rows[0];
    const ui::Rect r = row.rect;
    const auto quadsOfRow = [&] {
        render::DrawList list;
        ui::Painter painter(list);
        row.draw(painter, root.theme);
        return list.quads();
    };

    // Only quad counts and colours are checked here, so the text never adds quads.
    EXPECT_TRUE(quadsOfRow().empty());  // idle, no font: nothing

    row.selected = true;
    auto quads = quadsOfRow();
    // When selected, a row draws its fill, then four edge bands; the test checks that the second
    // quad is 1 pixel high.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].colour, 0xff364e60u);
    EXPECT_EQ(quads[1].colour, 0xff548cb0u);
    EXPECT_EQ(quads[1].h, 1);

    // Hovered and pressed win over nothing and over the highlight respectively.
    row.selected = false;
    root.handleEvent(motionEvent(static_cast<int>(r.x + 10), static_cast<int>(r.y + 10)));
    quads = quadsOfRow();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour, root.theme.buttonHoverColor);
    row.selected = true;
    root.handleEvent(downEvent(static_cast<int>(r.x + 10), static_cast<int>(r.y + 10)));
    quads = quadsOfRow();
    ASSERT_EQ(quads.size(), 5u);  // pressed fill, then the 2-pixel focus outline the press gave
    EXPECT_EQ(quads[0].colour, root.theme.buttonPressedColor);
    EXPECT_EQ(quads[1].colour, root.theme.accentColor);
    EXPECT_EQ(quads[1].h, 2);

    // An icon: 24 pixels square, 6 in, centred vertically, untinted.
    root.setFocus(nullptr);
    row.selected = false;
    root.handleEvent(motionEvent(0, 0));
    row.icon = {7, 0.25f, 0, 0.5f, 1};
    quads = quadsOfRow();
    ASSERT_EQ(quads.size(), 2u);  // the pressed fill, still held, and the icon
    // The icon's y is r.y + 4 because (32 - 24) / 2 = 4 centres a 24-pixel icon in a 32-pixel row.
    EXPECT_EQ((ui::Rect{quads[1].x, quads[1].y, quads[1].w, quads[1].h}), (ui::Rect{r.x + 6, r.y + 4, 24, 24}));
    EXPECT_EQ(quads[1].texture, 7);
    EXPECT_EQ(quads[1].u0, 0.25f);
    EXPECT_EQ(quads[1].u1, 0.5f);
    EXPECT_EQ(quads[1].colour, 0xffffffffu);
}

}  // namespace
}  // namespace talmire::app
