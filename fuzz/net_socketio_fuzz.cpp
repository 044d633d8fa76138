// Every text frame the game server can send goes through this decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/GameConnection.h"
#include "net/SocketIoClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto decoded = talmire::net::SocketIoClient::handleEnginePacket(text);
    if (decoded) {
        // What a handler might do with the values: serialise them again.
        (void)talmire::net::compactJson(decoded->data);
        (void)talmire::net::compactJson(decoded->extra);
    }
    std::string out;
    (void)talmire::net::scanJsonString(text, 0, out);
    talmire::net::DecodedFrame frame;
    (void)talmire::net::parseStringEvent(text, frame);
    // The game connection's decoder, which also parses a payload sent as JSON text.
    talmire::net::DecodedFrame settled;
    if (talmire::net::GameConnection::decodeFrame(text, settled)) (void)talmire::net::compactJson(settled.data);
    return 0;
}
