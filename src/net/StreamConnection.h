#pragma once

// The Beast side of a socket transport connection, shared by the ws and wss halves only.

#include <chrono>
#include <deque>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "core/ServerSelection.h"
#include "net/TlsStream.h"
#include "net/WebSocketConnection.h"

namespace talmire::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

inline constexpr auto kWebSocketConnectTimeout = std::chrono::seconds(10);
inline constexpr const char* kNormalClosure = "Normal closure";
// The head of the upgrade reply, and the body a refusal may carry.
inline constexpr std::size_t kUpgradeHeadLimit = 64 * 1024;
inline constexpr std::uint64_t kUpgradeBodyLimit = 64 * 1024;
// The read buffer's room kept between messages; a larger message's is given back once it is read.
inline constexpr std::size_t kReadBufferKept = 1u << 20;

// The layer under the WebSocket stream. Until the head of the upgrade reply has arrived it
// reads that head itself and refuses a reply that announces a body larger than
// kUpgradeBodyLimit: the handshake's own parser would set memory aside for any length a peer
// names. After the head it only passes calls on.
template <class Inner>
class UpgradeGuard {
public:
    using executor_type = typename Inner::executor_type;

    template <class... Args>
    explicit UpgradeGuard(Args&&... args) : inner(std::forward<Args>(args)...) {}

    executor_type get_executor() noexcept { return inner.get_executor(); }
    Inner& next_layer() noexcept { return inner; }
    const Inner& next_layer() const noexcept { return inner; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (headSeen) return inner.async_read_some(buffers, std::forward<Handler>(handler));
        inner.async_read_some(buffers, [this, buffers, next = std::forward<Handler>(handler)](
                                           boost::system::error_code error, std::size_t count) mutable {
            if (!error && !headSeen) error = inspect(buffers, count);
            std::move(next)(error, error ? 0 : count);
        });
    }

    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        inner.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    template <class Buffers>
    boost::system::error_code inspect(const Buffers& buffers, std::size_t count) {
        const std::size_t before = head.size();
        head.resize(before + count);
        asio::buffer_copy(asio::buffer(head.data() + before, count), buffers, count);
        const std::size_t end = head.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (head.size() > kUpgradeHeadLimit) return beast::http::error::header_limit;
            return {};
        }
        headSeen = true;
        beast::http::response_parser<beast::http::empty_body> parser;
        parser.eager(false);
        parser.header_limit(kUpgradeHeadLimit);
        boost::system::error_code error;
        parser.put(asio::buffer(head.data(), end + 4), error);
        std::string().swap(head);
        // A malformed head is left to the handshake, which reports it.
        if (!parser.is_header_done() || parser.get().result_int() / 100 == 1) return {};
        if (const auto length = parser.content_length(); length && *length > kUpgradeBodyLimit)
            return beast::http::error::body_limit;
        return {};
    }

    Inner inner;
    std::string head;
    bool headSeen = false;
};

