/*
 * Covers QuestDialogPanel, which shows the current dialogue of a QuestDialogModel. Tests apply
 * dialogues to the model, call refresh, and inspect the accept and close buttons and the text
 * block. PanelWorld gives each test or case a fresh root with the panel attached. The rebuild test
 * depends on scroll surviving repeated refreshes of the same dialogue and resetting when the
 * dialogue changes.
 */
#include "app/panels/QuestDialogPanel.h"

#include <gtest/gtest.h>

#include "app/hud/MerchantActionButton.h"
#include "game/play/QuestDialogModel.h"
#include "ui/Button.h"
#include "ui/TextBlock.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Only the status varies between calls, which lets the rebuild test produce a changed dialogue.
game::QuestDialogue dialogue(const std::string& status) {
    game::QuestDialogue d;
    d.npc_id = "sage";
    d.status = status;
    d.quest_id = "q1";
    d.quest_title = "Wolves at the Gate";
    d.dialogue = "Drive them off. The wolves come every night and the gate will not hold much longer.";
    d.reward_gold = 5;
    return d;
}

struct PanelWorld {
    PanelWorld() {
        root.setSize(1280, 720);
        panel = root.rootWidget.add<QuestDialogPanel>();
    }
    // Presses at the widget's centre, so the caller must have run layout for the rect to be set.
    void click(const ui::Widget& widget) {
        const ui::Rect r = widget.rect;
        root.handleEvent(downEvent(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)));
        root.handleEvent(upEvent(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)));
    }

    ui::UiRoot root{ui::Theme{}};
    QuestDialogPanel* panel = nullptr;
    game::QuestDialogModel model;
};

TEST(QuestDialogPanel, ButtonLabelAndVisibilityFollowTheMode) {
    struct Case {
        const char* status;
        bool button;
        const char* label;
    } cases[] = {{"offer", true, "Accept Quest"}, {"progress", false, nullptr}, {"complete", true, "Turn In"}};
    for (const Case& c : cases) {
        // A fresh PanelWorld per case keeps one status's widgets from carrying over into the next.
        PanelWorld p;
        p.model.apply(dialogue(c.status));
        p.panel->refresh(p.model);
        EXPECT_TRUE(p.panel->visible) << c.status;
        EXPECT_EQ(p.panel->acceptButton->visible, c.button) << c.status;
        if (c.label != nullptr) {
            EXPECT_EQ(p.panel->acceptButton->label, c.label) << c.status;
        }
        EXPECT_TRUE(p.panel->closeButton->visible) << c.status;
        ASSERT_FALSE(p.panel->textBlock->paragraphs.empty());
        EXPECT_EQ(p.panel->textBlock->paragraphs[0].color, 0xff5abee6u) << "the title's colour";
    }
}

TEST(QuestDialogPanel, FollowsTheModelAndRebuildsOnlyOnAChange) {
    PanelWorld p;
    // The panel is forced visible first, so its hiding shows that refresh read the closed model.
    p.panel->visible = true;
    p.panel->refresh(p.model);
    EXPECT_FALSE(p.panel->visible) << "a closed model hides the panel";

    p.model.apply(dialogue("offer"));
    p.panel->refresh(p.model);
    // Scroll is set by hand so that an unwanted rebuild on the second refresh would reset it.
    p.panel->textBlock->scroll = 2;
    p.panel->refresh(p.model);
    EXPECT_EQ(p.panel->textBlock->scroll, 2) << "an unchanged dialogue keeps its scroll";

    // Changing the status makes the dialogue differ, which resets scroll to 0.
    p.model.apply(dialogue("complete"));
    p.panel->refresh(p.model);
    EXPECT_EQ(p.panel->textBlock->scroll, 0) << "a new dialogue starts at the top";
    EXPECT_EQ(p.panel->acceptButton->label, "Turn In");

    p.model.close();
    p.panel->refresh(p.model);
    EXPECT_FALSE(p.panel->visible);
}

TEST(QuestDialogPanel, ButtonsCallTheirCallbacksWhenSet) {
    PanelWorld p;
    p.model.apply(dialogue("offer"));
    p.panel->refresh(p.model);
    p.root.layout();
    // A click while onAccept is unset must do nothing.
    p.click(*p.panel->acceptButton);  // no callback yet: nothing happens
    int accepted = 0, closed = 0;
    p.panel->onAccept = [&] { ++accepted; };
    p.panel->onClose = [&] { ++closed; };
    p.click(*p.panel->acceptButton);
    p.click(*p.panel->closeButton);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace talmire::app
