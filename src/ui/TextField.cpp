/*
 * Edits a single line of UTF-8 text: keys delete, submit or drop the focus, text input appends
 * characters up to a limit counted in code points, and draw shows the end of the text with a caret
 * while focused. A masked field draws one asterisk per code point, so the width used to decide
 * what is visible is that of the asterisks.
 */
#include "ui/TextField.h"

#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"
#include "ui/Utf8.h"

namespace talmire::ui {
namespace {

constexpr float kFieldPadding = 6;

}  // namespace

void TextField::setText(std::string newText) { text = std::move(newText); }

void TextField::setOnSubmit(std::function<void(const std::string&)> handler) { onSubmit = std::move(handler); }

std::string TextField::displayText() const {
    if (!masked) return text;
    return std::string(utf8Length(text), '*');
}

bool TextField::onKeyDown(const SDL_KeyboardEvent& key) {
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            if (!text.empty()) utf8PopBack(text);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Held keys send repeats; only the first press submits.
            if (key.repeat != 0) break;
            if (onSubmit) {
                // A copy, so the callback may clear or replace the field while reading it.
                const std::string submitted = text;
                onSubmit(submitted);
            } else if (root != nullptr) {
                // Without a submit handler, Return leaves the field the same way Escape does.
                root->setFocus(nullptr);
            }
            break;
        case SDLK_ESCAPE:
            if (root != nullptr) root->setFocus(nullptr);
            break;
        default:
            break;
    }
    return true;
}

void TextField::onTextInput(std::string_view utf8) {
    std::size_t count = utf8Length(text);
    std::size_t pos = 0;
    // count starts at the code points already in the field, so maxLength bounds the whole text and
    // the rest of an input past the limit is dropped.
    while (pos < utf8.size() && count < maxLength) {
        const std::size_t start = pos;
        const std::uint32_t c = utf8Next(utf8, pos);
        // Control characters below 32 and DEL are skipped and do not count towards maxLength.
        if (c < 32 || c == 127) continue;
        text.append(utf8.substr(start, pos - start));
        ++count;
    }
}

void TextField::draw(Painter& painter, const Theme& theme) const {
    painter.fillRect(rect, theme.fieldColor);
    const bool focused = hasFocus();
    if (focused)
        painter.strokeRect(rect, theme.accentColor, 2);
    else
        painter.strokeRect(rect, theme.fieldBorderColor, 1);
    if (theme.font == nullptr) return;
    const Font& font = *theme.font;

    // Keep the end of the text in view: drop leading characters until the rest fits.
    const std::string shown = displayText();
    const float available = rect.w - 2 * kFieldPadding;
    std::string_view visible = shown;
    float width = font.measure(visible).w;
    // Measures again after each dropped character, so text wider than the box loses characters
    // from the front until the rest fits, and the caret sits at that remaining width.
    while (!visible.empty() && width > available) {
        std::size_t next = 0;
        utf8Next(visible, next);
        visible.remove_prefix(next);
        width = font.measure(visible).w;
    }
    painter.drawTextInRect(theme, Rect{rect.x + kFieldPadding, rect.y, available, rect.h}, visible, theme.textColor, 0);
    if (focused) {
        const float lineHeight = static_cast<float>(font.lineHeight());
        // The caret is 2 pixels wide, starts 1 pixel after the visible text and is centred
        // vertically on one font line.
        painter.fillRect(Rect{rect.x + kFieldPadding + width + 1, rect.y + (rect.h - lineHeight) * 0.5f, 2, lineHeight},
                         theme.textColor);
    }
}

}  // namespace talmire::ui
