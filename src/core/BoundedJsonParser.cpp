/*
 * Parses JSON in one recursive descent over a byte range, building the nlohmann tree in place.
 * value dispatches on the next byte to object, array, text, literal or number, and containers
 * recurse into value with a depth one higher. Every finished value or member name goes through
 * count, which adds to a running total and fails past the cap. A failure returns false up the
 * whole chain. m_failure stays Invalid unless enter or count set TooDeep or TooLarge, and parse
 * reports it.
 */
#include "core/BoundedJsonParser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/JsonFields.h"

namespace talmire::core {

namespace {

// Bytes a text holds as they stand: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlainTextBytes = [] {
    // Only 0x20 to 0x7F can be plain. Control bytes stay false, so text stops at them, and bytes
    // from 0x80 up go to the UTF-8 check.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool inRange(const char* at, unsigned char low, unsigned char high) {
    const auto c = static_cast<unsigned char>(*at);
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence at `at` (its first byte 0x80 or above), or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8Sequence(const char* at, const char* end) {
    const auto lead = static_cast<unsigned char>(*at);
    const std::size_t left = static_cast<std::size_t>(end - at);
    // C0 and C1 could only start overlong two-byte forms, so the two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && inRange(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3) return 0;
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate between D800 and DFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(at + 1, low, high) && inRange(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4) return 0;
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would pass
        // U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(at + 1, low, high) && inRange(at + 2, 0x80, 0xBF) && inRange(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, which are the bytes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// A number's text as a double, rounded as strtod rounds it; past the double range, what strtod
// gives there (an infinity, or zero or a subnormal).
double toDouble(const char* begin, const char* end) {
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc()) return value;
    // from_chars leaves the value untouched when it reports out of range. The text is therefore
    // copied with a terminator for strtod, which returns the rounded infinity or the underflowed
    // value.
    const std::string nulTerminated(begin, end);
    return std::strtod(nulTerminated.c_str(), nullptr);
}

}  // namespace

BoundedJsonParser::BoundedJsonParser(std::string_view text, std::size_t maxTreeBytes)
    : m_at(text.data()), m_end(text.data() + text.size()), m_maxTreeBytes(maxTreeBytes) {}

BoundedJsonParser::Outcome BoundedJsonParser::parse(nlohmann::json& out) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A first byte of 0xEF must start the full three-byte mark; anything else after it is refused.
    if (m_at != m_end && static_cast<unsigned char>(*m_at) == 0xEF) {
        if (std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)).substr(0, 3) != kByteOrderMark) {
            return Outcome::Invalid;
        }
        m_at += kByteOrderMark.size();
    }
    if (!value(out, 0)) return m_failure;
    skipSpace();
    // A NUL byte where the next token would start ends the text, as it does for nlohmann's parse.
    return m_at == m_end || *m_at == '\0' ? Outcome::Parsed : Outcome::Invalid;
}

void BoundedJsonParser::skipSpace() {
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
}

bool BoundedJsonParser::count(std::size_t textBytes) {
    // For {"ab":1}, the object, the name with its 2 bytes and the number together count 3 ×
    // kJsonElementBytes + 2.
    m_counted += kJsonElementBytes + textBytes;
    if (m_counted <= m_maxTreeBytes) return true;
    m_failure = Outcome::TooLarge;
    return false;
}

bool BoundedJsonParser::value(nlohmann::json& out, int depth) {
    skipSpace();
    if (m_at == m_end) return false;
    switch (*m_at) {
    case '{':
        // The top-level container enters at depth 1, so kMaxJsonDepth nested containers pass and
        // one more is TooDeep.
        return object(out, depth + 1);
    case '[':
        return array(out, depth + 1);
    case '"': {
        ++m_at;
        std::string content;
        if (!text(content) || !count(content.size())) return false;
        out = std::move(content);
        return true;
    }
    case 't':
        if (!literal("true") || !count(0)) return false;
        out = true;
        return true;
    case 'f':
        if (!literal("false") || !count(0)) return false;
        out = false;
        return true;
    case 'n':
        if (!literal("null") || !count(0)) return false;
        out = nullptr;
        return true;
    default:
        return number(out);
    }
}

bool BoundedJsonParser::enter(int depth) {
    ++m_at;
    if (depth > kMaxJsonDepth) {
        m_failure = Outcome::TooDeep;
        return false;
    }
    return count(0);
}

bool BoundedJsonParser::skipPast(char c) {
    skipSpace();
    if (m_at == m_end || *m_at != c) return false;
    ++m_at;
    return true;
}

bool BoundedJsonParser::object(nlohmann::json& out, int depth) {
    if (!enter(depth)) return false;
    out = nlohmann::json::object();
    auto& members = out.get_ref<nlohmann::json::object_t&>();
    // An empty object or array is accepted right after its opening bracket, with white space
    // allowed inside.
    if (skipPast('}')) return true;
    do {
        std::string name;
        if (!skipPast('"') || !text(name) || !count(name.size()) || !skipPast(':')) return false;
        // Members in order of their names (as a tree's own text has them) go in at the end at
        // the cost of one compare; a repeated name's member is read over the earlier one.
        nlohmann::json& member = members.try_emplace(members.end(), std::move(name))->second;
        if (!value(member, depth)) return false;
    } while (skipPast(','));
    return skipPast('}');
}

