#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/IdleMemory.h"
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

// How much the transport reads ahead of the main thread, counted as what it takes in memory: a
// text held undecoded by its length, a decoded event by its tree's counted size
// (core::kJsonElementBytes), from its decoding until the main thread gives it back (giveBack).
// Past `frames` events queued for polling, or `decodedBytes` of decoded events not given back,
// what is read is held undecoded, in order, and decoded as the main thread catches up; past
// `heldFrames` held, or `bytes` counted in all (held, queued and taken), reading stops, so the
// rest waits in TCP. Pings are answered as long as reading goes on. A message is taken whatever
// its size, so each bound may be passed by one: `bytes` by a text of up to kMaxMessageBytes read,
// `decodedBytes` by one event decoded, whose trees (its payload's included, when that came as
// JSON text) count at most core::kMaxJsonTreeBytes together, beside its name and its element.
// So what is read ahead, as counted, stays under bytes + kMaxMessageBytes + decodedBytes +
// core::kMaxJsonTreeBytes and one element: 208 MiB with the defaults.
struct ReadAheadLimits {
    std::size_t frames = 10000;
    std::size_t decodedBytes = 32u << 20;
    std::size_t heldFrames = 200000;
    std::size_t bytes = 96u << 20;
};

// The socket transport over Boost.Beast: ws and wss, one network thread per transport that
// reads, answers pings and holds what it read, and one decoding thread that decodes each text
// (once given a decoder) and appends it to the event queue under `mutex`; every other call
// comes from the main thread.
// Writes are queued (one outstanding at a time), nothing reconnects on its own, and no
// compression is negotiated. Closing sends code 1000 "Normal closure".
class WebSocketTransport final : public SocketTransport {
public:
    // Frames above this many bytes end the connection ("message too big").
    static constexpr std::uint64_t kMaxMessageBytes = 16u << 20;

    explicit WebSocketTransport(const TlsSettings& settings, ReadAheadLimits limits = {});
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
    std::uint64_t lastPingAnswered() const override { return inbox->lastPing.load(std::memory_order_acquire); }
    std::uint64_t framesRead() const override { return inbox->readCount.load(std::memory_order_acquire); }
    bool holdsEvent(std::string_view name) const override;
    bool holdsClose() const override;
    void giveBack(SpentEvents& spent) override;
    WriteProgress writeProgress() const override {
        std::lock_guard lock(inbox->mutex);
        return inbox->writes;
    }
    // How many events wait for the next poll: shows that something arrived without taking it.
    std::size_t pendingEvents() const {
        std::lock_guard lock(inbox->mutex);
        return inbox->events.size();
    }
    // Messages read and held undecoded past the limits, and whether reading has stopped.
    std::size_t heldEvents() const {
        std::lock_guard lock(inbox->mutex);
        return inbox->held.size();
    }
    bool readingPaused() const {
        std::lock_guard lock(inbox->mutex);
        return inbox->paused;
    }
    // What is read ahead now as counted against ReadAheadLimits::bytes.
    std::size_t countedBytes() const {
        std::lock_guard lock(inbox->mutex);
        return inbox->countedBytes();
    }

    // Shared with the network thread's connections; events of a replaced connection are dropped.
    // What the network thread has read, held undecoded until the decoding thread has room for
    // it in the queue the main thread polls. Decoding has a thread of its own so that a large
    // text taking seconds to parse on a slow machine never keeps a ping waiting behind it.
    struct Inbox {
        explicit Inbox(ReadAheadLimits limits) : limits(limits) {}

        const ReadAheadLimits limits;
        std::mutex mutex;
        std::vector<TransportEvent> events;
        std::size_t queuedBytes = 0;  // counted, of `events`
        std::size_t takenBytes = 0;   // counted, of events polled and not given back
        // A message as read, without the room a decoded frame takes.
        struct Held {
            TransportEventKind kind;
            std::string text;
            std::uint64_t sequence;
        };
        std::deque<Held> held;
        std::size_t heldBytes = 0;
        // Trees the main thread gave back, and events of a replaced connection, for the decoding
        // thread to free.
        std::vector<json> spent;
        // Counted bytes of events the main thread gave back since the decoding thread last looked:
        // what it frees of them, wherever, is the decoding thread's to release.
        std::size_t givenBack = 0;
        WriteProgress writes;  // of the current connection
        bool paused = false;  // the connection has stopped reading until `held` shrinks
        bool stopping = false;  // the decoding thread ends
        // For the decoding thread: something held, room again, or trees to free.
        std::condition_variable wake;
        std::uint64_t generation = 0;
        std::atomic<std::uint64_t> readCount = 0;
        std::atomic<std::uint64_t> lastPing = 0;
        std::atomic<TextDecoder> decoder = nullptr;

        // A closed event: after whatever is still held.
        void push(std::uint64_t from, TransportEvent event);
        // A received message, numbered and held for the decoding thread; false once reading
        // should stop.
        bool deliver(std::uint64_t from, TransportEventKind kind, std::string payload);
        // The decoding thread: moves held messages, decoded (outside the lock, when a text and a
        // decoder is set), into the queue while it has room, and frees the trees given back,
        // until `stopping`. Calls `resume` with the lock released when reading may go on after a
        // stop, and `releaseReader` when it lets the allocator give back what it freed
        // (core::releaseIdleMemory), for the network thread to do the same with what it freed
        // reading the same texts.
        void decodeUntilStopped(const std::function<void()>& resume,
                                const std::function<void(core::IdleRelease)>& releaseReader);
        // An engine.io ping read and answered on the network thread: numbered, never queued.
        void notePing(std::uint64_t from);
        // A text given to send has been written to the connection.
        void noteWritten(std::uint64_t from);
        // Called with `mutex` held.
        std::size_t countedBytes() const { return heldBytes + queuedBytes + takenBytes; }

    private:
        bool queueHasRoom() const {
            return events.size() < limits.frames && queuedBytes + takenBytes < limits.decodedBytes;
        }
        bool holdsTooMuch() const { return held.size() >= limits.heldFrames || countedBytes() >= limits.bytes; }
        bool hasWork() const {
            return stopping || !spent.empty() || givenBack > 0 || (!held.empty() && queueHasRoom()) || (paused && !holdsTooMuch());
        }
        void decodeAndQueue(std::uint64_t from, TransportEvent event, std::unique_lock<std::mutex>& lock);
    };

    class Connection;

private:
    void failCurrent(const std::string& what);

    std::unique_ptr<boost::asio::io_context> io;
    std::shared_ptr<boost::asio::ssl::context> tls;  // null when the CA setting could not be used
    std::string tlsError;
    std::shared_ptr<Inbox> inbox;
    std::shared_ptr<Connection> current;  // touched only on the network thread
    struct WorkGuard;
    std::unique_ptr<WorkGuard> work;
    std::thread thread;
    std::thread decoding;
};

std::unique_ptr<SocketTransport> makeIxTransport(std::string caFile);

}  // namespace talmire::net
