#include "net/WebSocketTransport.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "core/IdleMemory.h"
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

// After decoding this much, the decoding thread lets the allocator give back what it and the
// network thread freed once it has nothing left to do, and once more, settled, when what was freed
// then has waited out core::kIdleMemoryDelay, which the allocator keeps it for. What the main thread lets
// go of the trees decoded here (handed back, or freed on its own thread, which only the decoding
// thread can have given back) is released the same way, twice, timed from the last give-back:
// trees handed back, or this much of events handled since the last release. A release walks the
// thread's heap: ordinary traffic, texts of a few kilobytes, asks for one every few minutes.
constexpr std::size_t kReleaseAfterDecoding = 4u << 20;
constexpr auto kReleaseAfterGiveBack = std::chrono::seconds(1);
constexpr auto kReleaseAgainAfter = core::kIdleMemoryDelay + std::chrono::seconds(1);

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
    if (from != generation) return;
    if (held.empty()) wake.notify_one();
    heldBytes += event.text.size();
    held.push_back({event.kind, std::move(event.text), event.sequence});
}

bool WebSocketTransport::Inbox::deliver(std::uint64_t from, TransportEventKind kind, std::string payload) {
    const std::uint64_t sequence = readCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    std::lock_guard lock(mutex);
    if (from != generation) return true;
    // The decoding thread waits only on an empty hold or a full queue; the poll wakes it for the latter.
    if (held.empty()) wake.notify_one();
    heldBytes += payload.size();
    held.push_back({kind, std::move(payload), sequence});
    paused = holdsTooMuch();
    return !paused;
}

void WebSocketTransport::Inbox::decodeUntilStopped(const std::function<void()>& resume,
                                                   const std::function<void(core::IdleRelease)>& releaseReader) {
    std::unique_lock lock(mutex);
    std::vector<json> freeing;
    std::size_t decodedSinceRelease = 0;
    std::size_t givenBackSinceRelease = 0;
    bool releaseDue = false;
    std::chrono::steady_clock::time_point releaseAt{};
    bool releaseAgain = false;  // after the one at `releaseAt`
    const auto releaseAfter = [&](std::chrono::steady_clock::duration delay) {
        releaseDue = true;
        releaseAt = std::chrono::steady_clock::now() + delay;
    };
    const auto release = [&](core::IdleRelease how) {
        decodedSinceRelease = 0;
        givenBackSinceRelease = 0;
        releaseDue = false;
        releaseAgain = false;
        lock.unlock();
        core::releaseIdleMemory(how);
        releaseReader(how);
        lock.lock();
    };
    while (true) {
        if (decodedSinceRelease >= kReleaseAfterDecoding && !hasWork()) {
            release(core::IdleRelease::Quiet);
            releaseAfter(kReleaseAgainAfter);
        }
        if (!releaseDue) {
            wake.wait(lock, [this] { return hasWork(); });
        } else if (!wake.wait_until(lock, releaseAt, [this] { return hasWork(); })) {
            const bool again = releaseAgain;
            // The last of the two comes a delay after the thread's last burst of work: settled.
            release(again ? core::IdleRelease::Quiet : core::IdleRelease::Settled);
            if (again) releaseAfter(kReleaseAgainAfter);
            continue;
        }
        if (stopping) return;
        givenBackSinceRelease += std::exchange(givenBack, 0);
        const bool treesGivenBack = !spent.empty();
        if (treesGivenBack) {
            freeing.swap(spent);
            lock.unlock();
            freeing.clear();
            lock.lock();
        }
        if (treesGivenBack || givenBackSinceRelease >= kReleaseAfterDecoding) {
            releaseAfter(kReleaseAfterGiveBack);
            releaseAgain = true;
        }
        if (!held.empty() && queueHasRoom()) {
            TransportEvent event{held.front().kind, std::move(held.front().text), {}, held.front().sequence};
            held.pop_front();
            heldBytes -= event.text.size();
            decodedSinceRelease += event.text.size();
            if (event.kind == TransportEventKind::Closed) {
                events.push_back(std::move(event));
            } else {
                decodeAndQueue(generation, std::move(event), lock);
            }
        }
        if (paused && !holdsTooMuch()) {
            paused = false;
            lock.unlock();
            resume();
            lock.lock();
        }
    }
}

// Called and returns with `lock` held; decodes with it released, so that neither a poll nor the
// network thread is kept waiting behind a large text. Dropped when the connection was replaced
// meanwhile.
void WebSocketTransport::Inbox::decodeAndQueue(std::uint64_t from, TransportEvent event,
                                              std::unique_lock<std::mutex>& lock) {
    const std::size_t bytes = event.text.size();
    const TextDecoder decode = decoder.load();
    if (event.kind == TransportEventKind::Text && decode) {
        lock.unlock();
        if (auto decoded = decode(event.text, event.frame)) {
            event.kind = TransportEventKind::Frame;
            std::string().swap(event.text);  // a large text is freed here, not on the main thread
        } else {
            event.kind = TransportEventKind::Undecodable;
            event.text = std::move(decoded.error());
        }
        lock.lock();
        if (from != generation) return;
    }
    event.bytes = bytes;
    event.counted = core::kJsonElementBytes + event.text.size() + event.frame.name.size() + event.frame.treeBytes;
    queuedBytes += event.counted;
    events.push_back(std::move(event));
}