bool BoundedJsonParser::array(nlohmann::json& out, int depth) {
    if (!enter(depth)) return false;
    out = nlohmann::json::array();
    auto& elements = out.get_ref<nlohmann::json::array_t&>();
    if (skipPast(']')) return true;
    do {
        // The element is appended as null first and filled in place. If value fails, it stays in
        // the array as part of what out holds.
        if (!value(elements.emplace_back(), depth)) return false;
    } while (skipPast(','));
    return skipPast(']');
}

bool BoundedJsonParser::literal(std::string_view word) {
    // The length check comes first, so memcmp never reads past the end; "tru" at the end of the
    // text fails.
    if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0) {
        return false;
    }
    m_at += word.size();
    return true;
}

bool BoundedJsonParser::number(nlohmann::json& out) {
    const char* const begin = m_at;
    const bool negative = *m_at == '-';
    if (negative) ++m_at;
    if (m_at == m_end || !isDecimalDigit(*m_at)) return false;
    // A leading 0 takes no more digits, so in "01" the 1 is left over and the parse ends Invalid.
    if (*m_at++ != '0') {
        while (m_at != m_end && isDecimalDigit(*m_at)) ++m_at;
    }
    bool whole = true;
    if (m_at != m_end && *m_at == '.') {
        ++m_at;
        // A decimal point must be followed by a digit, so "1." and "1.e5" are refused.
        if (m_at == m_end || !isDecimalDigit(*m_at)) return false;
        while (m_at != m_end && isDecimalDigit(*m_at)) ++m_at;
        whole = false;
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
        if (m_at == m_end || !isDecimalDigit(*m_at)) return false;
        while (m_at != m_end && isDecimalDigit(*m_at)) ++m_at;
        whole = false;
    }
    // A whole number is an unsigned or, with its minus, a signed integer while it fits; past
    // that, a float.
    if (whole && negative) {
        std::int64_t integer = 0;
        // from_chars reads the minus sign too. -9223372036854775809 does not fit in int64, so it
        // fails here and falls through to a double.
        if (std::from_chars(begin, m_at, integer).ec == std::errc()) {
            out = integer;
            return count(0);
        }
    } else if (whole) {
        std::uint64_t integer = 0;
        // 18446744073709551615 is the largest unsigned value that fits; one more becomes the
        // double 1.8446744073709552e19.
        if (std::from_chars(begin, m_at, integer).ec == std::errc()) {
            out = integer;
            return count(0);
        }
    }
    // A float past the double range (an infinity) is refused, as nlohmann's parse refuses it.
    const double real = toDouble(begin, m_at);
    // Underflow to zero or to a subnormal is kept; only an infinity fails, and the outcome is left
    // Invalid.
    if (!std::isfinite(real)) return false;
    out = real;
    return count(0);
}

bool BoundedJsonParser::text(std::string& out) {
    for (;;) {
        // Each pass copies one run of plain or valid UTF-8 bytes in a single append. It then
        // handles the byte that stopped the run: the closing quote, an escape, or a refusal.
        const char* const run = m_at;
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (kPlainTextBytes[c]) {
                ++m_at;
            } else if (c >= 0x80) {
                const std::size_t length = utf8Sequence(m_at, m_end);
                if (length == 0) return false;
                m_at += length;
            } else {
                break;
            }
        }
        out.append(run, m_at);
        // Text that ends before its closing quote is refused, though what was copied stays in out.
        if (m_at == m_end) return false;
        if (*m_at == '"') {
            ++m_at;
            return true;
        }
        if (*m_at != '\\') return false;  // a control character, which must be escaped
        ++m_at;
        if (!escape(out)) return false;
    }
}

bool BoundedJsonParser::escape(std::string& out) {
    if (m_at == m_end) return false;
    // The escapes of one character, and the characters they stand for.
    constexpr std::string_view kEscapes = "\"\\/bfnrt";
    // The two strings pair by position: the escape at index i of kEscapes yields the byte at index
    // i of kEscaped, so "n" at index 5 gives a newline.
    constexpr std::string_view kEscaped = "\"\\/\b\f\n\r\t";
    const char c = *m_at++;
    if (const std::size_t at = kEscapes.find(c); at != std::string_view::npos) {
        out.push_back(kEscaped[at]);
        return true;
    }
    if (c != 'u') return false;
    unsigned codePoint = 0;
    if (!hexQuad(codePoint)) return false;
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) return false;  // a low surrogate alone
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        unsigned low = 0;
        if (!literal("\\u") || !hexQuad(low) || low < 0xDC00 || low > 0xDFFF) return false;
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, codePoint);
    return true;
}

bool BoundedJsonParser::hexQuad(unsigned& out) {
    // Four characters must remain before any of them is read.
    if (m_end - m_at < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *m_at++;
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        // Digits accumulate most significant first, so "00e9" gives 0xE9.
        out = out * 16 + digit;
    }
    return true;
}

}  // namespace talmire::core
