/*
 * Reads and writes socket.io text packets. scanJsonString unescapes a JSON string, joining
 * surrogate pairs and checking raw UTF-8. parseStringEvent uses it twice to decode an event whose
 * name and only argument are both strings, writing into the frame's existing strings so their
 * allocations are reused. The packet builders serialise through compactJson.
 */
#include "net/SocketIoPackets.h"

#include "core/JsonFields.h"

namespace talmire::net {

namespace {

// Returns -1 for anything but a hex digit; readHex4 relies on the negative value to reject the
// escape.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `pos`, or -1.
long readHex4(const std::string& text, std::size_t pos) {
    // The bounds check comes first so the loop never reads past the end; "00e9" gives 0xE9.
    if (pos + 4 > text.size()) return -1;
    long value = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const int digit = hexValue(static_cast<unsigned char>(text[i]));
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Writes 1 to 4 bytes by range, e.g. 0xE9 becomes 0xC3 0xA9. scanJsonString passes at most
// 0x10FFFF and never a lone surrogate, since it refuses those first.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at `pos` (lead byte >= 0x80), or 0.
std::size_t utf8SequenceLength(const std::string& text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t continuations = 0;
    // These narrow the first continuation byte: after E0 it must be A0 or more (no overlong
    // forms), after ED at most 9F (no surrogates), after F0 at least 90, and after F4 at most 8F
    // (nothing past U+10FFFF). Leads C0, C1, F5 and up, and bare continuation bytes, return 0.
    unsigned char firstLow = 0x80, firstHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead == 0xE0) {
        continuations = 2, firstLow = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        continuations = 2;
    } else if (lead == 0xED) {
        continuations = 2, firstHigh = 0x9F;
    } else if (lead == 0xF0) {
        continuations = 3, firstLow = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        continuations = 3;
    } else if (lead == 0xF4) {
        continuations = 3, firstHigh = 0x8F;
    } else {
        return 0;
    }
    // The last continuation byte sits at pos + continuations, so that index must lie inside the
    // text.
    if (pos + continuations >= text.size()) return 0;
    if (byte(pos + 1) < firstLow || byte(pos + 1) > firstHigh) return 0;
    for (std::size_t i = 2; i <= continuations; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    return continuations + 1;
}

}  // namespace

std::size_t scanJsonString(const std::string& text, std::size_t pos, std::string& out) {
    out.clear();
    if (pos >= text.size() || text[pos] != '"') return std::string::npos;
    std::size_t i = pos + 1;
    const std::size_t size = text.size();
    while (true) {
        // Plain printable ASCII is copied as one run per append instead of byte by byte.
        const std::size_t runStart = i;
        while (i < size) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++i;
        }
        out.append(text, runStart, i - runStart);
        if (i >= size) return std::string::npos;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') return i + 1;
        // JSON forbids a raw control character inside a string.
        if (c < 0x20) return std::string::npos;
        if (c == '\\') {
            if (i + 1 >= size) return std::string::npos;
            const char escape = text[i + 1];
            i += 2;
            switch (escape) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    const long first = readHex4(text, i);
                    if (first < 0) return std::string::npos;
                    i += 4;
                    unsigned long cp = static_cast<unsigned long>(first);
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::string::npos;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (i + 1 >= size || text[i] != '\\' || text[i + 1] != 'u') return std::string::npos;
                        const long second = readHex4(text, i + 2);
                        // readHex4's -1 also fails this range test.
                        if (second < 0xDC00 || second > 0xDFFF) return std::string::npos;
                        i += 6;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(second) - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return std::string::npos;
            }
            continue;
        }
        // 0x80 and above: a well-formed UTF-8 sequence is copied unchanged.
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) return std::string::npos;
        out.append(text, i, length);
        i += length;
    }
}

bool parseStringEvent(const std::string& text, DecodedFrame& out) {
    // Only the '[' at index 2 is checked; the two characters before it are not, and the name
    // starts at index 3.
    if (text.size() <= 2 || text[2] != '[') return false;
    // Scanned straight into `out`, so that a frame decoded again keeps its texts' allocations.
    const std::size_t afterName = scanJsonString(text, 3, out.name);
    if (afterName == std::string::npos || afterName >= text.size() || text[afterName] != ',') return false;
    // Reuses `data` when it already holds a string, else takes the spare text's string, so the
    // scan writes into an existing allocation.
    if (!out.data.is_string()) {
        if (out.spareText.is_string()) out.data = std::move(out.spareText);
        else out.data = json::string_t();
    }
    const std::size_t afterValue = scanJsonString(text, afterName + 1, out.data.get_ref<json::string_t&>());
    // A value that is not a string, a second argument, or anything after the ']' fails:
    // 42["chat","hi"] passes, while 42["chat",{"a":1}] fails at the '{'.
    if (afterValue == std::string::npos || afterValue + 1 != text.size() || text[afterValue] != ']')
        return false;
    out.kind = FrameKind::Event;
    // The frame may hold an earlier frame's values, so `extra` is reset explicitly.
    out.extra = nullptr;
    return true;
}

std::string compactJson(const json& value) {
    // Indent -1 writes no whitespace. With ensure_ascii false, non-ASCII text stays as UTF-8. The
    // replace handler substitutes invalid bytes instead of throwing.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

std::string socketIoConnectPacket(const std::string& clientVersion) {
    return "40" + compactJson(json{{"client_version", clientVersion}});
}

std::string socketIoDisconnectPacket() { return "41"; }

std::string socketIoEventPacket(const std::string& name, const json& payload) {
    // The name goes through compactJson so that quotes or backslashes in it are escaped as JSON.
    std::string packet = "42[";
    packet += compactJson(json(name));
    packet += ',';
    packet += compactJson(payload);
    packet += ']';
    return packet;
}

}  // namespace talmire::net
