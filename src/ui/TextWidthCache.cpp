/*
 * Measures text widths once per font and pixel height, and answers repeat asks from two stores.
 * One is a hash map whose entries are stamped with a running ask count and trimmed by a quarter
 * when full. The other is an array of numbered places, each remembering the last text it held.
 * Both stores key on the text bounded to kMaxLineBytes, and both are emptied when a different font
 * or pixel height is used.
 */
#include "ui/TextWidthCache.h"

#include <algorithm>

#include "ui/Font.h"
#include "ui/TextFit.h"

namespace talmire::ui {

void TextWidthCache::forgetLeastRecentQuarter() {
    m_stamps.clear();
    for (const auto& [text, kept] : m_widths) m_stamps.push_back(kept.lastAsked);
    // With 16384 stamps the cut is index 4096: nth_element puts the 4097th-oldest stamp there, and
    // every entry older than it is erased.
    const auto cut = m_stamps.begin() + static_cast<std::ptrdiff_t>(m_stamps.size() / 4);
    std::nth_element(m_stamps.begin(), cut, m_stamps.end());
    // Stamps are distinct, so this forgets exactly the quarter below the cut.
    const std::uint64_t oldestKept = *cut;
    std::erase_if(m_widths, [oldestKept](const auto& entry) { return entry.second.lastAsked < oldestKept; });
}

void TextWidthCache::useFont(const Font& font) {
    if (&font == m_font && font.pixelHeight() == m_pixelHeight) return;
    m_widths.clear();
    m_places.clear();
    m_font = &font;
    m_pixelHeight = font.pixelHeight();
}

float TextWidthCache::widthAt(const Font& font, std::size_t place, std::string_view whole) {
    // Places past the array's bound skip it and use the hashed map instead.
    if (place >= kMaxPlaces) return width(font, whole);
    useFont(font);
    const std::string_view text = boundedPrefix(whole, kMaxLineBytes);
    if (place >= m_places.size()) m_places.resize(place + 1);
    Placed& placed = m_places[place];
    // A width below zero marks a place never measured, so a place first asked with empty text
    // still gets measured even though its stored text already matches.
    if (placed.width < 0 || placed.text != text) {
        placed.width = width(font, text);
        placed.text.assign(text);
    }
    return placed.width;
}

float TextWidthCache::width(const Font& font, std::string_view whole) {
    useFont(font);
    const std::string_view text = boundedPrefix(whole, kMaxLineBytes);
    ++m_asked;
    if (const auto found = m_widths.find(text); found != m_widths.end()) {
        found->second.lastAsked = m_asked;
        return found->second.width;
    }
    if (m_widths.size() >= kMaxTexts) forgetLeastRecentQuarter();
    const float measured = font.measure(text).w;
    m_widths.emplace(std::string(text), Width{measured, m_asked});
    return measured;
}

}  // namespace talmire::ui
