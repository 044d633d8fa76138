#include "ui/TextFit.h"

#include <algorithm>

#include "ui/Font.h"
#include "ui/Utf8.h"

namespace talmire::ui {
namespace {

// The first stretch of a text elide measures; each further one doubles it, so the bytes
// measured stay within twice what the box shows.
constexpr std::size_t kFirstReach = 32;

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

}  // namespace

std::string_view boundedPrefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // A UTF-8 character is at most four bytes: step back over at most three continuations.
    for (int i = 0; i < 3 && cut > 0 && isContinuation(text[cut]); ++i) --cut;
    return text.substr(0, cut);
}

std::vector<std::string> wrapText(std::string_view whole, float maxWidth, const MeasureText& measure,
                                  std::size_t maxLines) {
    const std::string_view text = boundedPrefix(whole, kMaxParagraphBytes);
    std::vector<std::string> lines;
    if (maxLines == 0) return lines;
    std::string line;
    std::string candidate;
    const auto finishLine = [&] {
        lines.push_back(line);
        line.clear();
        return lines.size() >= maxLines;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;

        candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (measure(candidate) <= maxWidth) {
            line.swap(candidate);
            continue;
        }
        if (!line.empty() && finishLine()) return lines;
        if (measure(word) <= maxWidth) {
            line = word;
            continue;
        }
        for (std::size_t pos = 0; pos < word.size();) {
            const std::size_t from = pos;
            utf8Next(word, pos);
            const std::string_view character = word.substr(from, pos - from);
            if (!line.empty()) {
                candidate = line;
                candidate += character;
                if (measure(candidate) > maxWidth && finishLine()) return lines;
            }
            line += character;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string elide(std::string_view text, float maxWidth, const MeasureText& measure) {
    const std::string_view shown = boundedPrefix(text, kMaxLineBytes);
    // Where each measured character ends; measuring stops once a prefix is wider than the box.
    std::vector<std::size_t> ends;
    std::size_t pos = 0;
    bool wider = false;
    for (std::size_t reach = kFirstReach;; reach *= 2) {
        const std::size_t limit = std::min(reach, shown.size());
        while (pos < limit) {
            utf8Next(shown, pos);
            ends.push_back(pos);
        }
        if (measure(shown.substr(0, pos)) > maxWidth) {
            wider = true;
            break;
        }
        if (pos >= shown.size()) break;
    }
    if (!wider && shown.size() == text.size()) return std::string(text);

    // Widths grow with the prefix, so the longest prefix that fits with "..." is found by
    // halving. A whole measured part wider than the box is never a candidate.
    const std::size_t candidates = wider ? ends.size() - 1 : ends.size();
    std::string trial;
    const auto fits = [&](std::size_t characters) {
        trial.assign(shown.substr(0, characters == 0 ? 0 : ends[characters - 1]));
        trial += "...";
        return measure(trial) <= maxWidth;
    };
    if (!fits(0)) return "...";
    std::size_t low = 0, high = candidates;
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    std::string result(shown.substr(0, low == 0 ? 0 : ends[low - 1]));
    result += "...";
    return result;
}

const std::string& FittedText::fit(std::string_view text, float maxWidth, const Font& font) {
    const std::string_view source = boundedPrefix(text, kMaxLineBytes);
    const bool cut = source.size() != text.size();
    if (source == m_source && cut == m_cut && maxWidth == m_width && &font == m_font &&
        font.pixelHeight() == m_pixelHeight)
        return m_shown;
    m_source.assign(source);
    m_cut = cut;
    m_width = maxWidth;
    m_font = &font;
    m_pixelHeight = font.pixelHeight();
    m_shown = elide(text, maxWidth, [&font](std::string_view t) { return font.measure(t).w; });
    return m_shown;
}

}  // namespace talmire::ui
