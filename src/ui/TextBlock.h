#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

class Font;

// Word-wrapped, coloured paragraphs scrolled by whole lines. Wrapping is cached and
// redone only when the paragraphs, the width or the font change.
class TextBlock : public Widget {
public:
    struct Line {
        std::string text;
        std::uint32_t color = 0xffffffffu;
    };

    float lineHeight = 22;
    std::vector<Line> paragraphs;
    // First wrapped line shown.
    int scroll = 0;

    TextBlock() = default;

    // Replaces the paragraphs and clamps the scroll to the new content. Each keeps only what can
    // be wrapped and drawn: its first kMaxParagraphBytes (ui/TextFit.h).
    void setParagraphs(std::vector<Line> newParagraphs);
    // The paragraphs cut at line breaks and wrapped to rect.w - 12 with the theme's font.
    const std::vector<Line>& wrapped(const Theme& theme) const;
    // Wrapped with the theme of the block's root (no font outside a tree).
    int lineCount() const;
    int maxScroll() const;
    int setScroll(int n);
    // Clamps the scroll so that visibleLines lines stay filled; returns it.
    int clampScroll(int visibleLines);

    bool hitTestable() const override { return true; }
    bool onWheel(float dy) override;
    void draw(Painter& painter, const Theme& theme) const override;

private:
    mutable std::vector<Line> m_cacheLines;
    mutable float m_cacheWidth = -1;
    mutable const Font* m_cacheFont = nullptr;
    mutable bool m_cacheStale = true;
};

}  // namespace talmire::ui
