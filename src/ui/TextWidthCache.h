#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talmire::ui {

class Font;

// Widths of texts in one font, kept until the font changes, so that names measured in one frame
// cost a lookup in the next. Asking with another font (or the same font at another pixel
// height) forgets every width. Past kMaxTexts texts the least recently asked quarter is
// forgotten at once, so a crowd's names stay while a flood of one-off texts passes through, and
// a hit only stamps its entry. A text is measured and kept only as far as it is drawn
// (kMaxLineBytes). Main thread only.
class TextWidthCache {
public:
    // Holds every name and floating text of a 10,000-character crowd.
    static constexpr std::size_t kMaxTexts = 16384;

    float width(const Font& font, std::string_view text);

    // A caller that asks the same texts in the same order every frame (the overlay, a crowd's
    // names in the order it walks the characters) numbers them: while a place is asked for the
    // text it held last, the width costs a compare of the text instead of a hashed look-up, and
    // the places lie in one array walked in order. Places from kMaxPlaces on go through width().
    static constexpr std::size_t kMaxPlaces = 32768;
    float widthAt(const Font& font, std::size_t place, std::string_view text);
    std::size_t size() const { return m_widths.size(); }
    bool contains(std::string_view text) const { return m_widths.contains(text); }

private:
    struct Width {
        float width = 0;
        std::uint64_t lastAsked = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    struct Placed {
        std::string text;  // as measured, within kMaxLineBytes
        float width = -1;  // below 0 until measured
    };

    // Forgets every width when the font or its pixel height is not the one measured with.
    void useFont(const Font& font);
    void forgetLeastRecentQuarter();

    std::unordered_map<std::string, Width, Hash, std::equal_to<>> m_widths;
    std::uint64_t m_asked = 0;
    std::vector<std::uint64_t> m_stamps;  // reused by forgetLeastRecentQuarter
    std::vector<Placed> m_places;
    const Font* m_font = nullptr;
    float m_pixelHeight = 0;
};

}  // namespace talmire::ui
