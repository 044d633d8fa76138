/*
 * Wraps the source lines into pieces when the view is drawn and draws the newest ones at the
 * bottom. wrapped rebuilds only when dirty or when the width or font changed. It reuses pieces
 * cached by text: the last wrap's cache moves to lastPieces, entries move back as their texts come
 * up again, and those of texts no longer in the tab are dropped. The same rebuild shifts a
 * scrolled view by the wrapped lines of newly arrived source lines and clamps the scroll, and
 * onWheel and draw rely on that.
 */
#include "app/hud/ChatView.h"

#include <algorithm>
#include <cmath>

#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/ScrollState.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kOutlineRgb = 0x00000000u;
constexpr const char* kNewMessages = "New messages";

}  // namespace

int ChatView::visibleLines() const {
    // A 160-pixel view with 20-pixel lines holds 8 lines.
    return std::max(1, static_cast<int>(std::floor(rect.h / lineHeight)));
}

const std::vector<std::string>& ChatView::piecesOf(const std::string& line, float width, const ui::Font& font) const {
    // A line is wrapped and kept only as far as it is drawn.
    const std::string_view text = ui::boundedPrefix(line, ui::kMaxParagraphBytes);
    if (const auto it = pieces.find(text); it != pieces.end()) return it->second;
    if (const auto it = lastPieces.find(text); it != lastPieces.end()) {
        // A text from the last wrap moves its pieces into this wrap's cache instead of being
        // wrapped again.
        auto moved = pieces.emplace(it->first, std::move(it->second)).first;
        lastPieces.erase(it);
        return moved->second;
    }
    const ui::MeasureText measure = [&font](std::string_view t) { return font.measure(t).w; };
    return pieces.emplace(std::string(text), ui::wrapText(text, width, measure)).first->second;
}

const std::vector<ChatView::Line>& ChatView::wrapped(const ui::Theme& theme) const {
    const float width = rect.w - 8;
    const ui::Font* font = theme.font;
    if (!dirty && width == wrappedWidth && font == wrappedFont) return wrappedLines;

    // Pieces are kept from one wrap to the next while the width and the font stay.
    if (width != wrappedWidth || font != wrappedFont) pieces.clear();
    lastPieces.clear();
    // lastPieces now holds the previous wrap's pieces and `pieces` starts empty.
    std::swap(lastPieces, pieces);

    wrappedLines.clear();
    const std::size_t count = lines.size();
    // The index of the first new source line: 50 lines with 3 new gives 47. A negative count
    // counts as 0, and a count above the size gives 0.
    const std::size_t firstNew = count - std::min<std::size_t>(count, static_cast<std::size_t>(std::max<std::int64_t>(0, newLineCount)));
    std::int64_t grown = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Line& line = lines[i];
        const std::size_t before = wrappedLines.size();
        if (font != nullptr) {
            for (const std::string& piece : piecesOf(line.text, width, *font)) wrappedLines.push_back({piece, line.colour});
        } else {
            wrappedLines.push_back(line);
        }
        // `grown` counts only the wrapped rows of new source lines.
        if (i >= firstNew) grown += static_cast<std::int64_t>(wrappedLines.size() - before);
    }
    // Pieces of texts no longer in the tab are dropped here.
    lastPieces.clear();
    // Only a scrolled-back view shifts; at 0 it keeps following the newest line.
    if (scroll > 0 && grown != 0) {
        scroll += static_cast<int>(grown);
        newMessages = true;
    }
    newLineCount = 0;
    const int maxScroll = std::max(0, static_cast<int>(wrappedLines.size()) - visibleLines());
    scroll = std::clamp(scroll, 0, maxScroll);
    // Reaching the bottom clears the marker.
    if (scroll == 0) newMessages = false;
    dirty = false;
    wrappedWidth = width;
    wrappedFont = font;
    return wrappedLines;
}

bool ChatView::onWheel(float dy) {
    // Uses the rows of the last wrap.
    const int maxScroll = std::max(0, static_cast<int>(wrappedLines.size()) - visibleLines());
    scroll = std::clamp(scroll - ui::wheelSteps(dy), 0, maxScroll);
    if (scroll == 0) newMessages = false;
    return true;
}

void ChatView::draw(ui::Painter& painter, const ui::Theme& theme) const {
    const std::vector<Line>& all = wrapped(theme);
    // The wrap still runs while the view is invisible, so scroll and the marker stay current.
    if (painter.opacity <= 0) return;
    const int n = static_cast<int>(all.size());
    // With 30 rows, scroll 5 and 8 visible, rows 17 to 24 are drawn.
    const int end = n - scroll;
    const int start = std::max(0, end - visibleLines());
    const auto outlineAlphaByte = static_cast<std::uint32_t>(std::lround(std::clamp(outlineAlpha, 0.0f, 1.0f) * 255.0f));
    // The alpha goes into the top byte: 0.5 rounds to 128, giving 0x80000000.
    const std::uint32_t outline = kOutlineRgb | (outlineAlphaByte << 24);
    // Rows start so that the last one ends at the bottom edge; fewer rows than fit stay at the
    // bottom.
    float y = rect.y + rect.h - static_cast<float>(end - start) * lineHeight;
    for (int i = start; i < end; ++i) {
        const Line& line = all[static_cast<std::size_t>(i)];
        // The outline is the text drawn at the 8 neighbouring offsets, skipped while fully
        // transparent.
        if (outlineAlphaByte != 0) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const ui::Rect shifted{rect.x + 4 + static_cast<float>(dx), y + static_cast<float>(dy), rect.w - 8, lineHeight};
                    painter.drawTextInRect(theme, shifted, line.text, outline, 0);
                }
            }
        }
        painter.drawTextInRect(theme, {rect.x + 4, y, rect.w - 8, lineHeight}, line.text, line.colour, 0);
        y += lineHeight;
    }
    if (newMessages && theme.font != nullptr) {
        const float boxWidth = theme.font->measure(kNewMessages).w + 12;
        // The marker sits at the bottom right, over the newest row.
        const ui::Rect box{rect.x + rect.w - boxWidth, rect.y + rect.h - lineHeight, boxWidth, lineHeight};
        painter.fillRect(box, theme.fieldColor);
        painter.drawTextInRect(theme, box, kNewMessages, theme.accentColor, 1);
    }
}

}  // namespace talmire::app
