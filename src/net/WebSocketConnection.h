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
    // A text of the transport's caller; its writing is noted (Inbox::noteWritten).
    void send(std::string text) { queueWrite(std::move(text), true); }
    virtual void close() = 0;
    // Ends the connection at once with `reason`, dropping the socket.
    virtual void abandon(std::string reason) = 0;
    bool finished() const { return ended; }
    // Reads again after a stop, once the inbox holds less than its bound.
    void resumeReading() {
        if (ended || !readStopped) return;
        readStopped = false;
        readNext();
    }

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
    // A message read. An engine.io ping is answered here, before anything queued, once a decoder
    // says the client speaks engine.io. Returns false, and marks the read loop stopped, while the
    // inbox holds as much as it may.
    bool deliver(TransportEventKind kind, std::string payload) {
        if (kind == TransportEventKind::Text && payload == kEnginePing && inbox->decoder.load()) {
            queueWrite(std::string(kEnginePong), false);
            inbox->notePing(generation);
            return true;
        }
        readStopped = !inbox->deliver(generation, kind, std::move(payload));
        return !readStopped;
    }
    // Reads the next message; the read loop goes on from there.
    virtual void readNext() = 0;
    virtual void queueWrite(std::string text, bool fromCaller) = 0;

    std::shared_ptr<WebSocketTransport::Inbox> inbox;
    std::uint64_t generation;
    bool ended = false;
    bool readStopped = false;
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
