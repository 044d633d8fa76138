#pragma once

#include <map>
#include <string>
#include <string_view>

namespace talmire::net {

struct HttpResponse;

// The cookies of one web session, carried from replies to requests. Attributes (path, domain,
// expiry, flags) are ignored: the client only ever talks to one site. Not thread-safe; each
// login or account client owns its own jar.
class CookieJar {
public:
    // Takes every Set-Cookie of the reply, in order; a later cookie of a name replaces an earlier.
    void store(const HttpResponse& response);

    // Takes one "name=value" text; blanks around both are dropped, an empty value is kept.
    // A text without "=" or with an empty name is ignored.
    void set(std::string_view text);

    // "a=b; c=d" in name order; empty for an empty jar.
    std::string header() const;

    // Rebuilds a jar from a text in the form header() gives.
    static CookieJar parse(std::string_view text);

    void clear() { cookies.clear(); }

    const std::map<std::string, std::string>& entries() const { return cookies; }

private:
    std::map<std::string, std::string> cookies;
};

// The text without leading and trailing white space (blank, tab, LF, VT, FF, CR).
std::string trimSpaces(std::string_view text);

}  // namespace talmire::net