template <class Inner, class Handler>
void async_teardown(beast::role_type role, UpgradeGuard<Inner>& stream, Handler&& handler) {
    using websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

template <class Inner>
void teardown(beast::role_type role, UpgradeGuard<Inner>& stream, boost::system::error_code& error) {
    using websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

// A ws connection over Inner = beast::tcp_stream, a wss one over Inner = TlsStream.
template <class Inner>
class StreamConnection final : public WebSocketTransport::Connection {
public:
    using tcp = asio::ip::tcp;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    template <class... Args>
    StreamConnection(std::shared_ptr<WebSocketTransport::Inbox> inbox, std::uint64_t generation, asio::io_context& io,
                     Args&... args)
        : Connection(std::move(inbox), generation), resolver(io), ws(io, args...) {}

    void start(const Url& target, Headers headers) override {
        url = target;
        extraHeaders = std::move(headers);
        auto self = shared();
        if (url.hostIsAddress()) {
            connectTo({tcp::endpoint(asio::ip::make_address(url.host), url.port)});
            return;
        }
        resolver.async_resolve(url.host, std::to_string(url.port),
                               [self](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
                                   if (self->stopping || self->ended) return self->end({});
                                   if (error) return self->end("cannot resolve " + self->url.host + ": " + error.message());
                                   std::vector<tcp::endpoint> endpoints;
                                   for (const auto& entry : results) endpoints.push_back(entry.endpoint());
                                   self->connectTo(std::move(endpoints));
                               });
    }

    // Frames sent while the connection is still opening go out once it is open.
    void queueWrite(std::string text, bool fromCaller) override {
        if (stopping || ended) return;
        writes.push_back({std::move(text), fromCaller});
        if (open && !writing) writeNext();
    }

    void close() override {
        if (stopping || ended) return;
        stopping = true;
        dropWrites();
        if (!open) {
            // Still connecting: abort whatever is pending; its handler reports the end.
            resolver.cancel();
            boost::system::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
            return;
        }
        auto self = shared();
        ws.async_close(websocket::close_reason(websocket::close_code::normal, kNormalClosure),
                       [self](const boost::system::error_code& error) {
                           // The pending read reports the end once the peer has answered; with
                           // reading stopped there is none, and the close itself read the answer.
                           if (error) return self->end(error.message());
                           if (self->readStopped) self->end({});
                       });
    }

    void abandon(std::string reason) override {
        end(std::move(reason));
        stopping = true;
        open = false;
        dropWrites();
        resolver.cancel();
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

private:
    std::shared_ptr<StreamConnection> shared() {
        return std::static_pointer_cast<StreamConnection>(shared_from_this());
    }

    void connectTo(std::vector<tcp::endpoint> endpoints) {
        auto self = shared();
        auto& lowest = beast::get_lowest_layer(ws);
        lowest.expires_after(kWebSocketConnectTimeout);
        lowest.async_connect(endpoints, [self](const boost::system::error_code& error, const tcp::endpoint&) {
            if (self->stopping) return self->end({});
            if (error == beast::error::timeout) return self->end("connect timed out");
            if (error) return self->end("cannot connect to " + self->url.hostHeader() + ": " + error.message());
            self->secureChannel();
        });
    }

    // The TLS handshake of a wss connection (nothing for ws), then upgrade. Each half of
    // the transport defines its own.
    void secureChannel();

    // The WebSocket handshake, then the read loop and any queued writes. These hold most of the
    // Beast code and are compiled apart (see the end of this header).
    void upgrade();
    void readNext() override;
    void writeNext();
    // Drops the queued writes. The one being written stays until its handler has run, since Asio
    // reads its text until then; the handler drops it unnoted.
    void dropWrites() {
        if (!writing) {
            writes.clear();
            return;
        }
        writes.erase(writes.begin() + 1, writes.end());
        writes.front().fromCaller = false;
    }

    tcp::resolver resolver;
    websocket::stream<UpgradeGuard<Inner>> ws;
    beast::flat_buffer buffer;
    struct Write {
        std::string text;
        bool fromCaller;  // noted once written (Inbox::noteWritten)
    };
    std::deque<Write> writes;  // the front is being written while `writing`
    bool writing = false;
    Url url;
    Headers extraHeaders;
    bool open = false;
    bool stopping = false;
};

template <class Inner>
void StreamConnection<Inner>::upgrade() {
    auto self = shared();
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kWebSocketConnectTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws.set_option(timeouts);
    ws.read_message_max(WebSocketTransport::kMaxMessageBytes);
    ws.set_option(websocket::stream_base::decorator([headers = extraHeaders](websocket::request_type& request) {
        request.set(beast::http::field::user_agent, "Talmire/" + core::clientVersion());
        for (const auto& [name, value] : headers) request.set(name, value);
    }));
    ws.async_handshake(url.hostHeader(), url.target, [self](const boost::system::error_code& error) {
        if (self->stopping) return self->end({});
        if (error) return self->end("WebSocket handshake failed: " + error.message());
        self->open = true;
        self->readNext();
        if (!self->writes.empty()) self->writeNext();
    });
}

template <class Inner>
void StreamConnection<Inner>::readNext() {
    if (!open || stopping) return;
    auto self = shared();
    ws.async_read(buffer, [self](const boost::system::error_code& error, std::size_t) {
        if (error) {
            self->open = false;
            self->dropWrites();
            // After our own close the read ends with the peer's answer or is cancelled.
            if (error == websocket::error::closed || self->stopping) {
                const auto& reason = self->ws.reason().reason;
                return self->end(std::string(reason.data(), reason.size()));
            }
            return self->end(error.message());
        }
        const bool more = self->deliver(self->ws.got_text() ? TransportEventKind::Text : TransportEventKind::Binary,
                                        beast::buffers_to_string(self->buffer.data()));
        self->buffer.consume(self->buffer.size());
        // Grown to the largest message read, the buffer would keep that much for the connection's life.
        if (self->buffer.capacity() > kReadBufferKept) self->buffer.shrink_to_fit();
        // Stopped, TCP holds what the server sends next until the main thread has caught up.
        if (more) self->readNext();
    });
}

template <class Inner>
void StreamConnection<Inner>::writeNext() {
    auto self = shared();
    writing = true;
    ws.text(true);
    ws.async_write(asio::buffer(writes.front().text), [self](const boost::system::error_code& error, std::size_t) {
        self->writing = false;
        if (error) {
            // The read side reports the end of the connection.
            self->writes.clear();
            return;
        }
        if (self->writes.front().fromCaller) self->inbox->noteWritten(self->generation);
        self->writes.pop_front();
        if (!self->writes.empty() && self->open && !self->stopping) self->writeNext();
    });
}

// The handshake and the messages of each scheme are compiled in sources of their own
// (<scheme>Handshake.cpp, <scheme>Messages.cpp): one source holding a scheme's whole stream took
// longer to compile than any other by far. Every other source leaves them to those.
extern template void StreamConnection<beast::tcp_stream>::upgrade();
extern template void StreamConnection<beast::tcp_stream>::readNext();
extern template void StreamConnection<beast::tcp_stream>::writeNext();
extern template void StreamConnection<TlsStream>::upgrade();
extern template void StreamConnection<TlsStream>::readNext();
extern template void StreamConnection<TlsStream>::writeNext();

}  // namespace talmire::net
