#include "ui/TextWidthCache.h"

#include "ui/Font.h"
#include "ui/TextFit.h"

namespace talmire::ui {

void TextWidthCache::forgetAll() {
    m_index.clear();
    m_recent.clear();
}

float TextWidthCache::width(const Font& font, std::string_view whole) {
    if (&font != m_font || font.pixelHeight() != m_pixelHeight) {
        forgetAll();
        m_font = &font;
        m_pixelHeight = font.pixelHeight();
    }
    const std::string_view text = boundedPrefix(whole, kMaxLineBytes);
    if (const auto found = m_index.find(text); found != m_index.end()) {
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        return found->second->width;
    }
    if (m_index.size() >= kMaxTexts) {
        m_index.erase(std::string_view(m_recent.back().text));
        m_recent.pop_back();
    }
    const float measured = font.measure(text).w;
    m_recent.push_front(Entry{std::string(text), measured});
    m_index.emplace(std::string_view(m_recent.front().text), m_recent.begin());
    return measured;
}

}  // namespace talmire::ui
