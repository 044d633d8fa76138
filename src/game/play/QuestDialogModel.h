#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/social/QuestDialogue.h"

namespace talmire::game {

class World;

// The quest dialogue the quest dialog panel shows.
struct QuestDialogModel {
    bool open = false;
    // Only a dialogue for the NPC the player last asked is taken.
    std::string pendingNpcId;
    // Empty while closed.
    QuestDialogue dialogue;
    // Raised by every change the panel must show.
    std::int32_t changeCount = 0;

    // 0 nothing to do (closed, or progress only), 1 an offer to accept, 2 a quest to turn in.
    int mode() const;
    // Opens or replaces the dialogue for an "offer", "progress" or "complete"; refuses any other.
    bool apply(QuestDialogue record);
    // Open, and the NPC or the own character is gone, the own character is dead, or they stand
    // more than 200 units apart.
    bool tooFar(const World& world) const;
    // Forgets the asked NPC and closes.
    void close();
    // Closes an open dialogue but keeps a request to another NPC that is still under way.
    void dismiss();
};

// Styles of the dialog's lines.
enum class QuestDialogStyle : std::int32_t { Title = 0, Primary = 1, Body = 2, Heading = 3, Done = 4 };

struct QuestDialogLine {
    std::int32_t style = 2;
    std::string text;
};

// The dialog's text: title, tag, the dialogue, the objectives and the rewards; none while closed.
// The title and the dialogue are made only as far as their first `maxTextBytes`, so a window that
// shows no more never copies a long text whole (a cut may fall inside a UTF-8 character).
std::vector<QuestDialogLine> questDialogLines(const QuestDialogModel& model,
                                              std::size_t maxTextBytes = std::string::npos);

}  // namespace talmire::game
