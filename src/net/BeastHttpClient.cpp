/*
 * Implements HttpClient. Each request is checked for cancellation, URL and scheme, then handed to
 * plainExchange or tlsExchange. The TLS context is built once, in the constructor. When that
 * fails, the error text is kept and every https request returns it, while http requests still
 * work. Exceptions never leave request; each one becomes a failed HttpResponse.
 */
#include "net/BeastHttpClient.h"

#include <exception>

#include "net/HttpExchange.h"
#include "net/TlsContext.h"
#include "net/Url.h"

namespace talmire::net {

namespace {

HttpResponse failure(std::string text) {
    HttpResponse response;
    // A failure always carries error text; an empty message is given a generic one.
    response.error = text.empty() ? "request failed" : std::move(text);
    return response;
}

}  // namespace

std::string systemCaFile() { return "SYSTEM"; }

BeastHttpClient::BeastHttpClient(std::string caFile, HttpClientOptions options) : options(options) {
    auto context = makeTlsContext(caFile);
    if (context)
        tls = std::move(*context);
    else
        tlsError = context.error();
}

BeastHttpClient::~BeastHttpClient() = default;

HttpResponse BeastHttpClient::request(const HttpRequest& request) {
    try {
        // A flag already set stops the request before any connection is opened.
        if (request.cancel && request.cancel->load()) return failure("request cancelled");
        const auto url = parseUrl(request.url);
        if (!url) return failure(url.error());
        if (url->scheme != "http" && url->scheme != "https") return failure("unsupported URL scheme");
        // Plain http never needs the TLS context, so it works even when the context could not be
        // built.
        if (!url->secure()) return plainExchange(options, *url, request);
        if (!tls) return failure(tlsError);
        return tlsExchange(options, *url, request, *tls);
    } catch (const std::exception& e) {
        return failure(e.what());
    } catch (...) {
        // Exceptions not derived from std::exception carry no text and get the generic failure
        // message.
        return failure({});
    }
}

std::unique_ptr<HttpClient> makeHttpClient(const std::string& caFile, HttpClientOptions options) {
    return std::make_unique<BeastHttpClient>(caFile, options);
}

}  // namespace talmire::net
