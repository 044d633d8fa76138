/*
 * Tests the chat HUD at three levels. ChatFade's timeline is driven directly with millisecond
 * times. ChatPanel is built inside a UiRoot with a fake clock and fed through a ChatLog.
 * ChatView's wrapping and scrolling are measured against a real font. The panel tests call
 * refresh(log) after each clock move or log change, because that call is where the panel reads the
 * time, rebuilds its lines and updates the fade. Clicks and wheel events change the fade state at
 * once, with no refresh. The integers 0, 1 and 2 in the timeline tests match the Shown,
 * BackgroundFaded and TextFaded states that the panel tests name.
 */
#include "app/hud/ChatPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hud/ChatFade.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ChatView.h"
#include "game/social/ChatLog.h"
#include "support/FakeClock.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFit.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// The frame fades linearly over the second before 9 s, so it is 0.5 at 8.5 s. The text fades over
// the second before 21 s past its start: with a line at 15 s it is 0.5 at 35.5 s and gone at 36 s.
// The active flag at 35.5 s changes nothing once the frame has gone.
TEST(ChatFadeTimeline, FrameGoesAtNineSecondsTextTwentyOneAfterTheLaterOfThatAndTheLastLine) {
    // One update call and the state and alphas expected right after it.
    struct Step {
        std::int64_t at;
        bool active;
        bool newMessage;
        int state;
        float background;
        float text;
    };
    // Left alone from 0; a line at 15 s restores the text until 35 s; a line at 40 s brings it back.
    const Step steps[] = {
        {0, false, false, 0, 1, 1},          {8000, false, false, 0, 1, 1},
        {8500, false, false, 0, 0.5f, 1},    {9000, false, false, 1, 0, 1},
        {15000, false, true, 1, 0, 1},       {35000, false, false, 1, 0, 1},
        {35500, true, false, 1, 0, 0.5f},    {36000, false, false, 2, 0, 0},
        {40000, false, true, 1, 0, 1},       {61000, false, false, 2, 0, 0},
    };
    ChatFade fade;
    // reset starts the timeline at the given time with everything shown; later updates are
    // measured from it.
    fade.reset(0);
    for (const Step& s : steps) {
        fade.update(s.at, s.active, s.newMessage);
        EXPECT_EQ(fade.state, s.state) << s.at;
        EXPECT_FLOAT_EQ(fade.backgroundAlpha, s.background) << s.at;
        EXPECT_FLOAT_EQ(fade.textAlpha, s.text) << s.at;
    }
    // A reset at any time restores full show, even from TextFaded.
    fade.reset(70000);
    EXPECT_EQ(fade.state, 0);
    EXPECT_EQ(fade.backgroundAlpha, 1);
    EXPECT_EQ(fade.textAlpha, 1);
}

TEST(ChatFadeTimeline, ActivityHoldsTheFrameAndALateLineDelaysTheText) {
    ChatFade fade;
    fade.reset(0);
    fade.update(5000, true, false);  // in use at 5 s
    fade.update(13999, false, false);
    EXPECT_EQ(fade.state, 0);
    // 5000 + 9000: the frame counts from the last activity, not from the reset.
    fade.update(14000, false, false);
    EXPECT_EQ(fade.state, 1);
    // With no later line, the text's start is the moment the frame went.
    EXPECT_EQ(fade.textFadeStart, 14000);

    // A line before the frame went does not hold the text past the frame's 9 seconds.
    ChatFade late;
    late.reset(0);
    late.update(8000, false, true);
    late.update(8999, false, false);
    // textFadeStart is 9000, the later of the frame's 9 s and the line's 8 s, not the 9500 of this
    // update, so sparse updates do not shift the timeline.
    late.update(9500, false, false);
    EXPECT_EQ(late.state, 1);
    EXPECT_EQ(late.textFadeStart, 9000);
}

struct ChatPanelTest : ::testing::Test {
    // The fake clock moves only through advance, so each wait in the tests is exact.
    testsupport::FakeClock clock{100000};
    ui::UiRoot root{ui::Theme{}};
    ChatPanel* panel = nullptr;
    game::ChatLog log;

    void SetUp() override {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<ChatPanel>(clock);
        root.layout();
    }

    void refresh() { panel->refresh(log); }

    // Adds one line from "Bryn"; the default Local kind is what the Local tab shows.
    void say(const std::string& text, game::ChatKind kind = game::ChatKind::Local) {
        game::ChatMessage line;
        line.kind = kind;
        line.name = "Bryn";
        line.text = text;
        log.add(line);
    }
};

