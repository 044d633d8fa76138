/*
 * Prepares each TLS connection and explains its failures. prepareTlsStream sets SNI for host names
 * only, turns on peer verification and wraps host-name verification in a callback that raises a
 * shared flag when the chain passed but the name did not match. tlsFailureText reads that flag
 * afterwards and prefers it, then OpenSSL's verification result, then the handshake error. A
 * caller must pass the same flag to both, preparing the stream before its handshake.
 */
#include "net/TlsStream.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace talmire::net {

namespace ssl = boost::asio::ssl;

std::expected<void, std::string> prepareTlsStream(TlsStream& stream, const std::string& host,
                                                  std::shared_ptr<bool> mismatch) {
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    const bool isAddress = !error;
    // SSL_set_tlsext_host_name returns 0 on failure.
    if (!isAddress && !SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()))
        return std::unexpected(std::string("cannot set the TLS server name"));
    stream.set_verify_mode(ssl::verify_peer, error);
    if (error) return std::unexpected("cannot set up TLS: " + error.message());
    stream.set_verify_callback(
        [check = ssl::host_name_verification(host), mismatch](bool preverified, ssl::verify_context& context) {
            const bool ok = check(preverified, context);
            // With `preverified` true, OpenSSL accepted the chain at this depth, so a rejection
            // here can only come from the name check. A chain error leaves the flag false.
            if (preverified && !ok) *mismatch = true;
            return ok;
        },
        error);
    if (error) return std::unexpected("cannot set up TLS: " + error.message());
    return {};
}

std::string tlsFailureText(TlsStream& stream, const boost::system::error_code& error, bool hostMismatch) {
    if (hostMismatch) return "TLS certificate rejected: it names another host";
    // X509_V_OK means the chain itself passed, so the failure lies elsewhere.
    const long result = SSL_get_verify_result(stream.native_handle());
    if (result != X509_V_OK)
        return std::string("TLS certificate rejected: ") + X509_verify_cert_error_string(result);
    // Other failures, such as no shared protocol, keep the handshake's own error text.
    return "TLS handshake failed: " + error.message();
}

}  // namespace talmire::net
