/*
 * Byte-wise text helpers: ASCII classification, trimming and case changes, plus a UTF-16 length
 * read from UTF-8 lead bytes and a cut to that length. Non-ASCII bytes never match a class and are
 * never changed. cutToUtf16Units counts exactly as utf16Length does, so a front it keeps always
 * measures within the limit.
 */
#include "game/records/TextRules.h"

namespace talmire::game {

bool isWhiteSpaceByte(unsigned char byte) {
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
    // An all-blank text gives an empty copy, since begin reaches end.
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

std::string capitalizeFirst(std::string_view text) {
    std::string result(text);
    // Only an ASCII first byte changes; a first character of two or more bytes stays as it is.
    if (!result.empty()) result.front() = upperCaseAscii(result.substr(0, 1)).front();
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
        // Continuation bytes add nothing; their character is counted at its lead byte.
        if (byte >= 0x80 && byte <= 0xBF) continue;
        // Example: "é" (two bytes) counts 1; a four-byte character counts 2, as a surrogate pair.
        length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

std::string_view cutToUtf16Units(std::string_view text, std::size_t limit) {
    // Counted exactly as utf16Length counts, so that the front kept never measures over the limit,
    // whatever the bytes.
    std::size_t units = 0;
    for (std::size_t position = 0; position < text.size(); ++position) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte >= 0x80 && byte <= 0xBF) continue;
        const std::size_t count = byte >= 0xF0 ? 2 : 1;
        // A character cut off by the end of the text is left out.
        const std::size_t bytes = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // Example: with limit 3, "ab" then a four-byte character gives "ab", since 2 + 2 exceeds
        // 3; a lead byte of three with only two bytes left is cut off the same way.
        if (units + count > limit || bytes > text.size() - position) return text.substr(0, position);
        units += count;
    }
    return text;
}

}  // namespace talmire::game
