#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/SocketIoPackets.h"

namespace talmire::net {

// Frame and Undecodable replace Text for a transport that decodes its texts itself
// (decodeTextsWith).
enum class TransportEventKind : int { Text = 0, Binary = 1, Closed = 2, Frame = 3, Undecodable = 4 };

// One thing the transport received: a text or binary message, or the connection closed (by
// either side or by an error); `text` is the payload, the close reason, or why a text could not
// be decoded. A Frame event's text is empty and `frame` holds what the text decoded to.
// `sequence` numbers the messages in the order the transport read them, over every connection
// it makes (0 for a closed event); see framesRead. `bytes` is the size the message arrived with;
// `counted` what the event takes as its transport counts it against its read-ahead bound
// (0 for a transport without one).
struct TransportEvent {
    TransportEventKind kind = TransportEventKind::Text;
    std::string text;
    DecodedFrame frame;
    std::uint64_t sequence = 0;
    std::size_t bytes = 0;
    std::size_t counted = 0;
};

// What the main thread is done with: the trees of the events it took (what its handlers left of
// them), and the sum of those events' `counted`.
struct SpentEvents {
    std::vector<json> trees;
    std::size_t counted = 0;
};

// How far the texts given to send have gone out since the last connect: how many were written
// to the connection, and framesRead when the last of them was.
struct WriteProgress {
    std::uint64_t written = 0;
    std::uint64_t readBefore = 0;
};

// Whether a text is a socket.io event of that name as a server writes it: 42["name",...
inline bool isEventTextNamed(std::string_view text, std::string_view name) {
    return text.starts_with("42[\"") && text.substr(4).starts_with(name) && text.substr(4 + name.size()).starts_with('"');
}

// The name of a socket.io event text as a server writes it (42["name",...), or empty.
inline std::string_view eventTextName(std::string_view text) {
    if (!text.starts_with("42[\"")) return {};
    const std::size_t end = text.find('"', 4);
    return end == std::string_view::npos ? std::string_view{} : text.substr(4, end - 4);
}

// Whether `event` is a socket.io event of that name, decoded or still text.
inline bool isEventNamed(const TransportEvent& event, std::string_view name) {
    if (event.kind == TransportEventKind::Frame) return event.frame.kind == FrameKind::Event && event.frame.name == name;
    return event.kind == TransportEventKind::Text && isEventTextNamed(event.text, name);
}

// Turns one received text into `frame`; called on the transport's decoding thread, so it keeps
// no state of its own.
using TextDecoder = std::expected<void, std::string> (*)(const std::string& text, DecodedFrame& frame);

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
    // A transport with threads of its own decodes every text on one of them from now on, and
    // delivers Frame or Undecodable events in place of Text ones, so that the main thread never
    // parses a large text. It also answers each engine.io ping itself as soon as it reads it,
    // instead of delivering it (lastPingAnswered), so that the server hears from a client whose
    // main thread (or decoding) is busy. Others ignore it and go on delivering texts.
    virtual void decodeTextsWith(TextDecoder) {}
    // The sequence number (see framesRead) of the last ping the network thread answered, 0
    // before the first; a ping of a connection already replaced is not counted.
    virtual std::uint64_t lastPingAnswered() const { return 0; }
    // The sequence number of the last message read, pings included; 0 before the first. A
    // message delivered with a higher number was read after this call.
    virtual std::uint64_t framesRead() const { return 0; }
    // Whether an event of that name has been read and waits for a poll.
    virtual bool holdsEvent(std::string_view) const { return false; }
    // Whether the connection has ended and its closed event waits behind what was read before it.
    virtual bool holdsClose() const { return false; }
    // Takes what `spent` holds, leaving it empty: a transport with threads of its own frees the
    // trees on one of them, so that the main thread never pays for a large tree's end, and stops
    // counting the events against its read-ahead bound. Others free them here.
    virtual void giveBack(SpentEvents& spent) {
        spent.trees.clear();
        spent.counted = 0;
    }
    // A transport that queues its writes tells how far they have gone; one that does not reports
    // every text sent as written when it was sent.
    virtual WriteProgress writeProgress() const { return {kEveryWrite, framesRead()}; }
    static constexpr std::uint64_t kEveryWrite = ~std::uint64_t{0};
};

}  // namespace talmire::net
