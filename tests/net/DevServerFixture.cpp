/*
 * Finds a loopback port by binding to port 0, then frees it on return.
 */
#include "DevServerFixture.h"

#include <boost/asio/ip/tcp.hpp>

namespace talmire::net {

int closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

}  // namespace talmire::net
