// The https half of BeastHttpClient.
#include "net/HttpExchange.h"
#include "net/HttpExchangeStream.h"
#include "net/TlsStream.h"

namespace talmire::net {

namespace httpexchange {

// The TLS specialisation of the exchange's secure step: it prepares the stream for `url.host`,
// then runs the client handshake to completion or to `deadline`.
template <>
std::expected<void, std::string> Exchange::secure(TlsStream& stream, Clock::time_point deadline,
                                                  const CancelWatcher& watcher) {
    auto& lowest = beast::get_lowest_layer(stream);
    // Shared with the verify callback that prepareTlsStream installs, and read by tlsFailureText
    // once the handshake has failed.
    auto hostMismatch = std::make_shared<bool>(false);
    if (auto prepared = prepareTlsStream(stream, url.host, hostMismatch); !prepared)
        return std::unexpected(prepared.error());
    Step handshake;
    // The deadline sits on the TCP layer, so an expired handshake completes with
    // beast::error::timeout.
    lowest.expires_at(deadline);
    // The handler only records its result in `handshake`, a local on this frame, which
    // wait(handshake) then waits on.
    stream.async_handshake(asio::ssl::stream_base::client, [&](const boost::system::error_code& error) {
        handshake.error = error;
        handshake.done = true;
    });
    wait(handshake);
    // Cancellation is checked before the handshake's error, so a cancelled request is reported as
    // cancelled and not as a TLS failure.
    if (watcher.cancelled()) return std::unexpected(std::string("request cancelled"));
    if (handshake.error == beast::error::timeout) return std::unexpected(std::string("connect timed out"));
    if (handshake.error) return std::unexpected(tlsFailureText(stream, handshake.error, *hostMismatch));
    return {};
}

}  // namespace httpexchange

HttpResponse tlsExchange(const HttpClientOptions& options, const Url& url, const HttpRequest& request,
                         boost::asio::ssl::context& tls) {
    // The request and the TLS context go to the shared exchange template, instantiated for
    // TlsStream.
    return httpexchange::exchangeOver<TlsStream>(options, url, request, tls);
}

}  // namespace talmire::net
