#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {
class Font;
}

namespace talmire::app {

// The chat lines of one tab, word-wrapped to the view's width and drawn bottom-aligned. The wheel
// scrolls back through the history; while scrolled back, new lines keep the view where it is and
// raise a "New messages" marker.
class ChatView : public ui::Widget {
public:
    struct Line {
        std::string text;
        std::uint32_t colour = 0xffffffffu;
    };

    float lineHeight = 20;
    // The source lines of the current tab, oldest first; set `dirty` after changing them.
    std::vector<Line> lines;
    // How many of the last source lines arrived since the last wrap.
    mutable std::int64_t newLineCount = 0;
    mutable bool dirty = true;
    // Wrapped lines the view is scrolled back from the newest.
    mutable int scroll = 0;
    mutable bool newMessages = false;
    // Opacity of the dark outline around the text; it shows as the panel's background fades.
    float outlineAlpha = 0;
    bool acceptsPointer = true;

    // The wrapped lines, remade when the lines or the width changed. Remaking shifts a scrolled
    // view by the wrapped lines of the new source lines, so it keeps showing the same lines.
    const std::vector<Line>& wrapped(const ui::Theme& theme) const;
    // Whole lines that fit the view's height, at least 1.
    int visibleLines() const;

    bool hitTestable() const override { return acceptsPointer; }
    // dy > 0 scrolls back to older lines; always handled.
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

private:
    // The pieces of one text at the current width; a line that stays in the tab is not wrapped
    // again when others arrive.
    const std::vector<std::string>& piecesOf(const std::string& text, float width, const ui::Font& font) const;

    mutable std::vector<Line> wrappedLines;
    mutable float wrappedWidth = -1;
    // Pieces by text for wrappedWidth and wrappedFont: those of the last wrap and this one's.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using PiecesByText = std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;
    mutable PiecesByText lastPieces;
    mutable PiecesByText pieces;
    mutable const ui::Font* wrappedFont = nullptr;
};

}  // namespace talmire::app
