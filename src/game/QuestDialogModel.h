#pragma once

#include <cstdint>
#include <string>

#include "game/QuestDialogue.h"

namespace talmire::game {

// The quest dialogue the quest dialog panel shows.
struct QuestDialogModel {
    bool open = false;
    // Only a dialogue for the NPC the player last asked is taken.
    std::string pendingNpcId;
    // Empty while closed.
    QuestDialogue dialogue;
    // Raised by every change the panel must show.
    std::int32_t changeCount = 0;
};

}  // namespace talmire::game
