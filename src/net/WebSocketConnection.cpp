// The ws half of the socket transport's connections; its WebSocket operations are in
// WebSocketConnection{Handshake,Messages}.cpp.
#include "net/WebSocketConnection.h"

#include "net/StreamConnection.h"

namespace talmire::net {

template <>
void StreamConnection<beast::tcp_stream>::secureChannel() {
    upgrade();
}

std::shared_ptr<WebSocketTransport::Connection> makePlainConnection(std::shared_ptr<WebSocketTransport::Inbox> inbox,
                                                                    std::uint64_t generation,
                                                                    boost::asio::io_context& io) {
    return std::make_shared<StreamConnection<beast::tcp_stream>>(std::move(inbox), generation, io);
}

}  // namespace talmire::net
