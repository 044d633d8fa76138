/*
 * Compares, checks and merges HTTP header names and values. Every comparison ignores case only for
 * the ASCII letters A–Z and leaves every other byte as it is. mergeHeaders and
 * HttpResponse::header both use equalsIgnoringCase, so request headers and reply headers are
 * matched by the same rule.
 */
#include "net/HttpClient.h"

#include <algorithm>

namespace talmire::net {

namespace {

// Only A–Z are shifted, so a byte above 127 never matches a different byte, whatever the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters, digits and the fifteen marks listed are accepted. A space, colon, quote, control byte
// or non-ASCII byte fails.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool isHttpToken(std::string_view text) { return !text.empty() && std::ranges::all_of(text, isTokenChar); }

bool isHeaderValue(std::string_view text) {
    return std::ranges::none_of(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Each header is looked up with a linear scan of what has been merged so far. For example,
// {"Accept","a"},{"accept","b"} gives {"Accept","b"}.
HttpHeaders mergeHeaders(const HttpHeaders& headers) {
    HttpHeaders merged;
    for (const auto& [name, value] : headers) {
        auto found = std::ranges::find_if(merged, [&](const auto& entry) { return equalsIgnoringCase(entry.first, name); });
        if (found == merged.end())
            merged.emplace_back(name, value);
        else
            found->second = value;
    }
    return merged;
}

// Only the first match is returned, so with several Set-Cookie headers this yields just one of
// them.
std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return {};
}

}  // namespace talmire::net
