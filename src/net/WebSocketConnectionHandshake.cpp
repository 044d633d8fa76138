// The WebSocket handshake of a ws connection, compiled apart from the rest of its stream (StreamConnection.h).
#include "net/StreamConnection.h"

namespace talmire::net {

template void StreamConnection<beast::tcp_stream>::upgrade();

}  // namespace talmire::net
