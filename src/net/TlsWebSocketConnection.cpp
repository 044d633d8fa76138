// The wss half of the socket transport's connections: the TLS handshake and the connection's
// life; its WebSocket operations are in TlsWebSocketConnection{Handshake,Messages}.cpp.
#include "net/StreamConnection.h"
#include "net/TlsStream.h"
#include "net/WebSocketConnection.h"

namespace talmire::net {

// The TLS specialisation of the connection's secure step: it prepares the TLS stream, runs the
// client handshake asynchronously, then moves on to the WebSocket upgrade.
template <>
void StreamConnection<TlsStream>::secureChannel() {
    // `self` keeps the connection alive until the handshake handler has run.
    auto self = shared();
    auto mismatch = std::make_shared<bool>(false);
    // The TLS stream lies two layers under the WebSocket stream; prepareTlsStream and
    // tlsFailureText both work on it.
    auto& tlsStream = ws.next_layer().next_layer();
    if (auto prepared = prepareTlsStream(tlsStream, url.host, mismatch); !prepared) return end(prepared.error());
    // The timeout on the TCP layer makes a stalled handshake complete with beast::error::timeout.
    beast::get_lowest_layer(ws).expires_after(kWebSocketConnectTimeout);
    tlsStream.async_handshake(asio::ssl::stream_base::client, [self, mismatch](const boost::system::error_code& error) {
        // An empty reason becomes "closed" in end(), so a stop during the handshake is not
        // reported as a failure.
        if (self->stopping) return self->end({});
        if (error == beast::error::timeout) return self->end("connect timed out");
        // The stream is reached again through `self`, since the handler holds no reference to it.
        if (error) return self->end(tlsFailureText(self->ws.next_layer().next_layer(), error, *mismatch));
        // Only a completed handshake goes on to the WebSocket upgrade.
        self->upgrade();
    });
}

std::shared_ptr<WebSocketTransport::Connection> makeTlsConnection(std::shared_ptr<WebSocketTransport::Inbox> inbox,
                                                                  std::uint64_t generation, boost::asio::io_context& io,
                                                                  boost::asio::ssl::context& tls) {
    return std::make_shared<StreamConnection<TlsStream>>(std::move(inbox), generation, io, tls);
}

}  // namespace talmire::net
