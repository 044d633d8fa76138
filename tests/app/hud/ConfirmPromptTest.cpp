/*
 * Tests ConfirmPrompt, a modal question with a confirm and a cancel button. show sets a purpose,
 * message, confirm label, subject id and callback, and a later show replaces all of them.
 * Confirming, by a click or Enter on the focused confirm button, hides the prompt and clears the
 * subject and callback, then calls the saved callback with the subject. Cancel, Escape and dismiss
 * hide it without a call. While shown it takes every click, and a dismiss of a hidden prompt
 * leaves focus untouched.
 */
#include "app/hud/ConfirmPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

struct ConfirmPromptTest : ::testing::Test {
    ui::UiRoot root{ui::Theme{}};
    ConfirmPrompt* prompt = nullptr;
    ui::Button* outside = nullptr;
    std::vector<std::string> confirmed;

    void SetUp() override {
        root.setSize(1280, 720);
        outside = root.rootWidget.add<ui::Button>("Elsewhere");
        outside->offset = {10, 10, 80, 30};
        prompt = root.rootWidget.add<ConfirmPrompt>();
    }

    // The callback records each confirmed id; layout places the rects before any click.
    void showStudy(std::string subject = "item-7") {
        prompt->show(ConfirmPurpose::StudyItem, "Study the scroll?", "Study", std::move(subject),
                     [this](const std::string& id) { confirmed.push_back(id); });
        root.layout();
    }

    // Presses and releases at the widget's centre, taken from its laid-out rect.
    void clickOn(const ui::Widget& w) {
        const float x = w.rect.x + w.rect.w / 2, y = w.rect.y + w.rect.h / 2;
        root.handleEvent(downEvent(static_cast<int>(x), static_cast<int>(y)));
        root.handleEvent(upEvent(static_cast<int>(x), static_cast<int>(y)));
    }
};

TEST_F(ConfirmPromptTest, OpensCentredWithTheFocusOnCancel) {
    EXPECT_FALSE(prompt->visible);
    showStudy();
    EXPECT_TRUE(prompt->visible);
    EXPECT_TRUE(prompt->isModal());
    // Centred: (1280 − 440)/2 = 420 and (720 − 150)/2 = 285. The buttons span 140 + 20 + 140 =
    // 300, starting at 420 + 70 = 490, and end at 413, 22 above the bottom. The message sits 20 in
    // from the sides and 22 from the top.
    EXPECT_EQ(prompt->rect, (ui::Rect{420, 285, 440, 150}));
    EXPECT_EQ(prompt->confirmButton->rect, (ui::Rect{490, 377, 140, 36}));
    EXPECT_EQ(prompt->cancelButton->rect, (ui::Rect{650, 377, 140, 36}));
    EXPECT_EQ(prompt->messageBlock->rect, (ui::Rect{440, 307, 400, 44}));
    EXPECT_EQ(prompt->confirmButton->label, "Study");
    ASSERT_EQ(prompt->messageBlock->paragraphs.size(), 1u);
    EXPECT_EQ(prompt->messageBlock->paragraphs[0].text, "Study the scroll?");
    EXPECT_EQ(prompt->messageBlock->paragraphs[0].color, 0xffdce6ebu);
    // Focus starts on cancel, so an Enter pressed at once cancels.
    EXPECT_EQ(root.focus(), prompt->cancelButton);

    // Enter right after opening cancels; so does a second Enter on nothing.
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_FALSE(prompt->visible);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(prompt->subjectId, "");
    EXPECT_FALSE(prompt->onConfirm);
    EXPECT_EQ(prompt->message, "Study the scroll?");  // kept, as is the purpose
    EXPECT_EQ(prompt->purpose, ConfirmPurpose::StudyItem);
}

TEST_F(ConfirmPromptTest, ConfirmRunsTheCallbackOnceAfterThePromptIsHidden) {
    showStudy("item-7");
    bool hiddenWhenRun = false;
    int runs = 0;
    prompt->onConfirm = [&](const std::string& id) {
        ++runs;
        // The callback sees the prompt already hidden with its callback cleared, so the show made
        // inside it stays in force afterwards.
        hiddenWhenRun = !prompt->visible && !prompt->onConfirm;
        // The callback may open the prompt again with a question of its own.
        prompt->show(ConfirmPurpose::ListOnMarket, "List it?", "List", id + "-again", [&](const std::string& next) { confirmed.push_back(next); });
    };
    clickOn(*prompt->confirmButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hiddenWhenRun);
    EXPECT_TRUE(prompt->visible);
    EXPECT_EQ(prompt->purpose, ConfirmPurpose::ListOnMarket);
    EXPECT_EQ(prompt->confirmButton->label, "List");

    // Enter on the focused confirm button confirms; a held key's repeat does not.
    root.setFocus(prompt->confirmButton);
    // The third argument marks a key repeat, which is ignored.
    root.handleEvent(keyEvent(SDLK_RETURN, 0, true));
    EXPECT_TRUE(confirmed.empty());
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(confirmed, std::vector<std::string>{"item-7-again"});
    EXPECT_FALSE(prompt->visible);
    // The first callback ran once; the new one took its place.
    EXPECT_EQ(runs, 1);
}

TEST_F(ConfirmPromptTest, ASecondShowReplacesTheFirstAndEscapeDismisses) {
    showStudy("first");
    prompt->show(ConfirmPurpose::CancelListing, "Cancel the listing?", "Cancel listing", "second",
                 [this](const std::string& id) { confirmed.push_back("listing " + id); });
    EXPECT_EQ(prompt->purpose, ConfirmPurpose::CancelListing);
    EXPECT_EQ(prompt->subjectId, "second");
    EXPECT_EQ(prompt->messageBlock->paragraphs[0].text, "Cancel the listing?");
    clickOn(*prompt->confirmButton);
    EXPECT_EQ(confirmed, std::vector<std::string>{"listing second"});

    showStudy();
    root.setFocus(prompt->confirmButton);
    // Escape is handled even with confirm focused, and calls nothing.
    EXPECT_TRUE(root.handleEvent(keyEvent(SDLK_ESCAPE)));
    EXPECT_FALSE(prompt->visible);
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(confirmed.size(), 1u);

    // Without a callback the confirm button only dismisses.
    prompt->show(ConfirmPurpose::ReplaceEquipped, "Replace it?", "Replace", "x", nullptr);
    root.layout();
    clickOn(*prompt->confirmButton);
    EXPECT_FALSE(prompt->visible);
}

TEST_F(ConfirmPromptTest, WhileShownItTakesAllInputAndADismissLeavesOutsideFocusAlone) {
    int outsideClicks = 0;
    outside->setOnClick([&] { ++outsideClicks; });
    root.layout();
    showStudy();
    clickOn(*outside);  // modal: the click goes nowhere
    EXPECT_EQ(outsideClicks, 0);
    EXPECT_EQ(root.focus(), prompt->cancelButton);

    prompt->dismiss();
    root.setFocus(outside);
    prompt->dismiss();  // hidden already: nothing
    EXPECT_EQ(root.focus(), outside);
    clickOn(*outside);
    EXPECT_EQ(outsideClicks, 1);
}

}  // namespace
}  // namespace talmire::app
