#pragma once

#include <cstdint>

namespace talmire::app {

// The chat window's two-stage fade: the frame, tabs and input go 9 seconds after the window was
// last in use, the text 21 seconds after the later of that moment and the last new line.
// Times are clock milliseconds.
struct ChatFade {
    enum State : int {
        Shown = 0,
        BackgroundFaded = 1,  // only the text is left
        TextFaded = 2,
    };

    int state = Shown;
    std::int64_t lastActivity = 0;
    // From here the text's 20-second wait is counted.
    std::int64_t textFadeStart = 0;
    std::int64_t lastMessageAt = 0;
    float backgroundAlpha = 1;
    float textAlpha = 1;

    // Wakes the window: shown at full opacity.
    void reset(std::int64_t now);
    // Being active keeps a shown window shown but never wakes a faded one; a new line brings the
    // text of a faded window back for another 20 seconds.
    void update(std::int64_t now, bool active, bool newMessage);
};

}  // namespace talmire::app
