/*
 * Tests for Panel, Label, Button and TextField, each driven through UiRoot::handleEvent with
 * synthetic SDL events and checked either by widget state or by the quads drawnQuads collects.
 * Most tests use a root with no theme font, where widgets draw only their face and border quads,
 * so the quad counts stay fixed at five. TextFixture opens a real window so a UI font can attach
 * and text yields glyph quads; those tests compare a widget's output with what Painter::drawText
 * gives for the same text. FieldFixture shares one root holding a single TextField for the editing
 * and focus tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "UiTestEvents.h"
#include "app/NoRepeat.h"
#include "render/DrawList.h"
#include "support/TestWindow.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Painter.h"
#include "ui/Panel.h"
#include "ui/TextField.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::render::DrawList;
using talmire::render::Quad;

namespace {

// A third activation key, alongside Return and Space, for the button and field tests.
constexpr SDL_Keycode kKeypadEnter = 0x40000058;

// A window, renderer and attached UI font, so text draws glyph quads.
struct TextFixture : ::testing::Test {
    // Declared before font, so the font is destroyed first (members die in reverse order) while
    // the renderer it attached to still exists.
    talmire::testing::TestWindow window;
    std::unique_ptr<Font> font;
    Theme theme;

    // A failed window (reported through SDL_GetError) or font aborts the test here. theme.font
    // points into the fixture's own font, so any copy of theme must not outlive the fixture.
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        font = openUiFont();
        ASSERT_TRUE(font && font->attach(*window.renderer));
        theme.font = font.get();
    }

    // The quads Painter::drawText gives for the text at (x, y).
    std::vector<Quad> textQuads(float x, float y, std::string_view text, std::uint32_t colour) const {
        // A fresh DrawList holds only this text's quads, which gives a reference to compare widget
        // output against.
        DrawList list;
        Painter painter(list);
        painter.drawText(*font, x, y, text, colour);
        return list.quads();
    }
};

// Matches b against the slice of a that starts at from, by rect and colour only. It returns false
// instead of reading past the end: with 10 quads in a, from 5 and 6 quads in b, the result is
// false.
bool sameQuads(const std::vector<Quad>& a, std::size_t from, const std::vector<Quad>& b) {
    if (a.size() < from + b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (rectOf(a[from + i]) != rectOf(b[i]) || a[from + i].colour != b[i].colour) return false;
    return true;
}

// Without art a panel gives a fill and four 2-pixel border strips inside its rect. The fifth quad
// is the right strip: x = 20 + 10 - 2 = 28, and it runs between the top and bottom strips, y 32
// and height 40 - 4 = 36.
TEST(PanelWidget, DrawsFillAndBorderWithoutArtAndNineSliceWithArt) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* panel = root.rootWidget.add<Panel>();
    panel->offset = {20, 30, 10, 40};
    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(rectOf(quads[0]), (Rect{20, 30, 10, 40}));
    EXPECT_EQ(quads[0].colour, root.theme.panelColor);
    EXPECT_EQ(rectOf(quads[1]), (Rect{20, 30, 10, 2}));  // the 2-pixel border lies inside
    EXPECT_EQ(rectOf(quads[4]), (Rect{28, 32, 2, 36}));
    EXPECT_EQ(quads[4].colour, root.theme.panelBorderColor);

    // With art: a 10 by 40 rect squeezes the 8-pixel corners to 5 and its centre column to
    // nothing, which is not drawn.
    root.theme.panelArt = {7, 0, 0, 24, 24, 24, 24};
    // The two 8-pixel corners need 16 pixels but the rect is 10 wide, so each shrinks to 10 / 2 =
    // 5 and the centre column gets width 0. Its three pieces are dropped, which leaves 6 of the 9
    // slices. Height 40 still fits both corners.
    root.theme.sliceBorder = 8;
    quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 6u);
    for (const Quad& q : quads) {
        EXPECT_EQ(q.texture, 7);
        EXPECT_EQ(q.colour, 0xffffffffu);
        // A zero-width slice would fail here, so this checks that squeezed-out pieces are skipped
        // and not drawn empty.
        EXPECT_GT(q.w, 0);
    }
    EXPECT_EQ(rectOf(quads[0]), (Rect{20, 30, 5, 5}));
    // The squeezed corner keeps sampling the full 8 of 24 art pixels even though it is drawn only
    // 5 wide.
    EXPECT_FLOAT_EQ(quads[0].u1, 8.0f / 24);
    EXPECT_TRUE(panel->hitTestable());
}

TEST(LabelWidget, PreferredSizeIsTheMeasuredTextAndNothingWithoutFont) {
    auto font = openUiFont();
    ASSERT_TRUE(font);
    Theme theme;
    Label label("Enter the realm", 0);
    // With no theme font the preferred size is zero rather than a guess.
    EXPECT_EQ(label.preferredSize(theme), (Size{0, 0}));
    theme.font = font.get();
    EXPECT_EQ(label.preferredSize(theme), font->measure("Enter the realm"));
    label.setText("x");
    EXPECT_EQ(label.text, "x");
    label.setColor(0xff0000ffu);
    EXPECT_TRUE(label.hasColor);
}

// Only align 1 centres horizontally in the 200-wide rect. Align 0 and 2 both start the text at the
// rect's left edge, 40. Every case centres vertically: y = 10 + (30 - lineHeight) / 2.
TEST_F(TextFixture, LabelCentresOnlyWithAlignOne) {
    const std::string text = "Talmire";
    const float width = font->measure(text).w;
    const float y = 10 + (30 - font->lineHeight()) * 0.5f;
    struct Case {
        int align;
        float x;
    } cases[] = {{1, 40 + (200 - width) * 0.5f}, {2, 40}, {0, 40}};
    for (const auto& c : cases) {
        // A new root each case, since every pass adds its own label.
        UiRoot root{theme};
        root.setSize(800, 600);
        auto* label = root.rootWidget.add<Label>(text, c.align);
        label->offset = {40, 10, 200, 30};
        auto quads = drawnQuads(root);
        auto expected = textQuads(c.x, y, text, theme.textColor);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(quads.size(), expected.size());
        EXPECT_TRUE(sameQuads(quads, 0, expected)) << "align " << c.align;

        // An explicit colour overrides theme.textColor, as the first glyph quad shows.
        label->setColor(0xff00ff00u);
        quads = drawnQuads(root);
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(quads[0].colour, 0xff00ff00u);
    }
}

// Return, Space and keypad Enter report the key as handled even before a handler is set. Other
// keys return false, so they can pass on to other widgets. The first press, made with no handler,
// adds no click.
TEST(ButtonWidget, ActivationKeysClickAndAreHandledEvenWithoutHandler) {
    struct Case {
        SDL_Keycode sym;
        bool clicks;
    } cases[] = {{SDLK_RETURN, true}, {SDLK_SPACE, true}, {kKeypadEnter, true}, {SDLK_a, false}, {SDLK_ESCAPE, false}};
    for (const auto& c : cases) {
        Button button("OK");
        const SDL_KeyboardEvent key = keyEvent(c.sym).key;
        EXPECT_EQ(button.onKeyDown(key), c.clicks) << c.sym;  // no handler yet
        int clicked = 0;
        button.setOnClick([&] { ++clicked; });
        EXPECT_EQ(button.onKeyDown(key), c.clicks);
        EXPECT_EQ(clicked, c.clicks ? 1 : 0) << c.sym;
    }
}

// NoRepeat<Button> clicks on the first press and hands each repeat (third keyEvent argument true)
// on to the focused widget's parent. Because takesKeys is set, the parent takes them and logs
// "key" twice. A plain Button clicks again on a repeat, so it reaches 2.
TEST(ButtonWidget, NoRepeatPassesRepeatsToTheParent) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    Probe* parent = addProbe(root.rootWidget, {0, 0, 200, 200});
    parent->takesKeys = true;
    auto* once = parent->add<talmire::app::NoRepeat<Button>>("Once");
    auto* plain = parent->add<Button>("Plain");
    int onceClicks = 0, plainClicks = 0;
    once->setOnClick([&] { ++onceClicks; });
    plain->setOnClick([&] { ++plainClicks; });

    root.setFocus(once);
    root.handleEvent(keyEvent(SDLK_RETURN));
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));
    EXPECT_EQ(onceClicks, 1);
    EXPECT_EQ(parent->calls, (std::vector<std::string>{"key", "key"}));

    root.setFocus(plain);
    root.handleEvent(keyEvent(SDLK_RETURN));
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));
    EXPECT_EQ(plainClicks, 2);
}

// The face colour follows the pointer: the normal colour, then hover on motion over it, then
// pressed on button-down. The border grows from 1 to 2 pixels in the accent colour once a press
// gives the button focus.
TEST(ButtonWidget, FaceFollowsHoverPressAndFocus) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* button = root.rootWidget.add<Button>("Play");
    button->offset = {100, 100, 120, 40};
    int clicks = 0;
    button->setOnClick([&] { ++clicks; });
    const Theme& t = root.theme;

    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 5u);  // no font: face and border only
    EXPECT_EQ(quads[0].colour, t.buttonColor);
    EXPECT_EQ(quads[1].colour, t.panelBorderColor);
    EXPECT_EQ(quads[1].h, 1);

    root.handleEvent(motionEvent(110, 110));
    EXPECT_EQ(drawnQuads(root)[0].colour, t.buttonHoverColor);
    root.handleEvent(downEvent(110, 110));
    quads = drawnQuads(root);
    EXPECT_EQ(quads[0].colour, t.buttonPressedColor);
    EXPECT_EQ(quads[1].colour, t.accentColor);  // a press focuses it
    EXPECT_EQ(quads[1].h, 2);
    // A release still inside the rect completes the click.
    root.handleEvent(upEvent(115, 115));
    EXPECT_EQ(clicks, 1);
}

// One TextField at (10, 10, 200, 30) in a root with no font.
struct FieldFixture : ::testing::Test {
    UiRoot root{Theme{}};
    TextField* field = nullptr;
    void SetUp() override {
        root.setSize(800, 600);
        field = root.rootWidget.add<TextField>();
        field->offset = {10, 10, 200, 30};
    }
};

// Each case resets the text and limit and refocuses the field, then types one text event. The
// event is consumed even when nothing fits. The limit counts code points: "ab" plus "cde" under
// limit 3 keeps "abc". A three-byte and a four-byte sequence fill limit 2, and '!' is dropped.
TEST_F(FieldFixture, TypingKeepsPrintableCharactersUpToTheLimitInCodePoints) {
    struct Case {
        const char* before;
        std::size_t maxLength;
        const char* typed;
        const char* after;
    } cases[] = {
        {"ab", 3, "cde", "abc"},
        {"", 256,
         "a\tb\x7f"
         "c\n",
         "abc"},                                           // control characters are skipped without counting
        {"\xc3\xa9", 2, "\xc3\xb1x", "\xc3\xa9\xc3\xb1"},  // two-byte characters count once
        {"", 2, "\xe2\x82\xac\xf0\x9f\x97\xa1!", "\xe2\x82\xac\xf0\x9f\x97\xa1"},
        {"abc", 3, "d", "abc"},
    };
    for (const auto& c : cases) {
        field->setText(c.before);
        field->maxLength = c.maxLength;
        root.setFocus(field);
        EXPECT_TRUE(root.handleEvent(textEvent(c.typed)));
        EXPECT_EQ(field->text, c.after) << c.typed;
    }
}

// Each Backspace takes off one whole UTF-8 sequence: first the three-byte one, then the two-byte
// one, then "a". On an empty field the key is still consumed.
TEST_F(FieldFixture, BackspaceRemovesWholeCharactersAndIsAlwaysConsumed) {
    root.setFocus(field);
    field->setText("a\xc3\xa9\xe2\x82\xac");
    root.handleEvent(keyEvent(SDLK_BACKSPACE));
    EXPECT_EQ(field->text, "a\xc3\xa9");
    root.handleEvent(keyEvent(SDLK_BACKSPACE));
    EXPECT_EQ(field->text, "a");
    root.handleEvent(keyEvent(SDLK_BACKSPACE));
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_BACKSPACE)));
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_F5)));  // every key stays in a focused field
}

// The mask gives one star per code point, so a two-byte sequence and "z" show "**". The mask
// changes only what is displayed; text keeps the real characters.
TEST_F(FieldFixture, MaskShowsOneStarPerCharacter) {
    field->masked = true;
    field->setText("\xc3\xa9z");
    EXPECT_EQ(field->displayText(), "**");
    field->masked = false;
    EXPECT_EQ(field->displayText(), "\xc3\xa9z");
}

// A click (down and up inside the rect) focuses the field and turns on textInputActive. Return and
// keypad Enter each submit once, and a repeat submits nothing. Because the handler clears the
// field, "yo" is sent alone and not as "hiyo". Escape is consumed and drops both the focus and
// text input.
TEST_F(FieldFixture, ReturnSubmitsOnceAndEscapeOrUnhandledReturnDropTheFocus) {
    std::vector<std::string> submitted;
    field->setOnSubmit([&](const std::string& s) {
        submitted.push_back(s);
        field->setText("");  // owners often clear the field while handling it
    });
    root.handleEvent(downEvent(20, 20));
    root.handleEvent(upEvent(20, 20));
    ASSERT_EQ(root.focus(), field);
    EXPECT_TRUE(root.textInputActive);

    root.handleEvent(textEvent("hi"));
    root.handleEvent(keyEvent(SDLK_RETURN));
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));  // a repeat does nothing
    root.handleEvent(textEvent("yo"));
    root.handleEvent(keyEvent(kKeypadEnter));
    EXPECT_EQ(submitted, (std::vector<std::string>{"hi", "yo"}));
    EXPECT_EQ(root.focus(), field);

    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_ESCAPE)));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_FALSE(root.textInputActive);

    // With no submit handler, Return gives the focus up instead of submitting.
    field->setOnSubmit(nullptr);
    root.setFocus(field);
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_FALSE(root.textInputActive);
}

// Unfocused, the fill and border use the field colours. Focus swaps the border for a 2-pixel
// accent one. With no font there is no caret, so the count stays at five.
TEST_F(FieldFixture, FocusedBorderAndCaretWithoutText) {
    const Theme& t = root.theme;
    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].colour, t.fieldColor);
    EXPECT_EQ(quads[1].colour, t.fieldBorderColor);
    root.setFocus(field);
    quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 5u);  // no font: no caret either
    EXPECT_EQ(quads[1].colour, t.accentColor);
    EXPECT_EQ(quads[1].h, 2);
}

// The field's text area starts at 10 + 6 = 16 and is 100 - 12 = 88 wide. Leading characters are
// dropped until the rest fits, so the end of the text stays visible.
TEST_F(TextFixture, LongFieldTextShowsItsEndWithTheCaretAfterIt) {
    UiRoot root{theme};
    root.setSize(800, 600);
    auto* field = root.rootWidget.add<TextField>();
    field->offset = {10, 10, 100, 30};
    field->setText("abcdefghijklmnopqrstuvwxyz");
    root.setFocus(field);

    // The longest end of the text that fits in rect.w - 12.
    std::string shown = field->text;
    while (font->measure(shown).w > 88) shown.erase(0, 1);
    // Guards the premise: if the whole alphabet fitted, nothing here would test the scrolling.
    ASSERT_LT(shown.size(), field->text.size());
    const float width = font->measure(shown).w;

    const auto quads = drawnQuads(root);
    const auto expected = textQuads(16, 10 + (30 - font->lineHeight()) * 0.5f, shown, theme.textColor);
    // Five frame quads, then the glyphs, then one caret quad last.
    ASSERT_EQ(quads.size(), 5 + expected.size() + 1);
    EXPECT_TRUE(sameQuads(quads, 5, expected));
    const Quad& caret = quads.back();
    // The caret sits 1 pixel past the text's end, is 2 pixels wide and one line tall, and is
    // vertically centred like the text.
    EXPECT_EQ(rectOf(caret),
              (Rect{16 + width + 1, 10 + (30 - font->lineHeight()) * 0.5f, 2, static_cast<float>(font->lineHeight())}));
    EXPECT_EQ(caret.colour, theme.textColor);

    // An empty focused field still shows the caret at the start.
    field->setText("");
    // 17 = 16 + 0 (no text) + 1.
    EXPECT_EQ(drawnQuads(root).back().x, 17);
}

}  // namespace
