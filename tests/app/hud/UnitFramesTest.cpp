/*
 * Checks the numeric vital texts and fractions, VitalBar clamping, the player and target unit
 * frames, the war zone meter HUD and ability tooltip lines. The frames take a FakeClock, and each
 * test reads widget fields directly after calling setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassActionButton.h"
#include "app/hud/BrassBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/FrameName.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/VitalBar.h"
#include "app/hud/VitalText.h"
#include "app/hud/WarZoneHud.h"
#include "app/panels/AbilityTooltip.h"
#include "game/combat/AbilityText.h"
#include "game/world/Character.h"
#include "support/FakeClock.h"
#include "ui/Label.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// vitalText truncates toward zero (75.9 gives 75) and turns negatives and NaN into 0. It caps huge
// or infinite values at the int64 maximum. A maximum of 0 or below is printed as 0, not treated as
// an error. The labelled form drops the spaces around the slash and prefixes the label.
TEST(VitalTexts, WholeNonNegativeAndSaturated) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case { double value, max; const char* text; const char* labelled; } cases[] = {
        {75.9, 120, "75 / 120", "HP: 75/120"},
        {-4, 100, "0 / 100", "HP: 0/100"},
        {10, 0, "10 / 0", "HP: 10/0"},
        {1e300, 1e300, "9223372036854775807 / 9223372036854775807", "HP: 9223372036854775807/9223372036854775807"},
        {std::nan(""), kInf, "0 / 9223372036854775807", "HP: 0/9223372036854775807"},
        {-kInf, -1, "0 / 0", "HP: 0/0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vitalText(c.value, c.max), c.text) << c.value;
        EXPECT_EQ(labelledVitalText("HP", c.value, c.max), c.labelled) << c.value;
    }
    // The fraction is value/max, but a maximum of zero or less gives 0 instead of dividing.
    EXPECT_DOUBLE_EQ(vitalFraction(30, 120), 0.25);
    EXPECT_DOUBLE_EQ(vitalFraction(30, 0), 0);
    EXPECT_DOUBLE_EQ(vitalFraction(30, -5), 0);

    // setValue clamps the fraction into [0, 1], maps NaN to 0, and stores the text exactly as
    // given.
    VitalBar bar(0xff0000ffu);
    bar.setValue("x", 1.7);
    EXPECT_EQ(bar.fraction, 1);
    bar.setValue("y", -0.2);
    EXPECT_EQ(bar.fraction, 0);
    bar.setValue("z", std::nan(""));
    EXPECT_EQ(bar.fraction, 0);
    EXPECT_EQ(bar.text, "z");

    // fillVitalBars fills the three bars with the "HP"/"MP"/"SP" labelled texts. An sp maximum of
    // 0 yields fraction 0 while the text still shows 7/0.
    game::Character c;
    c.vital_hp = 30;
    c.vital_hp_max = 120;
    c.vital_mp = 5;
    c.vital_mp_max = 10;
    c.vital_sp = 7;
    c.vital_sp_max = 0;  // with no stats either the maximum is 0
    VitalBar hp, mp, sp;
    fillVitalBars(hp, mp, sp, c);
    EXPECT_EQ(hp.text, "HP: 30/120");
    EXPECT_DOUBLE_EQ(hp.fraction, 0.25);
    EXPECT_EQ(mp.text, "MP: 5/10");
    EXPECT_DOUBLE_EQ(mp.fraction, 0.5);
    EXPECT_EQ(sp.text, "SP: 7/0");
    EXPECT_DOUBLE_EQ(sp.fraction, 0);
}

// Fixed mp 20/40 and sp 0/50 leave hp as the only vital a test has to choose.
game::Character character(const std::string& id, const std::string& name, double hp, double hpMax) {
    game::Character c;
    c.id = id;
    c.name = name;
    c.vital_hp = hp;
    c.vital_hp_max = hpMax;
    c.vital_mp = 20;
    c.vital_mp_max = 40;
    c.vital_sp = 0;
    c.vital_sp_max = 50;
    return c;
}

// The frame is hidden with no character and is laid out as four children, with the hp bar taller
// than mp and sp. Only the hp bar is wired to the frame's trail.
TEST(UnitFrames, PlayerFrameShowsTheCharacterAndForgetsItsTrailWhenEmptied) {
    testsupport::FakeClock clock(1000);
    PlayerFrame frame(clock);
    EXPECT_FALSE(frame.visible);
    ASSERT_EQ(frame.children.size(), 4u);
    EXPECT_EQ(frame.hpBar->offset, (ui::Rect{5, 27, 220, 20}));
    EXPECT_EQ(frame.mpBar->offset, (ui::Rect{5, 49, 220, 16}));
    EXPECT_EQ(frame.spBar->offset, (ui::Rect{5, 67, 220, 16}));
    EXPECT_EQ(frame.hpBar->trail, &frame.hpTrail);
    EXPECT_EQ(frame.mpBar->trail, nullptr);

    const game::Character ayla = character("c-1", "Ayla", 80, 0);  // no maximum and no stats: 0
    frame.setCharacter(&ayla);
    EXPECT_TRUE(frame.visible);
    EXPECT_EQ(frame.nameLabel->text, "Ayla");
    EXPECT_EQ(frame.hpBar->text, "80 / 0");
    EXPECT_DOUBLE_EQ(frame.hpBar->fraction, 0);
    EXPECT_EQ(frame.mpBar->text, "20 / 40");
    EXPECT_DOUBLE_EQ(frame.mpBar->fraction, 0.5);
    EXPECT_EQ(frame.spBar->text, "0 / 50");
    EXPECT_EQ(frame.spBar->kind, 2);
    // Setting a character sets the hp trail, and clearing the character resets it, so an old trail
    // never shows for the next character.
    EXPECT_TRUE(frame.hpTrail.set);

    frame.setCharacter(nullptr);
    EXPECT_FALSE(frame.visible);
    EXPECT_FALSE(frame.hpTrail.set);
}

// The hp bar is framed and hit-testable with a 10-pixel inset. No invite state is held until one
// is set.
TEST(UnitFrames, TargetFrameInviteStatesAndButtons) {
    testsupport::FakeClock clock;
    ui::UiRoot root{ui::Theme{}};
    root.setSize(1280, 720);
    auto* frame = root.rootWidget.add<TargetFrame>(clock);
    int cleared = 0, invited = 0;
    frame->setOnClearTarget([&] { ++cleared; });
    frame->setOnInvite([&] { ++invited; });
    EXPECT_TRUE(frame->hpBar->framed);
    EXPECT_TRUE(frame->hpBar->hitTestable());
    EXPECT_EQ(frame->hpBar->insetX, 10);
    EXPECT_FALSE(frame->inviteState.has_value());

    const game::Character orc = character("o-1", "Orc", 30, 60);
    frame->setCharacter(&orc);
    EXPECT_TRUE(frame->visible);
    EXPECT_EQ(frame->hpBar->text, "30 / 60");

    // State 1 shows an enabled "Invite". State 2 shows a disabled "Invited". In both, the name
    // sits at x 74 with width 150. State 0 hides the button, re-anchors the name and widens it to
    // 196 so it takes the button's space.
    struct Case { int state; bool shown; const char* label; bool enabled; int nameAnchor; ui::Rect name; } cases[] = {
        {1, true, "Invite", true, 0, {74, 0, 150, 22}},
        {2, true, "Invited", false, 0, {74, 0, 150, 22}},
        {0, false, "Invite", false, 1, {-12, 0, 196, 22}},
    };
    for (const auto& c : cases) {
        frame->setInviteState(c.state);
        EXPECT_EQ(frame->inviteButton->visible, c.shown) << c.state;
        EXPECT_EQ(frame->inviteButton->label, c.label) << c.state;
        EXPECT_EQ(frame->inviteButton->enabled, c.enabled) << c.state;
        EXPECT_EQ(frame->nameLabel->anchor, c.nameAnchor) << c.state;
        EXPECT_EQ(frame->nameLabel->offset, c.name) << c.state;
    }
    // The state in force again changes nothing: what was changed since stays.
    frame->setInviteState(2);
    // Manual changes made under state 2 survive a second setInviteState(2), which shows the setter
    // returns early when the state is unchanged.
    frame->inviteButton->visible = false;
    frame->nameLabel->offset = {1, 2, 3, 4};
    frame->setInviteState(2);
    EXPECT_FALSE(frame->inviteButton->visible);
    EXPECT_EQ(frame->nameLabel->offset, (ui::Rect{1, 2, 3, 4}));

    frame->setInviteState(1);
    root.layout();
    // Clicks the centre of a widget's laid-out rect.
    auto clickOn = [&](const ui::Widget& w) {
        const int x = static_cast<int>(w.rect.x + w.rect.w / 2), y = static_cast<int>(w.rect.y + w.rect.h / 2);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    };
    // The close button fires the clear-target callback and the invite button fires the invite
    // callback, once each.
    clickOn(*frame->closeButton);
    clickOn(*frame->inviteButton);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(invited, 1);
    frame->setInviteState(2);
    clickOn(*frame->inviteButton);
    EXPECT_EQ(invited, 1);  // "Invited" is disabled

    frame->setCharacter(nullptr);
    EXPECT_FALSE(frame->visible);
}

// Without a state the HUD hides. Each case sets the owner, filling side, meter, contested flag and
// lock time, then refreshes at time 5000.
TEST(WarZoneHudRefresh, HolderContestMeterAndLock) {
    WarZoneHud hud;
    hud.refresh(std::nullopt, 0);
    EXPECT_FALSE(hud.visible);

    struct Case {
        const char* owner; const char* side; double meter; bool contested; std::int64_t lockUntil;
        const char* title; std::uint32_t titleColour; std::uint32_t barColour; double fraction; const char* text;
    } cases[] = {
        {"players", "players", 50, false, 0, "Held by Players", 0xffffb87fu, 0xffc8783au, 0.5, "50%"},
        {"monsters", "monsters", 150, true, 0, "Held by Monsters", 0xff6e7fffu, 0xff2020b0u, 1.0, "100%"},
        {"players", "nobody", 40, false, 0, "Held by Players", 0xffffb87fu, 0xffc8783au, 0, "40%"},
        {"Clan Ash", "players", 0, false, 0, "Held by Clan Ash", 0xffffb87fu, 0xffc8783au, 0, ""},
        {"monsters", "players", 80, false, 61000 + 5000, "Held by Monsters", 0xff6e7fffu, 0xffc8783au, 0, "Locked 1:01"},
        {"monsters", "players", 80, false, 5000, "Held by Monsters", 0xff6e7fffu, 0xffc8783au, 0.8, "80%"},
    };
    for (const auto& c : cases) {
        game::WarZoneState state;
        state.owner = c.owner;
        state.filling_side = c.side;
        state.meter = c.meter;
        state.contested = c.contested;
        state.lock_until = c.lockUntil;
        // Resets the bar colour before each refresh, so a case that leaves the colour alone shows
        // this preset.
        hud.meterBar->colour = 0xffc8783au;
        hud.refresh(state, 5000);
        EXPECT_TRUE(hud.visible) << c.title;
        EXPECT_EQ(hud.titleLabel->text, c.title);
        EXPECT_EQ(hud.titleColour, c.titleColour) << c.title;
        EXPECT_EQ(hud.titleLabel->color, c.titleColour) << c.title;
        EXPECT_EQ(hud.contestedLabel->visible, c.contested) << c.title;
        EXPECT_EQ(hud.meterBar->colour, c.barColour) << c.title;
        EXPECT_DOUBLE_EQ(hud.meterBar->fraction, c.fraction) << c.title;
        EXPECT_EQ(hud.meterBar->text, c.text) << c.title;
    }
    hud.refresh(std::nullopt, 0);
    EXPECT_FALSE(hud.visible);
}

// The first line is the title when set, otherwise the name. The rest are exactly the lines of
// game::abilityTooltip for the same ability.
TEST(AbilityTooltipText, TitleThenTheAbilityLines) {
    game::AbilityDef ability;
    ability.name = "fireball";
    ability.description = "Hurls fire.";
    auto lines = abilityTooltipLines(ability, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "fireball");
    EXPECT_EQ(lines.size(), 1 + game::abilityTooltip(ability, 0).size());
    ability.title = "Fireball";
    EXPECT_EQ(abilityTooltipLines(ability, 0)[0], "Fireball");
}

}  // namespace
}  // namespace talmire::app
