/*
 * Percent-encodes byte by byte. Each byte of a multi-byte UTF-8 character is escaped on its own.
 */
#include "assets/UrlEncoding.h"

namespace talmire::assets {

std::string encodeUrlPath(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '/' || byte == '_' || byte == '~';
        if (keep) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // The byte is unsigned here, so high bytes index kHex correctly; a space, 0x20,
            // becomes "%20".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace talmire::assets
