/*
 * Builds a modal password panel for signing back in. Both Enter in the field and the Log in button
 * go to submit(), which hands a copy of the password to onSubmit and wipes the field and the copy.
 * show() resets the field and status for a user name and focuses the field; hide() wipes the field
 * and gives up any focus the prompt held.
 */
#include "app/world/ReLoginPrompt.h"

#include <utility>

#include "app/frontend/LoginWidgets.h"
#include "ui/UiRoot.h"

namespace talmire::app {

ReLoginPrompt::ReLoginPrompt() {
    anchor = 4;
    offset = {0, 0, 460, 230};
    visible = false;
    placed(add<ui::Label>("Your session expired. Log in again to continue.", 1), 1, {0, 16, 420, 26});
    userLabel = placed(add<ui::Label>("", 1), 1, {0, 48, 420, 26});
    password = placed(add<ui::TextField>(), 1, {0, 82, 300, 34});
    password->masked = true;
    password->maxLength = 256;
    // Enter in the field goes to the same path as the Log in button.
    password->onSubmit = [this](const std::string&) { submit(); };
    // The server's end-of-session message can be long: it wraps inside the prompt.
    statusLabel = placed(add<ui::Label>("", 1), 1, {0, 122, 420, 50});
    statusLabel->wrap = true;
    logInButton = placed(add<ui::Button>("Log in"), 6, {60, -18, 140, 36});
    logInButton->setOnClick([this] { submit(); });
    cancelButton = placed(add<ui::Button>("Cancel"), 8, {-60, -18, 140, 36});
}

void ReLoginPrompt::clearPassword() { wipeSecret(password->text); }

void ReLoginPrompt::show(std::string userName) {
    userLabel->setText(std::move(userName));
    clearPassword();
    statusLabel->setText("");
    visible = true;
    // Focus moves to the field so the player can type the password straight away.
    if (root != nullptr) root->setFocus(password);
}

void ReLoginPrompt::hide() {
    if (!visible) return;
    clearPassword();
    visible = false;
    // Focus is cleared only when it sits on a widget inside the prompt, so hiding never takes
    // focus from another widget.
    if (root != nullptr && root->focus() != nullptr && contains(root->focus())) root->setFocus(nullptr);
}

void ReLoginPrompt::submit() {
    std::string typed = password->text;  // a copy, so that the field's own bytes can be wiped
    clearPassword();
    // The field is already wiped by now, so an empty submission leaves the player to type again.
    if (typed.empty()) {
        statusLabel->setText("Enter your password.");
        return;
    }
    statusLabel->setText("Logging in...");
    // The callback gets the copy by reference and must take what it needs during the call, because
    // the copy is wiped as soon as the call returns.
    if (onSubmit) onSubmit(typed);
    wipeSecret(typed);
}

void ReLoginPrompt::setStatus(std::string text) { statusLabel->setText(std::move(text)); }

}  // namespace talmire::app
