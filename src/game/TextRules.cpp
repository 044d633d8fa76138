/*
 * Byte-level helpers for UTF-8 text: ASCII classification, trimming, ASCII case changes, and
 * measuring or cutting text in UTF-16 code units. Only ASCII bytes are tested or changed, so
 * multi-byte sequences pass through untouched.
 */
#include "game/TextRules.h"

namespace talmire::game {

bool isWhiteSpaceByte(unsigned char byte) {
    // These are the six whitespace characters of the C locale; no multi-byte space matches.
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool isAsciiAlphanumeric(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isWhiteSpaceByte(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isWhiteSpaceByte(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte - 'A' + 'a');
    }
    return result;
}

std::string upperCaseAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') c = static_cast<char>(byte - 'a' + 'A');
    }
    return result;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes add nothing; a lead byte of 0xF0 or more starts a character that
        // needs a surrogate pair, so it counts 2. For example, "é😀" counts 1 + 2 = 3.
        if (byte >= 0x80 && byte <= 0xBF) continue;
        length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

std::string_view cutToUtf16Units(std::string_view text, std::size_t limit) {
    std::size_t position = 0;
    std::size_t units = 0;
    while (position < text.size()) {
        const auto lead = static_cast<unsigned char>(text[position]);
        // Leads of 0xF0 and above take 4 bytes and two units; a stray continuation byte as lead
        // falls into the two-byte branch.
        std::size_t bytes = 4;
        if (lead < 0x80) {
            bytes = 1;
        } else if (lead < 0xE0) {
            bytes = 2;
        } else if (lead < 0xF0) {
            bytes = 3;
        }
        const std::size_t count = bytes == 4 ? 2 : 1;
        // Stops before a character that would pass the limit or whose bytes run past the end, so
        // the cut never splits a sequence or a surrogate pair; "a😀" with limit 2 gives "a".
        if (units + count > limit || bytes > text.size() - position) break;
        units += count;
        position += bytes;
    }
    return text.substr(0, position);
}

}  // namespace talmire::game
