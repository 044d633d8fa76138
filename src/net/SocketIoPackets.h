#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace talmire::net {

using json = nlohmann::json;

// One decoded engine.io / socket.io text frame.
struct DecodedFrame {
    // 0 engine.io open, 1 engine.io close, 2 ping, 3 pong, 4 noop, 5 socket.io connect,
    // 6 socket.io disconnect, 7 socket.io event, 8 socket.io connect error.
    int kind = 0;
    std::string sid;
    std::int64_t pingInterval = 0;  // ms
    std::int64_t pingTimeout = 0;   // ms
    std::string name;
    json data;   // event: second array element; connect error: its payload
    json extra;  // event: third array element
};

// Frames nested deeper than this are refused before parsing: nothing of ours nests that far,
// and deeper values would make every recursive copy or dump of them a stack risk.
inline constexpr int kMaxFrameJsonDepth = 256;

// Scans the JSON string starting at `pos` (which must hold a double quote) into `out`,
// decoding escapes and checking UTF-8. Returns the index after the closing quote, or npos
// for anything that is not a well-formed string (out is then unspecified).
std::size_t scanJsonString(const std::string& text, std::size_t pos, std::string& out);

// The fast path for the commonest event frame: 42["name","text"] written without blanks.
// On success fills out.kind, name and data (a JSON string); on false nothing is decided.
bool parseStringEvent(const std::string& text, DecodedFrame& out);

// Parses the JSON part of a frame, refusing values nested deeper than kMaxFrameJsonDepth.
std::expected<json, std::string> parseFrameJson(std::string_view text);

// Outgoing packets; JSON is compact, keeps UTF-8 and replaces invalid UTF-8 by U+FFFD.
std::string socketIoConnectPacket(const std::string& clientVersion);
std::string socketIoDisconnectPacket();
std::string socketIoEventPacket(const std::string& name, const json& payload);
std::string compactJson(const json& value);

}  // namespace talmire::net
