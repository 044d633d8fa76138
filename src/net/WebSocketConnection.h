#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/Url.h"
#include "net/WebSocketTransport.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace talmire::net {

// One connection attempt and its life; all of it runs on the network thread.
class WebSocketTransport::Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void start(const Url& url, std::vector<std::pair<std::string, std::string>> headers) = 0;
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
    // Ends the connection at once with `reason`, dropping the socket.
    virtual void abandon(std::string reason) = 0;
    bool finished() const { return ended; }

protected:
    Connection(std::shared_ptr<WebSocketTransport::Inbox> inbox, std::uint64_t generation)
        : inbox(std::move(inbox)), generation(generation) {}

    // The one closed event of this connection.
    void end(std::string reason) {
        if (ended) return;
        ended = true;
        inbox->push(generation,
                    {TransportEventKind::Closed, reason.empty() ? std::string("closed") : std::move(reason), {}});
    }
    void deliver(TransportEventKind kind, std::string payload) { inbox->deliver(generation, kind, std::move(payload)); }

    std::shared_ptr<WebSocketTransport::Inbox> inbox;
    std::uint64_t generation;
    bool ended = false;
};

// A ws connection, and a wss one that verifies its peer with `tls`. The Beast code of each
// is compiled in its own translation unit.
std::shared_ptr<WebSocketTransport::Connection> makePlainConnection(std::shared_ptr<WebSocketTransport::Inbox> inbox,
                                                                    std::uint64_t generation,
                                                                    boost::asio::io_context& io);
std::shared_ptr<WebSocketTransport::Connection> makeTlsConnection(std::shared_ptr<WebSocketTransport::Inbox> inbox,
                                                                  std::uint64_t generation, boost::asio::io_context& io,
                                                                  boost::asio::ssl::context& tls);

}  // namespace talmire::net
