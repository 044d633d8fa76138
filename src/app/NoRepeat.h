#pragma once

#include <SDL.h>

#include <utility>

namespace talmire::app {

// A button-like widget that ignores key repeats, so a held key clicks it once;
// a repeated key goes on to the parents instead.
template <class T>
class NoRepeat : public T {
public:
    template <class... Args>
    explicit NoRepeat(Args&&... args) : T(std::forward<Args>(args)...) {}

    bool onKeyDown(const SDL_KeyboardEvent& key) override {
        if (key.repeat != 0) return false;
        return T::onKeyDown(key);
    }
};

}  // namespace talmire::app
