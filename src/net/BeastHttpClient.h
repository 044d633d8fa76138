#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "net/HttpClient.h"

namespace boost::asio::ssl {
class context;
}

namespace talmire::net {

struct HttpClientOptions {
    std::chrono::milliseconds connectTimeout{10'000};   // name lookup, connect and TLS handshake
    std::chrono::milliseconds transferTimeout{60'000};  // sending the request and reading the whole reply
};

// HTTP/1.1 over Boost.Beast, with OpenSSL for https. Every request opens its own connection
// and closes it; redirects are returned, not followed; no compressed reply is asked for.
// TLS always verifies the peer and its host name. Immutable after construction, so one
// client serves concurrent calls.
class BeastHttpClient final : public HttpClient {
public:
    explicit BeastHttpClient(std::string caFile, HttpClientOptions options = {});
    ~BeastHttpClient() override;

    HttpResponse request(const HttpRequest& request) override;

private:
    HttpClientOptions options;
    std::shared_ptr<boost::asio::ssl::context> tls;  // null when the CA setting could not be used
    std::string tlsError;
};

// The CA setting that means the operating system's certificate store (OpenSSL's default
// paths, which honour SSL_CERT_FILE and SSL_CERT_DIR); any other text names a PEM file of CAs.
std::string systemCaFile();

std::unique_ptr<HttpClient> makeHttpClient(const std::string& caFile, HttpClientOptions options = {});

}  // namespace talmire::net
