#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/SocketTransport.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace talmire::net {

// The TLS settings of the socket transport: "SYSTEM" (systemCaFile) for the operating
// system's store, else a PEM file of CAs. Peers and host names are always verified.
struct TlsSettings {
    std::string caFile;
};

// The socket transport over Boost.Beast: ws and wss, one network thread per transport that
// decodes each text (once given a decoder) and appends it to the event queue under `mutex`;
// every other call comes from the main thread.
// Writes are queued (one outstanding at a time), nothing reconnects on its own, and no
// compression is negotiated. Closing sends code 1000 "Normal closure".
class WebSocketTransport final : public SocketTransport {
public:
    // Frames above this many bytes end the connection ("message too big").
    static constexpr std::uint64_t kMaxMessageBytes = 16u << 20;

    explicit WebSocketTransport(const TlsSettings& settings);
    ~WebSocketTransport() override;

    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    void connect(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers) override;
    void close() override;
    void send(const std::string& text) override;
    std::vector<TransportEvent> poll() override;
    // Hands the queue over by swapping vectors when `out` is empty, so the network thread goes
    // on filling the caller's emptied vector and neither side allocates once both have grown.
    void pollInto(std::vector<TransportEvent>& out) override;
    void decodeTextsWith(TextDecoder decoder) override { inbox->decoder = decoder; }
    // How many events wait for the next poll: shows that something arrived without taking it.
    std::size_t pendingEvents() const {
        std::lock_guard lock(inbox->mutex);
        return inbox->events.size();
    }

    // Shared with the network thread's connections; events of a replaced connection are dropped.
    struct Inbox {
        std::mutex mutex;
        std::vector<TransportEvent> events;
        std::uint64_t generation = 0;
        std::atomic<TextDecoder> decoder = nullptr;

        void push(std::uint64_t from, TransportEvent event);
        // A received message, decoded first (outside the lock) when it is a text and a decoder is set.
        void deliver(std::uint64_t from, TransportEventKind kind, std::string payload);
    };

    class Connection;

private:
    void failCurrent(const std::string& what);

    std::unique_ptr<boost::asio::io_context> io;
    std::shared_ptr<boost::asio::ssl::context> tls;  // null when the CA setting could not be used
    std::string tlsError;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::shared_ptr<Connection> current;  // touched only on the network thread
    struct WorkGuard;
    std::unique_ptr<WorkGuard> work;
    std::thread thread;
};

std::unique_ptr<SocketTransport> makeIxTransport(std::string caFile);

}  // namespace talmire::net
