/*
 * Parses absolute http, https, ws and wss URLs by hand into scheme, host, port and target,
 * refusing whatever could alter the request line or the peer. Hosts are either bracketed IP
 * literals or names made of a small ASCII set. Ports default by the scheme's security, and the
 * target always starts with "/". hostHeader rebuilds the Host header from these parts, giving
 * brackets back to IPv6 literals.
 */
#include "net/Url.h"

#include <boost/asio/ip/address.hpp>

namespace talmire::net {

namespace {

// Folds ASCII letters only, without regard to locale.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Every byte outside ASCII fails this check, so a name must already be in its ASCII form.
bool validHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

// True for an IPv4 or IPv6 literal, whether it came bracketed or not.
bool Url::hostIsAddress() const {
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    return !error;
}

std::string Url::hostHeader() const {
    std::string text;
    // A colon reaches the host only from a bracketed literal, so host "::1" with port 8080 gives
    // "[::1]:8080".
    if (host.find(':') != std::string::npos)
        text.append("[").append(host).append("]");
    else
        text = host;
    // For example, https on 443 gives "example.com", while http on 8443 gives "example.com:8443".
    const std::uint16_t standard = secure() ? 443 : 80;
    if (port != standard) text.append(":").append(std::to_string(port));
    return text;
}

std::expected<Url, std::string> parseUrl(std::string_view text) {
    const auto invalid = [] { return std::unexpected(std::string("invalid URL")); };
    // Rejects space, tab, CR, LF and every other control byte, plus DEL. Bytes of 0x80 and above
    // pass here.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return invalid();

    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) return invalid();
    Url url;
    url.scheme = lower(text.substr(0, schemeEnd));
    if (url.scheme != "http" && url.scheme != "https" && url.scheme != "ws" && url.scheme != "wss") return invalid();

    std::string_view rest = text.substr(schemeEnd + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return invalid();

    std::string_view portText;
    // For "[::1]:8080", the host is "::1" and portText is "8080". Any text after "]" must be a
    // port.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return invalid();
        url.host = std::string(authority.substr(1, close - 1));
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) return invalid();
            portText = after.substr(1);
        }
        // The bracketed text must be an IP literal, so "[example.com]" is refused.
        if (!url.hostIsAddress()) return invalid();
    } else {
        // The first colon splits host from port, so in "a:b:c" the port text "b:c" fails the digit
        // check.
        const auto colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        for (const char c : url.host)
            if (!validHostChar(c)) return invalid();
    }
    if (url.host.empty()) return invalid();

    // A trailing colon with no digits also gets the scheme's default port.
    if (portText.empty()) {
        url.port = url.secure() ? 443 : 80;
    } else {
        // With at most five digits the value stays below 100000, so the sum cannot overflow.
        // Leading zeros are allowed: "00080" gives 80.
        if (portText.size() > 5) return invalid();
        unsigned value = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9') return invalid();
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value < 1 || value > 65535) return invalid();
        url.port = static_cast<std::uint16_t>(value);
    }

    tail = tail.substr(0, tail.find('#'));
    if (!tail.starts_with('/')) url.target.push_back('/');
    url.target.append(tail);
    return url;
}

}  // namespace talmire::net
