/*
 * Advances the chat's two fades from clock times. While shown, the background alpha follows the
 * time since the last activity. Once the background has gone, the text alpha follows the time
 * since `textFadeStart`, and each new line moves that start to the present.
 */
#include "app/hud/ChatFade.h"

#include <algorithm>

namespace talmire::app {
namespace {

constexpr std::int64_t kBackgroundWaitMs = 8000;
constexpr std::int64_t kTextWaitMs = 20000;
constexpr float kChatFadeMs = 1000;
// The background has faded out wholly once its wait and its fade are over.
constexpr std::int64_t kBackgroundGoneMs = kBackgroundWaitMs + static_cast<std::int64_t>(kChatFadeMs);

// 1 until `wait` ms have passed, then falls in a straight line to 0 over kChatFadeMs: an elapsed
// 8500 with a wait of 8000 gives 0.5.
float fadeAfter(std::int64_t elapsed, std::int64_t wait) {
    return 1.0f - std::clamp(static_cast<float>(elapsed - wait) / kChatFadeMs, 0.0f, 1.0f);
}

}  // namespace

void ChatFade::reset(std::int64_t now) {
    state = Shown;
    lastActivity = now;
    backgroundAlpha = 1;
    textAlpha = 1;
}

void ChatFade::update(std::int64_t now, bool active, bool newMessage) {
    if (newMessage) lastMessageAt = now;
    if (state == Shown) {
        if (active) lastActivity = now;
        backgroundAlpha = fadeAfter(now - lastActivity, kBackgroundWaitMs);
        // The window stays Shown until 9000 ms pass without activity.
        if (now - lastActivity < kBackgroundGoneMs) return;
        state = BackgroundFaded;
        // The text's wait starts at the later of the background's end and the last new line, so a
        // line that came while the window was shown still gets its full wait.
        textFadeStart = std::max(lastActivity + kBackgroundGoneMs, lastMessageAt);
    }
    // A new line restarts the text stage even after TextFaded, and the alpha below comes back to
    // 1.
    if (newMessage) {
        state = BackgroundFaded;
        textFadeStart = now;
    } else if (state == TextFaded) {
        return;
    }
    textAlpha = fadeAfter(now - textFadeStart, kTextWaitMs);
    // After 21000 ms the state becomes TextFaded, and later updates without a new line return
    // early and leave textAlpha at 0.
    if (now - textFadeStart >= kTextWaitMs + 1000) state = TextFaded;
}

}  // namespace talmire::app
