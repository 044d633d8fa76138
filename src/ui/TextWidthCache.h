#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talmire::ui {

class Font;

// Widths of texts in one font, kept until the font changes, so that names measured in one frame
// cost a lookup in the next. Asking with another font (or the same font at another pixel
// height) forgets every width; past kMaxTexts texts it starts again empty. Main thread only.
class TextWidthCache {
public:
    static constexpr std::size_t kMaxTexts = 4096;

    float width(const Font& font, std::string_view text);
    std::size_t size() const { return m_widths.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, float, Hash, std::equal_to<>> m_widths;
    const Font* m_font = nullptr;
    float m_pixelHeight = 0;
};

}  // namespace talmire::ui
