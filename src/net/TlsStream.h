#pragma once

#include <expected>
#include <memory>
#include <string>

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace talmire::net {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// Prepares one connection to `host`: SNI (for names, not addresses) and host-name verification.
// `mismatch` is set when the certificate is valid but names another host.
std::expected<void, std::string> prepareTlsStream(TlsStream& stream, const std::string& host,
                                                  std::shared_ptr<bool> mismatch);

// The reason a handshake failed, from the verification result when there is one.
std::string tlsFailureText(TlsStream& stream, const boost::system::error_code& error, bool hostMismatch);

}  // namespace talmire::net