TEST_F(ChatPanelTest, TabsSpreadOverTheWidthAndTheGuildAndPartyTabsComeOnDemand) {
    auto xsOfShown = [&] {
        std::vector<float> xs;
        for (const ChatTabButton* tab : panel->tabs)
            if (tab->visible) xs.push_back(tab->offset.x);
        return xs;
    };
    const std::vector<float> xs = xsOfShown();
    // Five tabs share 404 px: (404 − 4 gaps of 4) / 5 = 77.6 wide; each x is the previous plus
    // 77.6 + 4 = 81.6, starting at the 8 px inset.
    const float expected[] = {8, 89.6f, 171.2f, 252.8f, 334.4f};
    ASSERT_EQ(xs.size(), std::size(expected));
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3) << i;
    EXPECT_FLOAT_EQ(panel->tabs[0]->offset.w, 77.6f);
    EXPECT_EQ(panel->tabs[0]->offset.y, 8);
    EXPECT_EQ(panel->tabs[0]->offset.h, 28);
    EXPECT_TRUE(panel->tabs[0]->selected);

    panel->setGuildTabShown(true);
    // Six tabs: (404 − 5·4) / 6 = 64, so the sixth starts at 8 + 5·(64 + 4).
    EXPECT_FLOAT_EQ(panel->tabs[5]->offset.w, 64);
    EXPECT_FLOAT_EQ(panel->tabs[5]->offset.x, 8 + 5 * 68);
    panel->setPartyTabShown(true);
    // Seven tabs: (404 − 6·4) / 7 each, checked on every tab, hidden or not.
    for (const ChatTabButton* tab : panel->tabs) EXPECT_FLOAT_EQ(tab->offset.w, (404.0f - 24) / 7);
    panel->setGuildTabShown(false);
    EXPECT_FLOAT_EQ(panel->tabs[6]->offset.x, 8 + 5 * 68);  // Party moves into Guild's place
    EXPECT_FLOAT_EQ(panel->tabs[5]->offset.w, (404.0f - 24) / 7);  // a hidden tab keeps its geometry

    // Widgets in their places and order.
    EXPECT_EQ(panel->offset, (ui::Rect{8, -8, 420, 242}));
    // The view sits below the tabs at 8 + 28 + 4 = 40; the input follows at 40 + 160 + 4 = 204,
    // and 204 + 30 + 8 gives the panel's 242.
    EXPECT_EQ(panel->view->offset, (ui::Rect{8, 40, 404, 160}));
    EXPECT_EQ(panel->input->offset, (ui::Rect{8, 204, 404, 30}));
    EXPECT_EQ(panel->input->maxLength, 500u);
    EXPECT_EQ(panel->hint->text, "Press Enter to chat");
    // The hint must be the last child of content.
    EXPECT_EQ(panel->content->children.back().get(), panel->hint);
}

