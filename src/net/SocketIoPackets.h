#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"

namespace talmire::net {

using json = nlohmann::json;

// What an engine.io / socket.io text frame is; EngineOpen to Noop are engine.io packets,
// the rest socket.io packets.
enum class FrameKind : int {
    EngineOpen = 0,
    EngineClose = 1,
    Ping = 2,
    Pong = 3,
    Noop = 4,
    Connect = 5,
    Disconnect = 6,
    Event = 7,
    ConnectError = 8,
};

// One decoded engine.io / socket.io text frame.
struct DecodedFrame {
    FrameKind kind = FrameKind::EngineOpen;
    std::string sid;
    std::int64_t pingInterval = 0;  // ms
    std::int64_t pingTimeout = 0;   // ms
    std::string name;
    json data;   // event: second array element; connect error: its payload
    json extra;  // event: third array element
    // A small event payload text that its parsed tree replaced, kept for the next event's text to
    // be scanned into: a fresh JSON text costs two allocations.
    json spareText;
    // What the trees parsed for this frame were counted to take (core::kJsonElementBytes).
    std::size_t treeBytes = 0;
};

// Scans the JSON string starting at `pos` (which must hold a double quote) into `out`,
// decoding escapes and checking UTF-8. Returns the index after the closing quote, or npos
// for anything that is not a well-formed string (out is then unspecified).
std::size_t scanJsonString(const std::string& text, std::size_t pos, std::string& out);

// The fast path for the commonest event frame: 42["name","text"] written without blanks.
// On success fills out.kind, name, data (a JSON string) and extra (null); on false out.name and
// out.data are left unspecified.
bool parseStringEvent(const std::string& text, DecodedFrame& out);

// The engine.io heartbeat: the server's ping and the client's answer.
inline constexpr std::string_view kEnginePing = "2";
inline constexpr std::string_view kEnginePong = "3";

// Outgoing packets; JSON is compact, keeps UTF-8 and replaces invalid UTF-8 by U+FFFD.
std::string socketIoConnectPacket(const std::string& clientVersion);
std::string socketIoDisconnectPacket();
std::string socketIoEventPacket(const std::string& name, const json& payload);
std::string compactJson(const json& value);

}  // namespace talmire::net
