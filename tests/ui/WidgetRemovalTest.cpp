// Widgets removed by their own callbacks: taken out of the tree at once, destroyed only when
// the root's dispatch returns, so the running handler and the dispatch never touch freed memory
// (the sanitized build checks it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestEvents.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Panel.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;

namespace {

// A panel that says when it is destroyed.
struct WatchedPanel : Panel {
    explicit WatchedPanel(bool* destroyed) : destroyed(destroyed) {}
    ~WatchedPanel() override { *destroyed = true; }
    bool* destroyed;
};

// A probe whose pointer release and focus changes run a test's code.
struct HookedProbe : Probe {
    std::function<void()> onUp;
    std::function<void(bool)> onFocus;
    void onPointerUp(float x, float y) override {
        Probe::onPointerUp(x, y);
        if (onUp) onUp();
    }
    void onFocusChanged(bool focused) override {
        Probe::onFocusChanged(focused);
        if (onFocus) onFocus(focused);
    }
};

struct RemovalFixture : ::testing::Test {
    UiRoot root{Theme{}};
    bool destroyed = false;
    WatchedPanel* panel = nullptr;

    void SetUp() override {
        panel = root.rootWidget.add<WatchedPanel>(&destroyed);
        panel->offset = {0, 0, 300, 200};
        root.setSize(800, 600);
    }
    bool panelInTree() const {
        for (const auto& child : root.rootWidget.children)
            if (child.get() == panel) return true;
        return false;
    }
};

TEST_F(RemovalFixture, APanelClosingItselfInOnCloseIsDestroyedAfterTheDispatch) {
    CloseDot* dot = panel->addCloseDot();
    root.layout();
    std::vector<std::string> log;
    // The handler reads its own captures after the removal: they must still be alive.
    dot->onClose = [this, &log, name = std::string("inventory panel")] {
        EXPECT_TRUE(root.remove(panel));
        EXPECT_FALSE(panelInTree());
        EXPECT_FALSE(destroyed);
        log.push_back(name + " closed");
    };
    const int x = static_cast<int>(dot->rect.x + 5), y = static_cast<int>(dot->rect.y + 5);
    root.handleEvent(motionEvent(x, y));
    ASSERT_TRUE(root.handleEvent(downEvent(x, y)));
    ASSERT_EQ(root.pressed(), dot);
    EXPECT_TRUE(root.handleEvent(upEvent(x, y)));
    EXPECT_EQ(log, (std::vector<std::string>{"inventory panel closed"}));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_EQ(root.hover(), nullptr);
    EXPECT_TRUE(root.rootWidget.children.empty());
    EXPECT_FALSE(root.handleEvent(motionEvent(x, y)));  // nothing left under the pointer
}

TEST_F(RemovalFixture, AButtonDestroyingItsParentByClickOrKeyIsDestroyedAfterTheDispatch) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "by key" : "by click");
        destroyed = false;
        if (!panelInTree()) {
            panel = root.rootWidget.add<WatchedPanel>(&destroyed);
            panel->offset = {0, 0, 300, 200};
        }
        auto* button = panel->add<Button>("Leave");
        button->offset = {20, 20, 100, 30};
        root.layout();
        int clicks = 0;
        button->setOnClick([this, &clicks, button] {
            ++clicks;
            EXPECT_TRUE(root.remove(button->parent()));
            EXPECT_FALSE(root.remove(panel));  // already out of the tree
            EXPECT_FALSE(destroyed);
            EXPECT_EQ(button->label, "Leave");  // the button itself is still there to read
        });
        if (byKey) {
            root.setFocus(button);
            EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_RETURN)));
        } else {
            root.handleEvent(downEvent(30, 30));
            EXPECT_TRUE(root.handleEvent(upEvent(30, 30)));
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(root.focus(), nullptr);
        EXPECT_EQ(root.pressed(), nullptr);
        EXPECT_FALSE(root.textInputActive);
    }
}

TEST_F(RemovalFixture, AWidgetRemovedByItsReleaseGetsNoClickAndOneRemovedByAFocusChangeIsNotPressed) {
    auto* released = panel->add<HookedProbe>();
    released->offset = {0, 0, 50, 50};
    released->onUp = [&] { root.remove(released); };
    auto* field = panel->add<HookedProbe>();
    field->offset = {100, 0, 50, 50};
    field->canFocus = field->wantsText = true;
    // Taking the focus removes the whole panel, the field with it.
    field->onFocus = [&](bool focused) {
        if (focused) root.remove(panel);
    };
    root.layout();

    root.handleEvent(downEvent(10, 10));
    root.handleEvent(upEvent(10, 10));
    EXPECT_FALSE(destroyed);  // only the probe went
    ASSERT_EQ(panel->children.size(), 1u);

    EXPECT_TRUE(root.handleEvent(downEvent(110, 10)));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(root.pressed(), nullptr);
    EXPECT_FALSE(root.textInputActive);
    EXPECT_FALSE(root.handleEvent(upEvent(110, 10)));
}

TEST_F(RemovalFixture, OutsideADispatchRemovalDestroysAtOnceAndOnlyWidgetsOfTheTree) {
    Probe* inside = addProbe(*panel, {0, 0, 10, 10});
    inside->canFocus = true;
    root.setFocus(inside);
    UiRoot other{Theme{}};
    Probe* foreign = addProbe(other.rootWidget, {0, 0, 10, 10});
    Probe loose;

    EXPECT_FALSE(root.remove(nullptr));
    EXPECT_FALSE(root.remove(&root.rootWidget));
    EXPECT_FALSE(root.remove(foreign));
    EXPECT_FALSE(root.remove(&loose));
    EXPECT_TRUE(root.remove(panel));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(other.rootWidget.children.size(), 1u);
}

}  // namespace