TEST_F(ChatPanelTest, LinesTakeTheColourOfTheirKind) {
    using game::ChatKind;
    struct Case { ChatKind kind; bool plain; bool highlight; game::WhisperDirection direction; std::uint32_t colour; };
    // World plain and non-highlighted System share a colour, Local and Guild share another, and a
    // whisper's colour follows its direction.
    const Case cases[] = {
        {ChatKind::World, true, false, {}, 0xff07c1ffu},   {ChatKind::World, false, false, {}, 0xffe8c860u},
        {ChatKind::Local, false, false, {}, 0xffffffffu},  {ChatKind::Whisper, false, false, game::WhisperDirection::Sent, 0xffe0a0d0u},
        {ChatKind::Whisper, false, false, game::WhisperDirection::Received, 0xffd080c0u},
        {ChatKind::System, false, true, {}, 0xff50a0e8u},  {ChatKind::System, false, false, {}, 0xff07c1ffu},
        {ChatKind::Guild, false, false, {}, 0xffffffffu},  {ChatKind::Party, false, false, {}, 0xffe6b464u},
    };
    for (const Case& c : cases) {
        game::ChatMessage line;
        line.kind = c.kind;
        line.plain = c.plain;
        line.highlight = c.highlight;
        line.direction = c.direction;
        line.text = "x";
        log.add(line);
    }
    refresh();
    // One view line per message, in log order, with colours compared as packed 32-bit values.
    ASSERT_EQ(panel->view->lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(panel->view->lines[i].colour, cases[i].colour) << i;
}

TEST_F(ChatPanelTest, HidingTheSelectedGuildTabFallsBackToAllAndWakesTheText) {
    panel->setGuildTabShown(true);
    refresh();
    panel->selectTab(5);
    panel->input->setText("half typed");
    EXPECT_EQ(panel->currentTab, 5);
    // 40 s passes both the 9 s frame and the 21 s text.
    clock.advance(40000);  // everything faded
    // The input is emptied before the refresh that lets the panel fade.
    panel->input->setText("");
    refresh();
    ASSERT_EQ(panel->fadeState().state, ChatFade::TextFaded);

    panel->input->setText("half typed");
    // Hiding the selected tab moves to tab 0, clears the typed text and wakes only the text; the
    // frame stays faded.
    panel->setGuildTabShown(false);
    EXPECT_EQ(panel->currentTab, 0);
    EXPECT_TRUE(panel->tabs[0]->selected);
    EXPECT_FALSE(panel->tabs[5]->selected);
    EXPECT_EQ(panel->input->text, "");
    EXPECT_EQ(panel->fadeState().state, ChatFade::BackgroundFaded);
    EXPECT_EQ(panel->fadeState().textAlpha, 1);

    // Hiding a tab that is not selected changes only the layout.
    panel->setPartyTabShown(true);
    panel->selectTab(2);
    panel->input->setText("keep");
    // Hiding a tab that is not selected keeps both the selection and the typed text.
    panel->setPartyTabShown(false);
    EXPECT_EQ(panel->currentTab, 2);
    EXPECT_EQ(panel->input->text, "keep");
}

TEST_F(ChatPanelTest, OnlyLinesOfTheCurrentTabCountAsNew) {
    refresh();
    panel->selectTab(2);  // Local
    // 31 s passes the 9 + 21 = 30 s a panel with no lines needs to fade fully.
    clock.advance(31000);
    refresh();
    ASSERT_EQ(panel->fadeState().state, ChatFade::TextFaded);

    // A World line is not shown on the Local tab, so it neither wakes the text nor enters the
    // view.
    say("to world", game::ChatKind::World);
    refresh();
    EXPECT_EQ(panel->fadeState().state, ChatFade::TextFaded);
    EXPECT_TRUE(panel->view->lines.empty());

    say("to local");
    refresh();
    EXPECT_EQ(panel->fadeState().state, ChatFade::BackgroundFaded);
    ASSERT_EQ(panel->view->lines.size(), 1u);
    EXPECT_EQ(panel->view->lines[0].text, "Bryn: to local");

    // A clear rebuilds the view without counting as a new line.
    clock.advance(22000);
    refresh();
    ASSERT_EQ(panel->fadeState().state, ChatFade::TextFaded);
    log.clear(0);
    refresh();
    EXPECT_TRUE(panel->view->lines.empty());
    EXPECT_EQ(panel->fadeState().state, ChatFade::TextFaded);
}

TEST_F(ChatPanelTest, FadedPanelWakesOnClickAndWheelButNotOnActivity) {
    refresh();
    // The hint shows only while the input lacks focus.
    EXPECT_TRUE(panel->hint->visible);
    root.setFocus(panel->input);
    refresh();
    EXPECT_FALSE(panel->hint->visible);
    clock.advance(20000);
    refresh();
    // A focused input counts as use, so 20 s pass with no fade.
    EXPECT_EQ(panel->fadeState().state, ChatFade::Shown);  // in use
    root.setFocus(nullptr);
    // 9 s after the focus is dropped is the moment the frame goes.
    clock.advance(9000);
    refresh();
    ASSERT_EQ(panel->fadeState().state, ChatFade::BackgroundFaded);
    // A faded panel hides its content and stops the view taking the pointer, while the outline
    // keeps alpha 1.
    EXPECT_FALSE(panel->content->visible);
    EXPECT_FALSE(panel->view->acceptsPointer);
    EXPECT_FLOAT_EQ(panel->view->outlineAlpha, 1);

    // Hovering a faded panel keeps it faded; a click on it wakes it.
    const int x = static_cast<int>(panel->rect.x + 50), y = static_cast<int>(panel->rect.y + 100);
    root.handleEvent(motionEvent(x, y));
    refresh();
    EXPECT_EQ(panel->fadeState().state, ChatFade::BackgroundFaded);
    root.handleEvent(downEvent(x, y));
    root.handleEvent(upEvent(x, y));
    // The release alone wakes the panel; no refresh is needed.
    EXPECT_EQ(panel->fadeState().state, ChatFade::Shown);
    EXPECT_TRUE(panel->content->visible);
    EXPECT_TRUE(panel->view->acceptsPointer);

    // The wheel on a shown panel goes to the view; on a faded one it wakes the panel.
    root.handleEvent(motionEvent(1000, 100));
    clock.advance(9000);
    refresh();
    ASSERT_EQ(panel->fadeState().state, ChatFade::BackgroundFaded);
    // The wheel is handled and wakes the panel instead of scrolling.
    EXPECT_TRUE(root.handleEvent(wheelEvent(x, y, 1)));
    EXPECT_EQ(panel->fadeState().state, ChatFade::Shown);
}

struct ChatViewWrapTest : ::testing::Test {
    std::unique_ptr<ui::Font> font;
    ui::Theme theme;
    ChatView view;

    void SetUp() override {
        // The test stops if the font fails to open, since all wrap widths come from its
        // measurements.
        auto opened = ui::Font::open(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf", 18);
        ASSERT_TRUE(opened) << opened.error();
        font = std::move(*opened);
        theme.font = font.get();
        view.rect = {0, 0, 404, 160};  // eight lines
    }

    // `count` one-line lines "line 0" .. plus `newOnes` of them counted as new.
    void setLines(int count, int newOnes = 0) {
        view.lines.clear();
        for (int i = 0; i < count; ++i) view.lines.push_back({"line " + std::to_string(i), 0xffffffffu});
        // newLineCount accumulates; setLines does not reset it.
        view.newLineCount += newOnes;
        view.dirty = true;
    }
    void addLine(std::string text) {
        view.lines.push_back({std::move(text), 0xff0000ffu});
        view.newLineCount += 1;
        view.dirty = true;
    }
    // Two lines at the view's width of 404 (396 for the text).
    std::string longText() const {
        std::string text = "word";
        while (pieces(text, 396) < 2) text += " word";
        return text;
    }
    std::size_t pieces(const std::string& text, float width) const {
        return ui::wrapText(text, width, [this](std::string_view t) { return font->measure(t).w; }).size();
    }
};

TEST_F(ChatViewWrapTest, ScrolledBackViewKeepsItsLinesAndRaisesTheMarker) {
    setLines(20);
    EXPECT_EQ(view.wrapped(theme).size(), 20u);
    // scroll counts wrapped lines back from the newest.
    view.onWheel(3);
    EXPECT_EQ(view.scroll, 3);

    addLine(longText());
    const auto& wrapped = view.wrapped(theme);
    ASSERT_EQ(wrapped.size(), 22u);  // the new line wraps into two
    EXPECT_EQ(wrapped[21].colour, 0xff0000ffu);
    // 3 + 2: scroll rises by the new line's two pieces, so the view keeps showing the same lines,
    // and the marker is set.
    EXPECT_EQ(view.scroll, 5);
    EXPECT_TRUE(view.newMessages);

    // Wheel towards the player down to the newest line hides the marker.
    view.onWheel(-4);
    // 5 − 4 = 1; the marker stays until scroll reaches 0.
    EXPECT_EQ(view.scroll, 1);
    EXPECT_TRUE(view.newMessages);
    view.onWheel(-4);
    // −4 from 1 clamps at 0, which clears the marker.
    EXPECT_EQ(view.scroll, 0);
    EXPECT_FALSE(view.newMessages);

    // At the newest line new lines just show.
    addLine("one more");
    view.wrapped(theme);
    EXPECT_EQ(view.scroll, 0);
    EXPECT_FALSE(view.newMessages);
}

TEST_F(ChatViewWrapTest, ScrollIsClampedToTheHistoryAndWrappingIsCachedByWidth) {
    setLines(5);
    view.wrapped(theme);
    view.onWheel(3);  // fewer lines than fit: nothing to scroll
    EXPECT_EQ(view.scroll, 0);
    setLines(12);
    view.wrapped(theme);
    view.onWheel(10);
    // 12 lines with 8 fitting allow at most 12 − 8 = 4.
    EXPECT_EQ(view.scroll, 4);

    const auto* before = view.wrapped(theme).data();
    EXPECT_EQ(view.wrapped(theme).data(), before);  // nothing changed: the cache answers
    view.lines[0].text = longText();
    EXPECT_EQ(view.wrapped(theme).size(), 12u);     // not marked dirty: still the cache
    view.dirty = true;
    EXPECT_EQ(view.wrapped(theme).size(), 13u);     // a changed text is wrapped afresh at the same width
    // Width 200 leaves 192 for the text, as 404 left 396.
    view.rect.w = 200;
    ASSERT_GT(pieces(longText(), 192), 2u);
    // 11 one-piece lines plus the pieces of the long one.
    EXPECT_EQ(view.wrapped(theme).size(), 11 + pieces(longText(), 192));  // a new width rewraps

    // Without a font each line is one line; a view too low for a line still shows one.
    ui::Theme plain;
    view.dirty = true;
    view.lines[0].text = longText();
    EXPECT_EQ(view.wrapped(plain).size(), 12u);
    view.rect.h = 10;
    // 10 px is lower than one line, yet visibleLines still gives 1.
    EXPECT_EQ(view.visibleLines(), 1);
}

}  // namespace
}  // namespace talmire::app
