/*
 * A hidden box with a message, a confirm button and a Cancel button. show fills it for one purpose
 * and subject and stores the callback. Confirm, Cancel and Escape all dismiss it, and confirm then
 * passes the subject id to the callback.
 */
#include "app/hud/ConfirmPrompt.h"

#include <utility>
#include <vector>

#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kMessageColour = 0xffdce6eb;

}  // namespace

ConfirmPrompt::ConfirmPrompt() {
    anchor = 4;
    offset = ui::Rect{0, 0, 440, 150};
    visible = false;

    messageBlock = add<ui::TextBlock>();
    messageBlock->anchor = 1;
    messageBlock->offset = ui::Rect{0, 22, 400, 44};
    messageBlock->lineHeight = 22;

    // The label stays empty until show sets it.
    confirmButton = add<NoRepeat<ui::Button>>("");
    confirmButton->anchor = 7;
    confirmButton->offset = ui::Rect{-80, -22, 140, 36};
    confirmButton->setOnClick([this] {
        // Taken out first: the prompt is hidden when the action runs, and the action may show
        // the prompt again with a callback of its own.
        const std::string subject = subjectId;
        std::function<void(const std::string&)> action = std::move(onConfirm);
        onConfirm = nullptr;
        dismiss();
        if (action) action(subject);
    });

    cancelButton = add<ui::Button>("Cancel");
    cancelButton->anchor = 7;
    cancelButton->offset = ui::Rect{80, -22, 140, 36};
    cancelButton->setOnClick([this] { dismiss(); });
}

void ConfirmPrompt::show(ConfirmPurpose newPurpose, std::string newMessage, std::string confirmLabel, std::string newSubjectId,
                         std::function<void(const std::string&)> newOnConfirm) {
    purpose = newPurpose;
    subjectId = std::move(newSubjectId);
    onConfirm = std::move(newOnConfirm);
    message = std::move(newMessage);
    // The message becomes a single paragraph, and its scroll goes back to the top so an earlier
    // message's scroll does not carry over.
    messageBlock->setParagraphs(std::vector<ui::TextBlock::Line>{{message, kMessageColour}});
    messageBlock->scroll = 0;
    confirmButton->setLabel(std::move(confirmLabel));
    visible = true;
    if (root != nullptr) root->setFocus(cancelButton);
}

void ConfirmPrompt::dismiss() {
    // A second dismiss on a hidden prompt changes nothing.
    if (!visible) return;
    visible = false;
    subjectId.clear();
    onConfirm = nullptr;
    // The focus is cleared only when it lies inside the prompt; focus elsewhere is left.
    if (root != nullptr && root->focus() != nullptr && contains(root->focus())) root->setFocus(nullptr);
}

bool ConfirmPrompt::onKeyDown(const SDL_KeyboardEvent& key) {
    // Other keys are left unhandled; Escape counts as handled even when the prompt is already
    // hidden.
    if (key.keysym.sym != SDLK_ESCAPE) return false;
    dismiss();
    return true;
}

}  // namespace talmire::app
