/*
 * Tests parseUrl. The first table checks the host, port, request target and Host header value it
 * produces, and the second lists inputs that must be refused.
 */
#include "net/Url.h"

#include <gtest/gtest.h>

namespace talmire::net {
namespace {

// A missing port defaults to 80 or 443 by scheme, including ws and wss. The scheme matches
// regardless of case, the fragment is dropped, and an empty path becomes "/" before the query.
// IPv6 brackets are removed from host but kept in the Host header, which shows the port only when
// it is not the default.
TEST(Url, SplitsWhatAConnectionNeeds) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* target;
        const char* hostHeader;
    } cases[] = {
        {"http://127.0.0.1:8080/login", "127.0.0.1", 8080, "/login", "127.0.0.1:8080"},
        {"https://play.talmire.example", "play.talmire.example", 443, "/", "play.talmire.example"},
        {"HTTPS://Host:443/a?b=c#frag", "Host", 443, "/a?b=c", "Host"},
        {"http://h?x=1", "h", 80, "/?x=1", "h"},
        {"http://[::1]:9000/x", "::1", 9000, "/x", "[::1]:9000"},
        {"wss://game.talmire.example/socket.io/", "game.talmire.example", 443, "/socket.io/", "game.talmire.example"},
    };
    for (const auto& c : cases) {
        const auto url = parseUrl(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->target, c.target) << c.text;
        EXPECT_EQ(url->hostHeader(), c.hostHeader) << c.text;
    }
}

// Refused inputs: no scheme or another scheme, an empty host, port 0, a port above 65535 or not
// all digits, user info, a space or CR/LF in the path, bad brackets, and an escape or control byte
// in the host.
TEST(Url, RefusesWhatCouldChangeTheRequestOrPeer) {
    for (const char* text : {"", "127.0.0.1/login", "ftp://h/", "http://", "http://:80/", "http://h:0/", "http://h:65536/",
                             "http://h:8x/", "http://user:pw@h/", "http://h/a b", "http://h/\r\nX: y", "http://[::1/",
                             "http://[nothost]/", "http://h%2f/", "http://h\x7f/"}) {
        EXPECT_FALSE(parseUrl(text)) << text;
    }
}

}  // namespace
}  // namespace talmire::net
