/*
 * Builds SDL events for mouse motion, buttons, wheel, keys, text input and window focus loss, plus
 * a Probe widget whose answers come from public flags and which logs each callback it gets. A test
 * scripts a Probe's replies, feeds events to a UiRoot, then asserts on the logged order of calls.
 * Each event starts from a value-initialised SDL_Event, so any field a helper leaves unset is
 * zero.
 */
#pragma once

#include <SDL.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Widget.h"

// Synthetic SDL events and a recording widget for driving a UiRoot the way a scene does.
namespace talmire::ui::testing {

inline SDL_Event motionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event buttonEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event downEvent(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
    return buttonEvent(SDL_MOUSEBUTTONDOWN, x, y, button, clicks);
}

inline SDL_Event upEvent(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    return buttonEvent(SDL_MOUSEBUTTONUP, x, y, button);
}

// The integer y is truncated toward zero, so 0.5 gives y 0 while preciseY keeps 0.5; a handler
// reading the precise field sees fractional scrolls.
inline SDL_Event wheelEvent(int x, int y, float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.preciseY = dy;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

inline SDL_Event keyEvent(SDL_Keycode sym, Uint16 mod = 0, bool repeat = false, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

inline SDL_Event textEvent(std::string_view text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // At most size minus one bytes are copied, so the last byte keeps the zero from e{} and the
    // text stays NUL-terminated; longer text is cut.
    std::memcpy(e.text.text, text.data(), std::min(text.size(), sizeof e.text.text - 1));
    return e;
}

inline SDL_Event focusLostEvent() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// A widget whose answers are set by the test and which records every call it gets.
class Probe : public Widget {
public:
    bool canFocus = false;
    bool wantsText = false;
    bool hittable = true;
    bool modal = false;
    bool takesWheel = false;
    bool takesKeys = false;
    Size preferred{0, 0};
    // Holds "key", "click", "down<clicks>", "move", "up", "focus" and "blur" in arrival order;
    // text goes to typed and wheel deltas to wheels instead.
    std::vector<std::string> calls;
    std::vector<float> wheels;
    std::string typed;

    bool focusable() const override { return canFocus; }
    bool wantsTextInput() const override { return wantsText; }
    bool hitTestable() const override { return hittable; }
    bool isModal() const override { return modal; }
    Size preferredSize(const Theme&) const override { return preferred; }
    // Logs the key, then reports it handled only when takesKeys is set, so a test can make keys
    // fall through.
    bool onKeyDown(const SDL_KeyboardEvent&) override {
        calls.push_back("key");
        return takesKeys;
    }
    void onTextInput(std::string_view s) override { typed += s; }
    void onClick() override { calls.push_back("click"); }
    void onPointerDown(float, float, int clicks) override { calls.push_back("down" + std::to_string(clicks)); }
    void onPointerMove(float, float) override { calls.push_back("move"); }
    void onPointerUp(float, float) override { calls.push_back("up"); }
    bool onWheel(float dy) override {
        wheels.push_back(dy);
        return takesWheel;
    }
    void onFocusChanged(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
};

// Sets offset and anchor (default 0) on the new child; the caller still has to lay out the tree
// before rects are valid.
inline Probe* addProbe(Widget& parent, Rect offset, int anchor = 0) {
    auto* p = parent.add<Probe>();
    p->offset = offset;
    p->anchor = anchor;
    return p;
}

}  // namespace talmire::ui::testing
