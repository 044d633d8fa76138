#include "net/WebSocketTransport.h"

#include <chrono>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "core/Log.h"
#include "net/HttpClient.h"
#include "net/TlsContext.h"
#include "net/Url.h"
#include "net/WebSocketConnection.h"

namespace talmire::net {

namespace asio = boost::asio;
using Headers = std::vector<std::pair<std::string, std::string>>;

namespace {

constexpr auto kShutdownLimit = std::chrono::seconds(2);
constexpr auto kShutdownCheck = std::chrono::milliseconds(10);

// Caller headers merged as for HTTP requests; a name that is not a token or a value that
// could end the header line refuses the whole handshake.
std::expected<Headers, std::string> checkedHeaders(const Headers& headers) {
    for (const auto& [name, value] : headers)
        if (!isHttpToken(name) || !isHeaderValue(value)) return std::unexpected(std::string("invalid handshake header"));
    return mergeHeaders(headers);
}

}  // namespace

void WebSocketTransport::Inbox::push(std::uint64_t from, TransportEvent event) {
    std::lock_guard lock(mutex);
    if (from == generation) events.push_back(std::move(event));
}

void WebSocketTransport::Inbox::deliver(std::uint64_t from, TransportEventKind kind, std::string payload) {
    TransportEvent event{kind, std::move(payload), {}};
    const TextDecoder decode = decoder.load();
    if (kind == TransportEventKind::Text && decode) {
        if (auto decoded = decode(event.text, event.frame)) {
            event.kind = TransportEventKind::Frame;
            std::string().swap(event.text);  // a large text is freed here, not on the main thread
        } else {
            event.kind = TransportEventKind::Undecodable;
            event.text = std::move(decoded.error());
        }
    }
    push(from, std::move(event));
}

struct WebSocketTransport::WorkGuard {
    asio::executor_work_guard<asio::io_context::executor_type> guard;
};

// An exception out of a handler ends the attempt it belonged to; the network loop goes on.
void WebSocketTransport::failCurrent(const std::string& what) {
    core::log(core::kError, "socket transport: " + what);
    if (current && !current->finished()) current->abandon("connection failed: " + what);
}

WebSocketTransport::WebSocketTransport(const TlsSettings& settings) : io(std::make_unique<asio::io_context>(1)) {
    auto context = makeTlsContext(settings.caFile);
    if (context)
        tls = std::move(*context);
    else
        tlsError = context.error();
    work = std::make_unique<WorkGuard>(WorkGuard{asio::make_work_guard(*io)});
    thread = std::thread([this] {
        while (true) {
            try {
                io->run();
                return;
            } catch (const std::exception& e) {
                failCurrent(e.what());
            } catch (...) {
                failCurrent("unknown error");
            }
        }
    });
}

namespace {

// Stops the network loop once the connection has ended or the deadline has passed.
void stopWhenEnded(asio::io_context& io, const std::shared_ptr<WebSocketTransport::Connection>& connection,
                   std::shared_ptr<asio::steady_timer> timer, std::chrono::steady_clock::time_point deadline) {
    if (!connection || connection->finished() || std::chrono::steady_clock::now() >= deadline) {
        io.stop();
        return;
    }
    timer->expires_after(kShutdownCheck);
    timer->async_wait([&io, connection, timer, deadline](const boost::system::error_code&) {
        stopWhenEnded(io, connection, timer, deadline);
    });
}

}  // namespace

WebSocketTransport::~WebSocketTransport() {
    // Close politely, give the peer a moment to answer, then stop the network thread.
    const auto deadline = std::chrono::steady_clock::now() + kShutdownLimit;
    asio::post(*io, [this, deadline] {
        if (current) current->close();
        stopWhenEnded(*io, current, std::make_shared<asio::steady_timer>(*io), deadline);
    });
    work.reset();
    if (thread.joinable()) thread.join();
    current.reset();
}

void WebSocketTransport::connect(const std::string& url, const Headers& headers) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(inbox->mutex);
        generation = ++inbox->generation;
        inbox->events.clear();
    }
    asio::post(*io, [this, generation, url, headers] {
        if (current) current->close();
        current.reset();
        const auto fail = [&](std::string reason) { inbox->push(generation, {TransportEventKind::Closed, std::move(reason), {}}); };
        try {
            auto parsed = parseUrl(url);
            if (!parsed) return fail(parsed.error());
            if (parsed->scheme != "ws" && parsed->scheme != "wss") return fail("unsupported URL scheme");
            auto merged = checkedHeaders(headers);
            if (!merged) return fail(merged.error());
            if (parsed->secure()) {
                if (!tls) return fail(tlsError);
                current = makeTlsConnection(inbox, generation, *io, *tls);
            } else {
                current = makePlainConnection(inbox, generation, *io);
            }
            current->start(*parsed, std::move(*merged));
        } catch (const std::exception& e) {
            current.reset();
            fail(e.what());
        }
    });
}

void WebSocketTransport::close() {
    asio::post(*io, [this] {
        if (current) current->close();
    });
}

void WebSocketTransport::send(const std::string& text) {
    asio::post(*io, [this, text] {
        if (current) current->send(text);
    });
}

std::vector<TransportEvent> WebSocketTransport::poll() {
    std::vector<TransportEvent> out;
    pollInto(out);
    return out;
}

void WebSocketTransport::pollInto(std::vector<TransportEvent>& out) {
    std::lock_guard lock(inbox->mutex);
    if (out.empty()) {
        out.swap(inbox->events);
        return;
    }
    out.insert(out.end(), std::make_move_iterator(inbox->events.begin()), std::make_move_iterator(inbox->events.end()));
    inbox->events.clear();
}

std::unique_ptr<SocketTransport> makeIxTransport(std::string caFile) {
    return std::make_unique<WebSocketTransport>(TlsSettings{std::move(caFile)});
}

}  // namespace talmire::net
