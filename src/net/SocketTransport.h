#pragma once

#include <string>
#include <utility>
#include <vector>

namespace talmire::net {

enum class TransportEventKind : int { Text = 0, Binary = 1, Closed = 2 };

// One thing the transport received: a text or binary message, or the connection closed (by
// either side or by an error); `text` is the payload or the close reason.
struct TransportEvent {
    TransportEventKind kind = TransportEventKind::Text;
    std::string text;
};

// The message transport under the socket.io client. Everything but the implementation's own
// network thread calls it from the main thread.
class SocketTransport {
public:
    virtual ~SocketTransport() = default;

    // (Re)opens the connection, sending `headers` with the opening handshake. Failure arrives
    // later as a closed event; events still queued from an earlier connection are dropped.
    virtual void connect(const std::string& url,
                         const std::vector<std::pair<std::string, std::string>>& headers) = 0;
    virtual void close() = 0;
    // Sends one text frame; the outcome is not reported.
    virtual void send(const std::string& text) = 0;
    // Every event received since the previous poll, oldest first.
    virtual std::vector<TransportEvent> poll() = 0;
    // The same, appended to `out`, whose capacity a transport may keep using: a caller that
    // clears and passes the same vector every frame allocates nothing once it has grown.
    virtual void pollInto(std::vector<TransportEvent>& out) {
        for (auto& event : poll()) out.push_back(std::move(event));
    }
};

}  // namespace talmire::net
