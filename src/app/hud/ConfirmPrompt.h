#pragma once

#include <functional>
#include <string>

#include "app/NoRepeat.h"
#include "ui/Button.h"
#include "ui/Panel.h"
#include "ui/TextBlock.h"

namespace talmire::app {

// Why the prompt is open; the scene reads it to dismiss a question whose subject has gone.
enum class ConfirmPurpose : int {
    ReplaceEquipped = 0,
    StudyItem = 1,
    ListOnMarket = 2,
    CancelListing = 3,
    GuildAction = 4,  // leave, disband, transfer leadership
    PartyAction = 5,  // make leader, leave, disband
};

// The questions about an item of the own inventory (its id is the subject).
inline bool concernsInventoryItem(ConfirmPurpose purpose) {
    return purpose == ConfirmPurpose::ReplaceEquipped || purpose == ConfirmPurpose::StudyItem;
}
// The questions that need the market open.
inline bool concernsMarket(ConfirmPurpose purpose) {
    return purpose == ConfirmPurpose::ListOnMarket || purpose == ConfirmPurpose::CancelListing;
}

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
    // Why the prompt is open; the prompt never reads it. A dismiss keeps it.
    ConfirmPurpose purpose = ConfirmPurpose::ReplaceEquipped;

    ConfirmPrompt();

    // Replaces whatever the prompt showed and focuses "Cancel", so Enter right away cancels.
    void show(ConfirmPurpose purpose, std::string message, std::string confirmLabel, std::string subjectId,
              std::function<void(const std::string&)> onConfirm);
    // Hides the prompt and forgets the subject and callback; nothing when hidden.
    void dismiss();

    bool isModal() const override { return visible; }
    // Escape dismisses the prompt without running the callback.
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
};

}  // namespace talmire::app
