/*
 * Percent-encodes text for URLs through a single encoder with one switch. Unreserved bytes pass
 * unchanged and every other byte becomes "%XX". formEncode sends a blank to "+", while
 * percentEncode encodes it like any other byte. For example, "a b&" gives "a+b%26" in the first
 * and "a%20b%26" in the second.
 */
#include "net/UrlEncoding.h"

namespace talmire::net {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string encode(std::string_view text, bool blankAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three output bytes per input byte is the largest an encoding can grow.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            out += c;
        } else if (blankAsPlus && c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first, then the low one: "/" (0x2F) becomes "%2F".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

}  // namespace

std::string formEncode(std::string_view text) { return encode(text, true); }

std::string percentEncode(std::string_view text) { return encode(text, false); }

}  // namespace talmire::net
