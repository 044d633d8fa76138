#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/SocketTransport.h"

namespace talmire::net::testing {

// The engine.io open packet a test queues for the client.
inline constexpr const char* kOpen = R"(0{"sid":"a","pingInterval":25000,"pingTimeout":20000})";

// Records what the client does and hands back the events a test queues.
class FakeTransport final : public SocketTransport {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    void connect(const std::string& url, const Headers& headers) override {
        ++connects;
        lastUrl = url;
        lastHeaders = headers;
        queued.clear();
        sends = 0;
        heldWrites.reset();
    }
    void close() override { ++closes; }
    void send(const std::string& text) override {
        sent.push_back(text);
        ++sends;
    }
    std::vector<TransportEvent> poll() override { return std::exchange(queued, {}); }
    void pollInto(std::vector<TransportEvent>& out) override {
        if (out.empty()) {
            out.swap(queued);
            return;
        }
        for (auto& event : queued) out.push_back(std::move(event));
        queued.clear();
    }

    void decodeTextsWith(TextDecoder given) override { decoder = given; }
    std::uint64_t lastPingAnswered() const override { return lastPing; }
    std::uint64_t framesRead() const override { return readCount; }
    bool holdsEvent(std::string_view name) const override {
        for (const auto& event : queued)
            if (isEventNamed(event, name)) return true;
        return false;
    }
    bool holdsClose() const override { return !queued.empty() && queued.back().kind == TransportEventKind::Closed; }
    void giveBack(SpentEvents& spent) override {
        givenBackTrees += spent.trees.size();
        givenBackCounted += spent.counted;
        SocketTransport::giveBack(spent);
    }
    WriteProgress writeProgress() const override {
        return heldWrites ? *heldWrites : SocketTransport::writeProgress();
    }
    // From now on, what is sent waits unwritten (a slow link), until writeAll.
    void holdWrites() { heldWrites = WriteProgress{sends, readCount}; }
    void writeAll() { heldWrites = WriteProgress{sends, readCount}; }

    // Read now: queued as the network thread of a decoding transport would queue it when
    // decodesTexts is set and the client has given its decoder (a ping answered at once and not
    // queued), else as text.
    void text(std::string frame) {
        const std::size_t bytes = frame.size();
        TransportEvent event{TransportEventKind::Text, std::move(frame), {}, ++readCount, bytes};
        if (decodesTexts && decoder && event.text == kEnginePing) {
            sent.emplace_back(kEnginePong);
            lastPing = event.sequence;
            return;
        }
        if (decodesTexts && decoder) {
            if (auto decoded = decoder(event.text, event.frame)) {
                event.kind = TransportEventKind::Frame;
                event.text.clear();
            } else {
                event.kind = TransportEventKind::Undecodable;
                event.text = decoded.error();
            }
        }
        queued.push_back(std::move(event));
    }
    void binary(std::string frame) { queued.push_back({TransportEventKind::Binary, std::move(frame), {}, ++readCount}); }
    void closed(std::string reason) { queued.push_back({TransportEventKind::Closed, std::move(reason), {}}); }
    std::vector<std::string> takeSent() { return std::exchange(sent, {}); }

    int connects = 0;
    int closes = 0;
    std::string lastUrl;
    Headers lastHeaders;
    std::vector<std::string> sent;
    std::vector<TransportEvent> queued;
    bool decodesTexts = false;
    TextDecoder decoder = nullptr;
    std::uint64_t readCount = 0;
    std::uint64_t lastPing = 0;
    std::uint64_t sends = 0;  // since the last connect
    std::optional<WriteProgress> heldWrites;
    std::size_t givenBackTrees = 0;
    std::size_t givenBackCounted = 0;
};

}  // namespace talmire::net::testing
