#include "net/TlsContext.h"

#include <cstring>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "net/BeastHttpClient.h"

namespace talmire::net {

namespace ssl = boost::asio::ssl;

namespace {

// OpenSSL's reason for the most recent failure on this thread, emptying its error queue.
// A failed system call (a missing or unreadable file) is named by its own text.
std::string lastOpenSslReason() {
    std::string reason = "unknown error";
    std::string system;
    while (const unsigned long code = ERR_get_error()) {
        if (ERR_SYSTEM_ERROR(code)) {
            if (system.empty()) system = std::strerror(static_cast<int>(ERR_GET_REASON(code)));
        } else if (const char* text = ERR_reason_error_string(code)) {
            reason = text;
        }
    }
    return system.empty() ? reason : system;
}

}  // namespace

std::expected<std::shared_ptr<ssl::context>, std::string> makeTlsContext(const std::string& caFile) {
    try {
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        context->set_verify_mode(ssl::verify_peer);
        if (caFile == systemCaFile()) {
            context->set_default_verify_paths();
        } else {
            ERR_clear_error();
            if (SSL_CTX_load_verify_locations(context->native_handle(), caFile.c_str(), nullptr) != 1)
                return std::unexpected("cannot load the CA file " + caFile + ": " + lastOpenSslReason());
        }
        return context;
    } catch (const std::exception& e) {
        return std::unexpected(std::string("cannot set up TLS: ") + e.what());
    }
}

std::expected<void, std::string> prepareTlsStream(TlsStream& stream, const std::string& host,
                                                  std::shared_ptr<bool> mismatch) {
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    const bool isAddress = !error;
    if (!isAddress && !SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()))
        return std::unexpected(std::string("cannot set the TLS server name"));
    stream.set_verify_mode(ssl::verify_peer, error);
    if (error) return std::unexpected("cannot set up TLS: " + error.message());
    stream.set_verify_callback(
        [check = ssl::host_name_verification(host), mismatch](bool preverified, ssl::verify_context& context) {
            const bool ok = check(preverified, context);
            if (preverified && !ok) *mismatch = true;
            return ok;
        },
        error);
    if (error) return std::unexpected("cannot set up TLS: " + error.message());
    return {};
}

std::string tlsFailureText(TlsStream& stream, const boost::system::error_code& error, bool hostMismatch) {
    if (hostMismatch) return "TLS certificate rejected: it names another host";
    const long result = SSL_get_verify_result(stream.native_handle());
    if (result != X509_V_OK)
        return std::string("TLS certificate rejected: ") + X509_verify_cert_error_string(result);
    return "TLS handshake failed: " + error.message();
}

}  // namespace talmire::net
