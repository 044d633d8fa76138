/*
 * Tests drive UiRoot with synthetic SDL events and Probe widgets that record the calls they get.
 * They cover anchor layout, click focus and Tab traversal, key routing up the ancestors, pointer
 * capture, hover and hit testing, and modal panels. They also cover opacity in the draw list,
 * reordering of top-level children, and the clearing of the root's focus, hover and press when
 * widgets are destroyed. RootFixture gives an 800x600 root; tests that need a different setup
 * build their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestEvents.h"
#include "render/DrawList.h"
#include "ui/Panel.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;

namespace {

using Calls = std::vector<std::string>;

// Reporting modal is all activeModal needs to choose this panel while it is shown.
struct ModalPanel : Panel {
    bool isModal() const override { return true; }
};

struct RootFixture : ::testing::Test {
    UiRoot root{Theme{}};
    void SetUp() override { root.setSize(800, 600); }
};

// Anchors 0 to 8 read a 3x3 grid row by row: centre x = (800 - 100) / 2 = 350, right = 700, middle
// y = (600 - 40) / 2 = 280, bottom = 560. The out-of-range anchors 9 and -1 fall back to the
// top-left.
TEST(UiRootLayout, EveryAnchorPlacesTheChildInItsCell) {
    struct Case {
        int anchor;
        float x, y;
    } cases[] = {{0, 0, 0},   {1, 350, 0},   {2, 700, 0},   {3, 0, 280}, {4, 350, 280}, {5, 700, 280},
                 {6, 0, 560}, {7, 350, 560}, {8, 700, 560}, {9, 0, 0},   {-1, 0, 0}};
    for (const auto& c : cases) {
        UiRoot root{Theme{}};
        Probe* p = addProbe(root.rootWidget, {0, 0, 100, 40}, c.anchor);
        // The probe is added before the size is set, so setSize itself has to lay the children
        // out.
        root.setSize(800, 600);
        EXPECT_EQ(p->rect, (Rect{c.x, c.y, 100, 40})) << "anchor " << c.anchor;
    }
}

TEST_F(RootFixture, OffsetsNestingAndPreferredSize) {
    // Top-right anchor: 800 - 50 - 6 = 744, so a negative x offset moves the widget inward from
    // the right edge.
    Probe* right = addProbe(root.rootWidget, {-6, 4, 50, 20}, 2);
    Probe* corner = addProbe(root.rootWidget, {-10, -10, 200, 100}, 8);
    // Centred inside corner: 590 + (200 - 20) / 2 = 680 and 490 + (100 - 10) / 2 = 535, so nested
    // anchors are relative to the parent's rect.
    Probe* inner = addProbe(*corner, {0, 0, 20, 10}, 4);
    Probe* sized = addProbe(root.rootWidget, {5, 5, 0, 30}, 0);
    sized->preferred = {70, 99};
    root.layout();
    EXPECT_EQ(right->rect, (Rect{744, 4, 50, 20}));
    EXPECT_EQ(corner->rect, (Rect{590, 490, 200, 100}));
    EXPECT_EQ(inner->rect, (Rect{680, 535, 20, 10}));
    EXPECT_EQ(sized->rect, (Rect{5, 5, 70, 30}));  // only the zero dimension takes the preferred size
    EXPECT_EQ(inner->root, &root);
    EXPECT_TRUE(corner->contains(inner));
    EXPECT_FALSE(inner->contains(corner));
}

TEST_F(RootFixture, ClickFocusesFocusableWidgetsAndElsewhereDropsTheFocus) {
    Probe* field = addProbe(root.rootWidget, {0, 0, 100, 30});
    field->canFocus = field->wantsText = true;
    Probe* plain = addProbe(root.rootWidget, {0, 100, 100, 30});

    // Pressing a focusable widget that wants text focuses it and turns text input on, which makes
    // the root capture the keyboard.
    EXPECT_TRUE(root.handleEvent(downEvent(10, 10)));
    EXPECT_EQ(root.focus(), field);
    EXPECT_TRUE(root.textInputActive);
    EXPECT_TRUE(root.capturesKeyboard());
    root.handleEvent(upEvent(10, 10));

    EXPECT_TRUE(root.handleEvent(downEvent(10, 110)));  // hit-testable but not focusable
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_FALSE(root.textInputActive);
    // The press still reaches the widget that is not focusable; only the focus moves away.
    EXPECT_EQ(plain->calls, (Calls{"down1"}));
    root.handleEvent(upEvent(10, 110));

    root.setFocus(field);
    EXPECT_FALSE(root.handleEvent(downEvent(500, 500)));  // nothing there
    EXPECT_EQ(root.focus(), nullptr);
    // focus, down1, up and click come from the first press; blur from the press on plain; focus
    // from setFocus; and the final blur from the press over nothing.
    EXPECT_EQ(field->calls, (Calls{"focus", "down1", "up", "click", "blur", "focus", "blur"}));
}

TEST_F(RootFixture, TabWalksFocusablesInTreeOrderAndWraps) {
    Probe* a = addProbe(root.rootWidget, {0, 0, 10, 10});
    auto* panel = root.rootWidget.add<Panel>();
    Probe* b = addProbe(*panel, {0, 0, 10, 10});
    Probe* hidden = addProbe(*panel, {0, 0, 10, 10});
    Probe* c = addProbe(root.rootWidget, {0, 0, 10, 10});
    for (Probe* p : {a, b, hidden, c}) p->canFocus = true;
    hidden->visible = false;
    // Tree order puts b, inside the panel, between a and c. The hidden probe and the panel itself
    // are not in the list.
    EXPECT_EQ(root.focusables(), (std::vector<Widget*>{a, b, c}));

    const SDL_Event tab = keyEvent(SDLK_TAB);
    const SDL_Event shiftTab = keyEvent(SDLK_TAB, KMOD_RSHIFT);
    EXPECT_TRUE(root.handleEvent(shiftTab));  // no focus: Shift+Tab takes the last one
    EXPECT_EQ(root.focus(), c);
    EXPECT_TRUE(root.handleEvent(tab));
    EXPECT_EQ(root.focus(), a);
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_TAB, 0, true)));  // repeats traverse as well
    EXPECT_EQ(root.focus(), b);
    root.handleEvent(shiftTab);
    EXPECT_EQ(root.focus(), a);
    root.handleEvent(shiftTab);
    EXPECT_EQ(root.focus(), c);
    EXPECT_TRUE(c->calls.empty() || c->calls.back() != "key");  // Tab never reaches onKeyDown

    // A focus outside the list (here not focusable at all) moves to the first one.
    root.setFocus(panel);
    root.handleEvent(tab);
    EXPECT_EQ(root.focus(), a);
}

// With no focusables, Tab goes to the focus's onKeyDown like any key, and the probe leaves it
// unhandled, so handleEvent returns false.
TEST_F(RootFixture, TabWithoutFocusablesIsAnOrdinaryKey) {
    Probe* p = addProbe(root.rootWidget, {0, 0, 10, 10});
    root.setFocus(p);
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_TAB)));
    EXPECT_EQ(p->calls.back(), "key");
}

TEST_F(RootFixture, KeysGoToTheFocusThenItsAncestors) {
    Probe* outer = addProbe(root.rootWidget, {0, 0, 100, 100});
    Probe* inner = addProbe(*outer, {0, 0, 10, 10});
    outer->takesKeys = true;
    root.setFocus(inner);
    // inner does not take keys, so the key climbs to outer, which does, and the event counts as
    // handled.
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_a)));
    EXPECT_EQ(inner->calls.back(), "key");
    EXPECT_EQ(outer->calls, (Calls{"key"}));

    outer->takesKeys = false;
    // With no taker on the path, key down, key up and text all return false, and the text never
    // reaches inner because it does not want text.
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_a)));
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_a, 0, false, SDL_KEYUP)));
    EXPECT_FALSE(root.handleEvent(textEvent("x")));
    EXPECT_EQ(inner->typed, "");

    // A focus that wants text consumes every key, handled or not, and gets the text.
    inner->wantsText = true;
    root.setFocus(nullptr);
    root.setFocus(inner);
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_a)));
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_a, 0, false, SDL_KEYUP)));
    EXPECT_TRUE(root.handleEvent(textEvent("h\xc3\xa9")));
    EXPECT_EQ(inner->typed, "h\xc3\xa9");
}

TEST_F(RootFixture, PressCapturesThePointerUntilTheRelease) {
    Probe* a = addProbe(root.rootWidget, {0, 0, 100, 100});
    Probe* b = addProbe(root.rootWidget, {200, 0, 100, 100});

    // The click count passed with the press shows up in the call name, down2 here.
    EXPECT_TRUE(root.handleEvent(downEvent(50, 50, SDL_BUTTON_LEFT, 2)));
    EXPECT_EQ(root.pressed(), a);
    EXPECT_TRUE(root.handleEvent(motionEvent(700, 500)));  // captured even over nothing
    EXPECT_EQ(root.hover(), nullptr);
    // The release is delivered to the widget that was pressed, not to b under the pointer, and it
    // gives no click, since the press started in a but ended outside it.
    EXPECT_TRUE(root.handleEvent(upEvent(250, 50)));  // released over b
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_EQ(a->calls, (Calls{"down2", "move", "up"}));
    EXPECT_TRUE(b->calls.empty());

    a->calls.clear();
    root.handleEvent(downEvent(10, 10));
    root.handleEvent(upEvent(20, 20));
    // Release positions differ, but both lie inside a, so the press ends in a click.
    EXPECT_EQ(a->calls, (Calls{"down1", "up", "click"}));

    // Losing the window focus cancels the press (by default a release) without a click.
    a->calls.clear();
    root.handleEvent(downEvent(10, 10));
    // The cancelling release itself is not a consumed event; the later up finds no press and adds
    // nothing to a's calls.
    EXPECT_FALSE(root.handleEvent(focusLostEvent()));
    EXPECT_EQ(root.pressed(), nullptr);
    root.handleEvent(upEvent(10, 10));
    EXPECT_EQ(a->calls, (Calls{"down1", "up"}));

    // Other buttons only answer whether something is there.
    a->calls.clear();
    EXPECT_TRUE(root.handleEvent(downEvent(10, 10, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(root.handleEvent(downEvent(500, 500, SDL_BUTTON_RIGHT)));
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_TRUE(a->calls.empty());
}

TEST_F(RootFixture, HoverAndHitTestsPickTheTopmostVisibleHitTestableWidget) {
    Probe* back = addProbe(root.rootWidget, {0, 0, 200, 200});
    Probe* front = addProbe(root.rootWidget, {50, 50, 100, 100});
    // ghost covers all of front but cannot be hit, so hits fall through it to front.
    Probe* ghost = addProbe(*front, {0, 0, 100, 100});
    ghost->hittable = false;
    Probe* child = addProbe(*back, {0, 0, 80, 80});

    EXPECT_TRUE(root.handleEvent(motionEvent(60, 60)));
    EXPECT_EQ(root.hover(), front);
    // child is drawn above its parent back and front does not reach (10, 10), so child wins there.
    EXPECT_EQ(root.widgetAt(10, 10), child);
    EXPECT_EQ(root.widgetAt(150, 150), back);  // right and bottom edges are outside
    // back spans 0 to 199, so 199 is its last captured pixel on each axis.
    EXPECT_TRUE(root.capturesPointer(199, 199));
    EXPECT_FALSE(root.capturesPointer(200, 10));
    front->visible = false;
    // With front hidden, (60, 60) falls to child, which spans 0 to 79.
    EXPECT_EQ(root.widgetAt(60, 60), child);

    // updateHover follows a widget that moves under a still pointer.
    front->visible = true;
    front->offset.x = 400;
    // updateHover hit-tests the last pointer position (60, 60) again; front now sits at x 450, so
    // child is found.
    root.updateHover();
    EXPECT_EQ(root.hover(), child);
}

TEST_F(RootFixture, ModalWidgetTakesEveryPointerAndTheFocus) {
    Probe* outside = addProbe(root.rootWidget, {0, 0, 100, 100});
    outside->canFocus = outside->wantsText = true;
    // The press is left open, with no release, so the modal has a press to cancel.
    root.handleEvent(downEvent(10, 10));  // press and focus outside
    EXPECT_EQ(root.pressed(), outside);
    EXPECT_EQ(root.focus(), outside);

    // Opening a modal: the next event drops the outside focus and cancels the press.
    auto* modal = root.rootWidget.add<ModalPanel>();
    modal->offset = {300, 300, 200, 100};
    Probe* ok = addProbe(*modal, {0, 0, 50, 20});
    Probe* cancel = addProbe(*modal, {60, 0, 50, 20});
    ok->canFocus = cancel->canFocus = true;
    EXPECT_EQ(root.activeModal(), modal);

    EXPECT_TRUE(root.handleEvent(motionEvent(10, 10)));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_FALSE(root.textInputActive);
    EXPECT_EQ(root.pressed(), nullptr);
    // focus and down1 come from the press, blur from the modal taking over, and up from the
    // cancelled press, with no click.
    EXPECT_EQ(outside->calls, (Calls{"focus", "down1", "blur", "up"}));
    // The pointer at (10, 10) lies outside the modal, and nothing outside can be hovered while it
    // is shown.
    EXPECT_EQ(root.hover(), nullptr);

    // ok spans 300 to 349 by 300 to 319 on screen, so this press focuses it.
    root.handleEvent(downEvent(310, 310));
    root.handleEvent(upEvent(310, 310));
    EXPECT_EQ(root.focus(), ok);
    // A click outside hits nothing, keeps the focus and is still consumed.
    EXPECT_TRUE(root.handleEvent(downEvent(10, 10)));
    EXPECT_TRUE(root.handleEvent(upEvent(10, 10)));
    EXPECT_EQ(root.focus(), ok);
    // Still four calls: the press outside the modal never reached the outside probe.
    EXPECT_EQ(outside->calls.size(), 4u);
    EXPECT_TRUE(root.handleEvent(wheelEvent(10, 10, 1)));
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_a)));
    EXPECT_TRUE(root.handleEvent(textEvent("z")));
    EXPECT_TRUE(root.capturesPointer(10, 10));
    EXPECT_TRUE(root.capturesKeyboard());

    // Tab cycles inside the modal only.
    root.handleEvent(keyEvent(SDLK_TAB));
    EXPECT_EQ(root.focus(), cancel);
    root.handleEvent(keyEvent(SDLK_TAB));
    EXPECT_EQ(root.focus(), ok);

    modal->visible = false;
    EXPECT_EQ(root.activeModal(), nullptr);
    // Once the modal is hidden, its focused button no longer takes keys, so the key goes
    // unhandled.
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_a)));
}

TEST_F(RootFixture, HidingAPanelDropsItsFocusAtTheNextEvent) {
    auto* panel = root.rootWidget.add<Panel>();
    Probe* field = addProbe(*panel, {0, 0, 10, 10});
    field->canFocus = field->wantsText = true;
    root.setFocus(field);
    panel->visible = false;
    // Keyboard capture follows visibility at once, while the focus itself is only dropped by the
    // next event.
    EXPECT_FALSE(root.capturesKeyboard());
    EXPECT_EQ(root.focus(), field);
    root.handleEvent(motionEvent(1, 1));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_FALSE(root.textInputActive);
    EXPECT_EQ(field->calls, (Calls{"focus", "blur"}));
}

TEST_F(RootFixture, WheelClimbsFromTheWidgetUnderThePointerUntilHandled) {
    Probe* outer = addProbe(root.rootWidget, {0, 0, 300, 300});
    Probe* middle = addProbe(*outer, {0, 0, 200, 200});
    middle->hittable = false;
    Probe* inner = addProbe(*middle, {0, 0, 100, 100});
    outer->takesWheel = true;

    // inner and middle do not take the wheel, so the same delta climbs through both to outer,
    // which does.
    EXPECT_TRUE(root.handleEvent(wheelEvent(10, 10, -2.5f)));
    EXPECT_EQ(inner->wheels, (std::vector<float>{-2.5f}));
    EXPECT_EQ(middle->wheels, (std::vector<float>{-2.5f}));  // not hit-testable, still an ancestor
    EXPECT_EQ(outer->wheels, (std::vector<float>{-2.5f}));

    outer->takesWheel = false;
    EXPECT_TRUE(root.handleEvent(wheelEvent(10, 10, 1)));  // over a widget: consumed even if unhandled
    EXPECT_FALSE(root.handleEvent(wheelEvent(500, 500, 1)));
}

TEST_F(RootFixture, OpacityMultipliesDownTheTree) {
    auto* outer = root.rootWidget.add<Panel>();
    outer->offset = {0, 0, 100, 100};
    outer->opacity = 0.5f;
    auto* inner = outer->add<Panel>();
    inner->offset = {10, 10, 50, 50};
    inner->opacity = 0.5f;
    auto* hidden = root.rootWidget.add<Panel>();
    hidden->offset = {0, 0, 10, 10};
    hidden->visible = false;

    talmire::render::DrawList list;
    root.drawInto(list);
    ASSERT_EQ(list.layers().size(), 1u);
    // The whole UI goes into one layer, named "ui".
    EXPECT_EQ(list.layers()[0].name, "ui");
    const auto& q = list.quads();
    ASSERT_EQ(q.size(), 10u);            // fill and four border strips per panel; nothing for the hidden one
    EXPECT_EQ(q[0].colour >> 24, 115u);  // 230 x 0.5
    EXPECT_EQ(q[1].colour >> 24, 128u);  // 255 x 0.5
    // q[5] is the inner panel's first quad, at outer's x of 0 plus its own offset of 10.
    EXPECT_EQ(q[5].x, 10);
    EXPECT_EQ(q[5].colour >> 24, 58u);  // 230 x 0.25
    EXPECT_EQ(q[6].colour >> 24, 64u);  // 255 x 0.25
}

TEST(UiRootReorder, MoveChildToShiftsTheWidgetsBetween) {
    struct Case {
        int child, target;
        bool ok;
        std::vector<int> order;
    } cases[] = {
        {0, 2, true, {1, 2, 0, 3}},
        {3, 1, true, {0, 3, 1, 2}},
        {2, 2, false, {0, 1, 2, 3}},
        {1, 4, false, {0, 1, 2, 3}},  // 4 is a grandchild, not a top-level widget
    };
    for (const auto& c : cases) {
        UiRoot root{Theme{}};
        std::vector<Widget*> w;
        // Four top-level widgets, plus w[4] as a child of w[0], give a target that is not among
        // the root's children.
        for (int i = 0; i < 4; ++i) w.push_back(root.rootWidget.add<Widget>());
        w.push_back(w[0]->add<Widget>());
        // The child takes the target's index, and the widgets in between shift by one toward its
        // old place: moving 0 to 2 gives 1, 2, 0, 3.
        EXPECT_EQ(root.moveChildTo(w[c.child], w[c.target]), c.ok);
        std::vector<int> order;
        for (const auto& child : root.rootWidget.children)
            for (int i = 0; i < 4; ++i)
                if (child.get() == w[i]) order.push_back(i);
        EXPECT_EQ(order, c.order) << c.child << " -> " << c.target;
    }
}

TEST_F(RootFixture, DestroyingAWidgetClearsItFromTheRoot) {
    auto* panel = root.rootWidget.add<Panel>();
    panel->offset = {0, 0, 300, 300};
    Probe* field = addProbe(*panel, {0, 0, 100, 100});
    field->canFocus = field->wantsText = true;
    Probe* deep = addProbe(*field, {0, 0, 50, 50});
    Probe* other = addProbe(root.rootWidget, {400, 0, 50, 50});

    root.handleEvent(downEvent(10, 10));  // deep is pressed; field has no say: deep isn't focusable
    root.setFocus(field);
    root.handleEvent(motionEvent(20, 20));
    ASSERT_EQ(root.pressed(), deep);
    ASSERT_EQ(root.hover(), deep);
    ASSERT_TRUE(root.textInputActive);

    root.rootWidget.children.erase(root.rootWidget.children.begin());  // the panel and its subtree
    // Erasing the panel destroys its subtree, and the root clears focus, hover, press and text
    // input right away, without waiting for an event.
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(root.hover(), nullptr);
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_FALSE(root.textInputActive);

    // Events after the destruction touch nothing that is gone.
    EXPECT_FALSE(root.handleEvent(upEvent(10, 10)));
    EXPECT_FALSE(root.handleEvent(focusLostEvent()));
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_a)));

    // Destroying an unrelated widget leaves the pointers alone.
    root.setFocus(other);
    Probe* spare = addProbe(root.rootWidget, {0, 0, 1, 1});
    // Popping the spare destroys a widget that is not the focus, so the focus on other stays.
    root.rootWidget.children.pop_back();
    (void)spare;
    EXPECT_EQ(root.focus(), other);
}

TEST_F(RootFixture, AdoptedSubtreeJoinsTheRootAndIsForgottenWithIt) {
    auto panel = std::make_unique<Panel>();
    panel->offset = {0, 0, 100, 100};
    Probe* leaf = addProbe(*panel->add<Widget>(), {0, 0, 10, 10});
    leaf->canFocus = leaf->wantsText = true;
    EXPECT_EQ(leaf->root, nullptr);
    // addChild takes ownership and sets the root on every descendant, including the leaf two
    // levels down.
    Widget* adopted = root.rootWidget.addChild(std::move(panel));
    EXPECT_EQ(leaf->root, &root);
    EXPECT_EQ(adopted->parent(), &root.rootWidget);
    EXPECT_TRUE(leaf->isShown());

    root.handleEvent(downEvent(5, 5));
    ASSERT_EQ(root.focus(), leaf);
    // Clearing all children destroys the adopted subtree, and the root's pointers into it go with
    // it.
    root.rootWidget.children.clear();
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_FALSE(root.textInputActive);
}

// The root is destroyed while holding a focus, a press and active text input; the test passes when
// destruction returns without a crash.
TEST(UiRootLifetime, RootWithFocusedFieldIsDestroyedCleanly) {
    auto root = std::make_unique<UiRoot>(Theme{});
    Probe* field = addProbe(root->rootWidget, {0, 0, 10, 10});
    field->canFocus = field->wantsText = true;
    root->setFocus(field);
    root->handleEvent(downEvent(5, 5));
    root.reset();
    SUCCEED();
}

}  // namespace
