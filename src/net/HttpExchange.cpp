/*
 * Runs the shared exchange over a bare TCP stream.
 */
#include "net/HttpExchange.h"

#include "net/HttpExchangeStream.h"

namespace talmire::net {

namespace httpexchange {

// For plain http there is no handshake, so the connect step returns at once.
template <>
std::expected<void, std::string> Exchange::secure(beast::tcp_stream&, Clock::time_point, const CancelWatcher&) {
    return {};
}

}  // namespace httpexchange

HttpResponse plainExchange(const HttpClientOptions& options, const Url& url, const HttpRequest& request) {
    return httpexchange::exchangeOver<boost::beast::tcp_stream>(options, url, request);
}

}  // namespace talmire::net
