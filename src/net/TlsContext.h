#pragma once

#include <expected>
#include <memory>
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace talmire::net {

// A client context that always verifies the peer: against the system store for systemCaFile(),
// else against the CAs of the PEM file `caFile`. A file that cannot be used is named in the
// error with OpenSSL's reason.
std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string> makeTlsContext(const std::string& caFile);

}  // namespace talmire::net
