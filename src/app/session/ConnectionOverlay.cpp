/*
 * Builds a centred panel with a title, a detail line and two hidden exit buttons; each update
 * sets, from a connection state number and an attempt count, whether the panel, its attempt text
 * and the buttons show.
 */
#include "app/session/ConnectionOverlay.h"

#include <algorithm>
#include <string>

namespace talmire::app {

ConnectionOverlay::ConnectionOverlay() {
    anchor = 4;
    offset = {0, 0, 360, 150};
    visible = false;
    auto* title = add<ui::Label>("Reconnecting...", 1);
    title->anchor = 1;
    title->offset = {0, 18, 320, 28};
    detail = add<ui::Label>("", 1);
    detail->anchor = 1;
    detail->offset = {0, 50, 320, 24};
    logOutButton = add<ui::Button>("Log out");
    logOutButton->anchor = 6;
    logOutButton->offset = {30, -20, 140, 36};
    logOutButton->visible = false;
    quitButton = add<ui::Button>("Quit");
    quitButton->anchor = 8;
    quitButton->offset = {-30, -20, 140, 36};
    quitButton->visible = false;
}

void ConnectionOverlay::update(int state, int attempt) {
    visible = state == 1 || state == 2 || state == 4;
    // The max keeps the shown count at least 1, so attempt 0 reads "Attempt 1"; states other than
    // 4 clear the text.
    detail->setText(state == 4 ? "Attempt " + std::to_string(std::max(attempt, 1)) : std::string());
    // Both buttons show together only in state 4 from attempt 4 on: attempt 3 hides them, attempt
    // 4 shows them.
    const bool offerExit = state == 4 && attempt >= 4;
    logOutButton->visible = offerExit;
    quitButton->visible = offerExit;
}

}  // namespace talmire::app
