/*
 * Tests EscMenu, a modal column of audio and game settings. open shows it, focuses the fullscreen
 * button and reports true through onOpenChanged; a second open only refocuses. close hides it,
 * drops a focus inside it but leaves an outside focus, and reports false; closing a hidden menu
 * reports nothing. setAudioSettings and setGuildTagsShown write the values into sliders and
 * labels. openChanges logs every report in order, so each test sees repeats that report nothing.
 */
#include "app/hud/EscMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

struct EscMenuTest : ::testing::Test {
    ui::UiRoot root{ui::Theme{}};
    ui::Button* outside = nullptr;
    EscMenu* menu = nullptr;
    std::vector<bool> openChanges;

    void SetUp() override {
        root.setSize(1280, 720);
        outside = root.rootWidget.add<ui::Button>("Elsewhere");
        outside->offset = {10, 10, 80, 30};
        menu = root.rootWidget.add<EscMenu>();
        menu->onOpenChanged = [this](bool open) { openChanges.push_back(open); };
        root.layout();
    }
};

TEST_F(EscMenuTest, LaysTheControlsOutInAColumn) {
    EXPECT_FALSE(menu->visible);
    // Centred: (1280 − 260)/2 = 510 and (720 − 550)/2 = 85.
    EXPECT_EQ(menu->rect, (ui::Rect{510, 85, 260, 550}));
    // Buttons sit 30 in at x 540, are 200 wide and step 54 (40 tall plus 14). The sliders are
    // narrower at x 596, and the master slider starts 20 below the top. Quit ends at 613, 22 above
    // the bottom at 635.
    const struct {
        const ui::Widget* widget;
        ui::Rect rect;
        const char* label;
    } rows[] = {
        {menu->masterSlider, {596, 105, 144, 24}, nullptr},
        {menu->muteButton, {540, 141, 200, 40}, "Mute"},
        {menu->musicSlider, {596, 213, 144, 24}, nullptr},
        {menu->muteMusicButton, {540, 249, 200, 40}, "Mute music"},
        {menu->quietButton, {540, 303, 200, 40}, "Quiet in background: Off"},
        {menu->fullscreenButton, {540, 357, 200, 40}, "Fullscreen"},
        {menu->guildTagsButton, {540, 411, 200, 40}, "Guild tags: On"},
        {menu->characterSelectButton, {540, 465, 200, 40}, "Character select"},
        {menu->logOutButton, {540, 519, 200, 40}, "Log out"},
        {menu->quitButton, {540, 573, 200, 40}, "Quit"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.widget->rect, row.rect) << (row.label ? row.label : "slider");
        if (row.label != nullptr) {
            EXPECT_EQ(static_cast<const ui::Button*>(row.widget)->label, row.label);
        }
    }
    EXPECT_EQ(menu->masterSlider->value, 0);
    // The quit button has no handler until the owner sets one.
    EXPECT_FALSE(menu->quitButton->clickHandler);
}

TEST_F(EscMenuTest, OpensOnceFocusingFullscreenAndEscapeCloses) {
    menu->open();
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(menu->isModal());
    EXPECT_EQ(root.focus(), menu->fullscreenButton);

    // Opening an open menu moves the focus back and reports nothing.
    root.setFocus(menu->quitButton);
    menu->open();
    // A second open refocuses fullscreen and adds no report.
    EXPECT_EQ(root.focus(), menu->fullscreenButton);
    EXPECT_EQ(openChanges, std::vector<bool>{true});

    // Enter clicks the focused button; Escape with a button focused closes the menu.
    int fullscreenClicks = 0;
    menu->fullscreenButton->setOnClick([&] { ++fullscreenClicks; });
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_RETURN)));
    EXPECT_EQ(fullscreenClicks, 1);
    EXPECT_TRUE(menu->visible);
    // The third argument marks a repeat, and Escape still closes.
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_ESCAPE, 0, true)));
    EXPECT_FALSE(menu->visible);
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(openChanges, (std::vector<bool>{true, false}));

    // Closing a hidden menu does nothing; Escape on it is handled all the same.
    menu->close();
    SDL_KeyboardEvent escape = keyEvent(SDLK_ESCAPE).key;
    // On a hidden menu onKeyDown takes Escape but not Enter.
    EXPECT_TRUE(menu->onKeyDown(escape));
    EXPECT_FALSE(menu->onKeyDown(keyEvent(SDLK_RETURN).key));
    EXPECT_EQ(openChanges, (std::vector<bool>{true, false}));
}

TEST_F(EscMenuTest, TakesAllInputWhileOpenAndLeavesOutsideFocusOnClose) {
    int outsideClicks = 0;
    outside->setOnClick([&] { ++outsideClicks; });
    menu->open();
    root.handleEvent(downEvent(20, 20));
    root.handleEvent(upEvent(20, 20));
    EXPECT_EQ(outsideClicks, 0);

    // A focus outside the menu (set by the owner) stays when the menu closes.
    root.setFocus(outside);
    menu->close();
    EXPECT_EQ(root.focus(), outside);
    root.handleEvent(downEvent(20, 20));
    root.handleEvent(upEvent(20, 20));
    EXPECT_EQ(outsideClicks, 1);
}

TEST_F(EscMenuTest, LabelsAndSlidersShowTheSettingsInForce) {
    const struct {
        audio::AudioSettings settings;
        float master, music;
        const char* mute;
        const char* muteMusic;
        const char* quiet;
    } cases[] = {
        {{1.0f, false, 0.7f, false, false}, 1.0f, 0.7f, "Mute", "Mute music", "Quiet in background: Off"},
        {{0.25f, true, 0.5f, false, true}, 0.25f, 0.5f, "Unmute", "Mute music", "Quiet in background: On"},
        {{3.0f, false, -1.0f, true, false}, 1.0f, 0.0f, "Mute", "Unmute music", "Quiet in background: Off"},
    };
    for (const auto& c : cases) {
        menu->setAudioSettings(c.settings);
        EXPECT_EQ(menu->masterSlider->value, c.master);
        EXPECT_EQ(menu->musicSlider->value, c.music);
        EXPECT_EQ(menu->muteButton->label, c.mute);
        EXPECT_EQ(menu->muteMusicButton->label, c.muteMusic);
        EXPECT_EQ(menu->quietButton->label, c.quiet);
    }
    // The guild tags label follows the flag both ways.
    menu->setGuildTagsShown(false);
    EXPECT_EQ(menu->guildTagsButton->label, "Guild tags: Off");
    menu->setGuildTagsShown(true);
    EXPECT_EQ(menu->guildTagsButton->label, "Guild tags: On");
}

}  // namespace
}  // namespace talmire::app
