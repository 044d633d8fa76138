#pragma once

#include <functional>
#include <string>

#include "app/NoRepeat.h"
#include "ui/Button.h"
#include "ui/Panel.h"
#include "ui/TextBlock.h"

namespace talmire::app {

// The one modal yes/no prompt of the HUD, shown before an action that cannot be taken back.
// The confirm button runs the caller's callback with the prompt's subject id.
class ConfirmPrompt : public ui::Panel {
public:
    ui::TextBlock* messageBlock = nullptr;
    // The message last shown; a dismiss keeps it.
    std::string message;
    NoRepeat<ui::Button>* confirmButton = nullptr;
    ui::Button* cancelButton = nullptr;
    // What the prompt is about: an inventory item id, a listing id, a member id.
    std::string subjectId;
    std::function<void(const std::string& subjectId)> onConfirm;
    // Why the prompt is open, the caller's code; the prompt never reads it. A dismiss keeps it.
    int purpose = 0;

    ConfirmPrompt();

    // Replaces whatever the prompt showed and focuses "Cancel", so Enter right away cancels.
    void show(int purpose, std::string message, std::string confirmLabel, std::string subjectId,
              std::function<void(const std::string&)> onConfirm);
    // Hides the prompt and forgets the subject and callback; nothing when hidden.
    void dismiss();

    bool isModal() const override { return visible; }
    // Escape dismisses the prompt without running the callback.
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
};

}  // namespace talmire::app
