#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "ui/Widget.h"

namespace talmire::ui {

// One line of editable UTF-8 text, optionally masked for passwords. It takes the focus
// through the root on a left press, which starts text input; while focused it consumes
// every key, so nothing typed reaches the scene.
class TextField : public Widget {
public:
    std::string text;
    // Shows one '*' per character.
    bool masked = false;
    // Maximum number of characters, counted in code points.
    std::size_t maxLength = 256;
    std::function<void(const std::string&)> onSubmit;

    TextField() = default;
    void setText(std::string newText);
    void setOnSubmit(std::function<void(const std::string&)> handler);
    // The text, or one '*' per character when masked.
    std::string displayText() const;

    bool focusable() const override { return true; }
    bool wantsTextInput() const override { return true; }
    bool hitTestable() const override { return true; }
    // Backspace, Return or keypad Enter (submit, or drop the focus without a submit
    // callback) and Escape (drop the focus); always true.
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
    // Appends printable characters up to maxLength; control characters are skipped.
    void onTextInput(std::string_view utf8) override;
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
