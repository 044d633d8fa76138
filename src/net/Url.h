#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace talmire::net {

// An absolute http, https, ws or wss URL, split for connecting.
struct Url {
    std::string scheme;  // lower case
    std::string host;    // without the brackets of an IPv6 literal
    std::uint16_t port = 0;
    std::string target;  // path and query, starting with "/"; the fragment is dropped

    bool secure() const { return scheme == "https" || scheme == "wss"; }
    bool hostIsAddress() const;
    // The Host header: the host (bracketed when IPv6), with the port unless it is the default.
    std::string hostHeader() const;
};

// Refuses anything that could change the request line or the peer: blanks or control
// characters anywhere, user info, an empty host, a port outside 1..65535.
std::expected<Url, std::string> parseUrl(std::string_view text);

}  // namespace talmire::net