void WebSocketTransport::Inbox::noteWritten(std::uint64_t from) {
    const std::uint64_t read = readCount.load(std::memory_order_acquire);
    std::lock_guard lock(mutex);
    if (from != generation) return;
    ++writes.written;
    writes.readBefore = read;
}

void WebSocketTransport::Inbox::notePing(std::uint64_t from) {
    const std::uint64_t sequence = readCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    std::lock_guard lock(mutex);
    if (from == generation) lastPing.store(sequence, std::memory_order_release);
}

struct WebSocketTransport::WorkGuard {
    asio::executor_work_guard<asio::io_context::executor_type> guard;
};

// An exception out of a handler ends the attempt it belonged to; the network loop goes on.
void WebSocketTransport::failCurrent(const std::string& what) {
    core::log(core::kError, "socket transport: " + what);
    if (current && !current->finished()) current->abandon("connection failed: " + what);
}

WebSocketTransport::WebSocketTransport(const TlsSettings& settings, ReadAheadLimits limits)
    : io(std::make_unique<asio::io_context>(1)), inbox(std::make_shared<Inbox>(limits)) {
    auto context = makeTlsContext(settings.caFile);
    if (context)
        tls = std::move(*context);
    else
        tlsError = context.error();
    work = std::make_unique<WorkGuard>(WorkGuard{asio::make_work_guard(*io)});
    decoding = std::thread([this] {
        inbox->decodeUntilStopped(
            [this] {
                asio::post(*io, [this] {
                    if (current) current->resumeReading();
                });
            },
            [this](core::IdleRelease how) { asio::post(*io, [how] { core::releaseIdleMemory(how); }); });
    });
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
    {
        std::lock_guard lock(inbox->mutex);
        inbox->stopping = true;
    }
    inbox->wake.notify_one();
    if (decoding.joinable()) decoding.join();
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
        for (auto& event : inbox->events) {
            inbox->spent.push_back(std::move(event.frame.data));
            inbox->spent.push_back(std::move(event.frame.extra));
        }
        inbox->events.clear();
        inbox->queuedBytes = 0;
        inbox->writes = {};
        if (!inbox->spent.empty()) inbox->wake.notify_one();
        inbox->held.clear();
        inbox->heldBytes = 0;
        inbox->paused = false;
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
    } else {
        out.insert(out.end(), std::make_move_iterator(inbox->events.begin()),
                   std::make_move_iterator(inbox->events.end()));
        inbox->events.clear();
    }
    inbox->takenBytes += inbox->queuedBytes;
    inbox->queuedBytes = 0;
    // The queue has room again: what was held is decoded into it, and reading goes on.
    if (!inbox->held.empty()) inbox->wake.notify_one();
}

void WebSocketTransport::giveBack(SpentEvents& given) {
    {
        std::lock_guard lock(inbox->mutex);
        inbox->takenBytes -= std::min(inbox->takenBytes, given.counted);
        inbox->givenBack += given.counted;
        if (inbox->spent.empty())
            inbox->spent.swap(given.trees);
        else
            std::move(given.trees.begin(), given.trees.end(), std::back_inserter(inbox->spent));
    }
    given.trees.clear();
    given.counted = 0;
    // The trees are freed, and with room again what was held is decoded and reading goes on.
    inbox->wake.notify_one();
}

bool WebSocketTransport::holdsClose() const {
    std::lock_guard lock(inbox->mutex);
    const auto closed = [](TransportEventKind kind) { return kind == TransportEventKind::Closed; };
    return (!inbox->held.empty() && closed(inbox->held.back().kind)) ||
           (!inbox->events.empty() && closed(inbox->events.back().kind));
}

bool WebSocketTransport::holdsEvent(std::string_view name) const {
    std::lock_guard lock(inbox->mutex);
    return std::any_of(inbox->events.begin(), inbox->events.end(),
                       [name](const TransportEvent& event) { return isEventNamed(event, name); }) ||
           std::any_of(inbox->held.begin(), inbox->held.end(), [name](const Inbox::Held& message) {
               return message.kind == TransportEventKind::Text && isEventTextNamed(message.text, name);
           });
}

std::unique_ptr<SocketTransport> makeIxTransport(std::string caFile) {
    return std::make_unique<WebSocketTransport>(TlsSettings{std::move(caFile)});
}

}  // namespace talmire::net
