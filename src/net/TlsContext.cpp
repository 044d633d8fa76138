/*
 * Builds the client TLS context and turns OpenSSL's error queue into readable text. makeTlsContext
 * makes a TLS-client context that refuses protocols below TLS 1.2 and always verifies the peer,
 * trusting either the default paths or one CA file. Any failure comes back as an error string
 * rather than an exception. A CA file that fails to load is explained by lastOpenSslReason.
 */
#include "net/TlsContext.h"

#include <cstring>

#include <boost/asio/ssl/context.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "net/BeastHttpClient.h"

namespace talmire::net {

namespace ssl = boost::asio::ssl;

namespace {

// OpenSSL's reason for the most recent failure on this thread, emptying its error queue.
// A failed system call (a missing or unreadable file) is named by its own text.
std::string lastOpenSslReason() {
    std::string reason = "unknown error";
    std::string system;
    // ERR_get_error returns 0 once the queue is empty, ending the loop, and each call removes the
    // code it returns, so the queue is left empty for later calls.
    while (const unsigned long code = ERR_get_error()) {
        if (ERR_SYSTEM_ERROR(code)) {
            // Only the first system error is kept, while each later library reason overwrites
            // `reason`, so the newest library reason is reported.
            if (system.empty()) system = std::strerror(static_cast<int>(ERR_GET_REASON(code)));
        } else if (const char* text = ERR_reason_error_string(code)) {
            reason = text;
        }
    }
    // A system error, such as a missing file, is preferred over any library reason.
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
            // Clears older entries so that the reason read below belongs to this load alone.
            ERR_clear_error();
            // A return of 1 means success; anything else leaves the cause on the thread's error
            // queue.
            if (SSL_CTX_load_verify_locations(context->native_handle(), caFile.c_str(), nullptr) != 1)
                return std::unexpected("cannot load the CA file " + caFile + ": " + lastOpenSslReason());
        }
        return context;
    } catch (const std::exception& e) {
        // Failures in the context constructor and the option setters arrive here as exceptions and
        // become an error value.
        return std::unexpected(std::string("cannot set up TLS: ") + e.what());
    }
}

}  // namespace talmire::net
