// The read loop and the writes of a wss connection, compiled apart from the rest of its stream
// (StreamConnection.h).
#include "net/StreamConnection.h"

namespace talmire::net {

template void StreamConnection<TlsStream>::readNext();
template void StreamConnection<TlsStream>::writeNext();

}  // namespace talmire::net
