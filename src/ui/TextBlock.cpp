/*
 * Holds coloured paragraphs, wraps them into lines with the theme's font and draws them from
 * `scroll` down for as many whole lines as fit. wrapped fills a mutable cache keyed on the inner
 * width and the font pointer, with a stale flag that setParagraphs raises, so draw, lineCount and
 * the scroll clamps share one wrapping. The scroll limits rest on lineCount, which wraps with the
 * root's theme, or with no font when the block has no root.
 */
#include "ui/TextBlock.h"

#include <algorithm>
#include <utility>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/ScrollState.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::ui {
namespace {

constexpr float kBlockPadding = 6;

}  // namespace

void TextBlock::setParagraphs(std::vector<Line> newParagraphs) {
    paragraphs = std::move(newParagraphs);
    // An oversized paragraph is cut on a UTF-8 character boundary.
    for (Line& paragraph : paragraphs)
        if (paragraph.text.size() > kMaxParagraphBytes)
            paragraph.text = std::string(boundedPrefix(paragraph.text, kMaxParagraphBytes));
    m_cacheStale = true;
    // Clamped after the cache is marked stale, so maxScroll counts the lines of the new
    // paragraphs.
    scroll = clampRows(scroll, 0, maxScroll());
}

const std::vector<TextBlock::Line>& TextBlock::wrapped(const Theme& theme) const {
    const float width = rect.w - 2 * kBlockPadding;
    if (!m_cacheStale && width == m_cacheWidth && theme.font == m_cacheFont) return m_cacheLines;

    m_cacheLines.clear();
    const Font* font = theme.font;
    auto measure = [font](std::string_view s) { return font->measure(s).w; };
    for (const Line& paragraph : paragraphs) {
        // Only the part of a paragraph that can be wrapped is cut into lines.
        std::string_view rest = boundedPrefix(paragraph.text, kMaxParagraphBytes);
        while (true) {
            const std::size_t cut = rest.find('\n');
            const std::string_view piece = rest.substr(0, cut);
            // An empty piece still yields a line, so an empty line between two breaks keeps its
            // height; without a font each piece stays one unwrapped line.
            if (piece.empty() || font == nullptr) {
                m_cacheLines.push_back(Line{std::string(piece), paragraph.color});
            } else {
                for (std::string& line : wrapText(piece, width, measure))
                    m_cacheLines.push_back(Line{std::move(line), paragraph.color});
            }
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    m_cacheWidth = width;
    m_cacheFont = font;
    m_cacheStale = false;
    return m_cacheLines;
}

int TextBlock::lineCount() const {
    if (root != nullptr) return static_cast<int>(wrapped(root->theme).size());
    Theme plain;
    plain.font = nullptr;
    return static_cast<int>(wrapped(plain).size());
}

int TextBlock::maxScroll() const {
    // The lines beyond those that fit; e.g. 30 lines in a height of 220 with lineHeight 22 (10
    // fit) give 20.
    return clampRows(static_cast<long long>(lineCount()) - rowsThatFit(rect.h, lineHeight), 0, lineCount());
}

int TextBlock::setScroll(int n) {
    scroll = clampRows(n, 0, maxScroll());
    return scroll;
}

int TextBlock::clampScroll(int visibleLines) {
    scroll = clampRows(scroll, 0, std::max(0LL, static_cast<long long>(lineCount()) - visibleLines));
    return scroll;
}

bool TextBlock::onWheel(float dy) {
    scroll = clampRows(static_cast<long long>(scroll) + wheelSteps(dy), 0, maxScroll());
    return true;
}

void TextBlock::draw(Painter& painter, const Theme& theme) const {
    const std::vector<Line>& lines = wrapped(theme);
    const int count = static_cast<int>(lines.size());
    const int shown = rowsThatFit(rect.h, lineHeight);
    float y = rect.y;
    // The scroll is clamped again because the theme drawn with may wrap into fewer lines than the
    // one the scroll was clamped against.
    for (int i = clampRows(scroll, 0, count), drawn = 0; i < count && drawn < shown; ++i, ++drawn) {
        painter.drawTextInRect(theme, Rect{rect.x + kBlockPadding, y, rect.w - 2 * kBlockPadding, lineHeight}, lines[i].text,
                               lines[i].color, 0);
        y += lineHeight;
    }
}

}  // namespace talmire::ui
