/*
 * Decodes UTF-8 one character at a time, and counts and trims strings with the same splitting.
 * utf8Length calls utf8Next until the end, and utf8PopBack steps back over continuation bytes to a
 * lead byte.
 */
#include "ui/Utf8.h"

namespace talmire::ui {

std::uint32_t utf8Next(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int continuation = 0;
    std::uint32_t value = 0;
    if ((lead & 0xe0) == 0xc0) {
        continuation = 1;
        value = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        continuation = 2;
        value = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        continuation = 3;
        value = lead & 0x07;
    } else {
        return kReplacementCharacter;
    }
    for (int i = 0; i < continuation; ++i) {
        if (pos >= text.size()) return kReplacementCharacter;
        const auto byte = static_cast<unsigned char>(text[pos]);
        // For the bytes C3 41, the C3 gives U+FFFD and pos stays on 41, which then decodes as 'A',
        // so utf8Length counts two characters.
        if ((byte & 0xc0) != 0x80) return kReplacementCharacter;
        ++pos;
        value = (value << 6) | (byte & 0x3f);
    }
    return value;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) utf8Next(text, pos);
    return count;
}

void utf8PopBack(std::string& text) {
    if (text.empty()) return;
    std::size_t pos = text.size() - 1;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xc0) == 0x80) --pos;
    // If only continuation bytes remain, the scan stops at 0 and the string is emptied.
    text.resize(pos);
}

}  // namespace talmire::ui
