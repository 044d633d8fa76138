/*
 * Parses six hex digits, with an optional leading '#', into an opaque colour; each digit pair is
 * one channel, red first in the text but packed into the low byte.
 */
#include "render/HexColor.h"

namespace talmire::render {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::uint32_t> parseHexColor(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::uint32_t channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<std::uint32_t>(high * 16 + low);
    }
    // Example: "#ff8000" gives channels {255, 128, 0} and so 0xff0080ff.
    return 0xff000000u | (channels[2] << 16) | (channels[1] << 8) | channels[0];
}

}  // namespace talmire::render
