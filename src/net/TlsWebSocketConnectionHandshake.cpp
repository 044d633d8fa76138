// The WebSocket handshake of a wss connection, compiled apart from the rest of its stream (StreamConnection.h).
#include "net/StreamConnection.h"

namespace talmire::net {

template void StreamConnection<TlsStream>::upgrade();

}  // namespace talmire::net
