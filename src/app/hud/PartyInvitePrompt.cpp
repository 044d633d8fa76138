/*
 * Builds the invite box and fills it from the party panel model on each update. Visibility follows
 * the model on every call. The texts and button states are rebuilt only when the model's change
 * count differs from the one last built from. The two buttons forward to onAccept and onDecline.
 */
#include "app/hud/PartyInvitePrompt.h"

#include <string>

#include "app/hud/MerchantActionButton.h"
#include "game/play/PartyPanelModel.h"
#include "ui/Label.h"

namespace talmire::app {

PartyInvitePrompt::PartyInvitePrompt() {
    anchor = 1;
    offset = {0, 124, 340, 92};
    visible = false;
    title = ui::place(add<ui::Label>("", 1), 1, 0, 8, 316, 22);
    countdown = ui::place(add<ui::Label>("", 1), 1, 0, 30, 316, 20);
    acceptButton = ui::place(add<NoRepeat<MerchantActionButton>>("Accept"), 1, -54, 54, 100, 28);
    declineButton = ui::place(add<NoRepeat<MerchantActionButton>>("Decline"), 1, 54, 54, 100, 28);
    acceptButton->setOnClick([this] {
        if (onAccept) onAccept();
    });
    declineButton->setOnClick([this] {
        if (onDecline) onDecline();
    });
}

PartyInvitePrompt::~PartyInvitePrompt() = default;

void PartyInvitePrompt::refresh(const game::PartyPanelModel& model) {
    visible = model.inviteShown();
    // builtFrom starts empty, so the first refresh always builds. The countdown text changes only
    // when the change count moves.
    if (builtFrom == model.changeCount) return;
    builtFrom = model.changeCount;
    title->setText(model.inviterName + " invites you to a party.");
    countdown->setText(std::to_string(model.inviteSecondsLeft()) + " s");
    // Both buttons are switched together; while disabled, MerchantActionButton also ignores their
    // clicks and keys.
    acceptButton->enabled = declineButton->enabled = !model.replyUnderWay();
}

}  // namespace talmire::app
