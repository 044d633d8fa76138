#include "ui/TextWidthCache.h"

#include "ui/Font.h"

namespace talmire::ui {

float TextWidthCache::width(const Font& font, std::string_view text) {
    if (&font != m_font || font.pixelHeight() != m_pixelHeight) {
        m_widths.clear();
        m_font = &font;
        m_pixelHeight = font.pixelHeight();
    }
    if (auto found = m_widths.find(text); found != m_widths.end()) return found->second;
    if (m_widths.size() >= kMaxTexts) m_widths.clear();
    const float measured = font.measure(text).w;
    m_widths.emplace(text, measured);
    return measured;
}

}  // namespace talmire::ui
