#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talmire::ui {

class Font;

// Widths of texts in one font, kept until the font changes, so that names measured in one frame
// cost a lookup in the next. Asking with another font (or the same font at another pixel
// height) forgets every width; past kMaxTexts texts the least recently asked one is forgotten,
// so a crowd's names stay while a flood of one-off texts passes through. A text is measured and
// kept only as far as it is drawn (kMaxLineBytes). Main thread only.
class TextWidthCache {
public:
    // Holds every name and floating text of a 10,000-character crowd.
    static constexpr std::size_t kMaxTexts = 16384;

    float width(const Font& font, std::string_view text);
    std::size_t size() const { return m_index.size(); }
    bool contains(std::string_view text) const { return m_index.contains(text); }

private:
    struct Entry {
        std::string text;
        float width = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    void forgetAll();

    // Most recently asked first; the index's keys view the entries' texts, which list nodes keep
    // in place.
    std::list<Entry> m_recent;
    std::unordered_map<std::string_view, std::list<Entry>::iterator, Hash, std::equal_to<>> m_index;
    const Font* m_font = nullptr;
    float m_pixelHeight = 0;
};

}  // namespace talmire::ui
