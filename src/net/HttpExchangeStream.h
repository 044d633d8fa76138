/*
 * Turns one HttpRequest into a blocking Beast exchange. buildMessage checks and builds the request
 * first. exchangeOver then makes an Exchange with its own io_context and a Stream on it, and run
 * connects (resolve, connect, secure), writes, reads the head and then the body. Each asynchronous
 * step is completed synchronously by wait, which runs handlers on the calling thread.
 * connectTimeout bounds everything up to the end of secure, and one transferTimeout deadline
 * covers the write and both reads. A CancelWatcher aborts whatever operation is pending.
 */
#pragma once

// The Beast side of BeastHttpClient, shared by its http and https halves only.

#include <algorithm>
#include <expected>
#include <optional>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <openssl/crypto.h>

#include "core/ServerSelection.h"
#include "net/BeastHttpClient.h"
#include "net/CancelWatcher.h"
#include "net/Url.h"

namespace talmire::net::httpexchange {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Message = http::request<http::string_body>;

// A reply head larger than 64 KiB fails the parse, and readFailure reports it as a malformed
// reply.
inline constexpr std::uint32_t kHeaderLimit = 64 * 1024;

// The status stays 0, and an empty text is replaced, so a failure always carries an error.
inline HttpResponse failure(std::string text) {
    HttpResponse response;
    response.error = text.empty() ? "request failed" : std::move(text);
    return response;
}

// The method is checked as a token first, because method_string would take any text. A verb Beast
// does not know, such as "PURGE", is sent as written. Host, User-Agent and Connection are set
// before the caller's headers, so a caller header with the same name replaces them. One bad header
// fails the whole request before anything connects.
inline std::expected<Message, std::string> buildMessage(const HttpRequest& request, const Url& url) {
    if (!isHttpToken(request.method)) return std::unexpected(std::string("invalid request method"));
    Message message;
    const http::verb verb = http::string_to_verb(request.method);
    if (verb == http::verb::unknown)
        message.method_string(request.method);
    else
        message.method(verb);
    message.target(url.target);
    message.version(11);
    message.set(http::field::host, url.hostHeader());
    message.set(http::field::user_agent, "Talmire/" + core::clientVersion());
    message.set(http::field::connection, "close");
    for (const auto& [name, value] : mergeHeaders(request.headers)) {
        if (!isHttpToken(name) || !isHeaderValue(value)) return std::unexpected(std::string("invalid request header"));
        message.set(name, value);
    }
    message.body() = request.body;
    message.prepare_payload();
    return message;
}

// Used with a stable sort, so repeated names such as Set-Cookie keep the order they arrived in.
inline bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) < lower(y);
    });
}

// One request's exchange on its own io_context, run on the calling thread.
class Exchange {
public:
    // Only references are kept, so options, url and message must outlive the exchange;
    // exchangeOver keeps all three in its own frame.
    Exchange(const HttpClientOptions& options, const Url& url, Message& message, const HttpRequest& request)
        : options(options), url(url), message(message), cancel(request.cancel), maxBodyBytes(request.maxBodyBytes) {}

    template <class Stream>
    HttpResponse run(Stream& stream);

    // This is public so that exchangeOver can build the stream on it. It is declared before
    // resolver, so it is constructed first.
    asio::io_context io;

private:
    tcp::resolver resolver{io};

    struct Step {
        bool done = false;
        boost::system::error_code error;
    };

    // Handlers run one at a time until this step's handler has run. A timer or watcher handler may
    // run in between. run_one returning 0 means no work is left, which stops the loop instead of
    // spinning.
    void wait(const Step& step) {
        while (!step.done && io.run_one() > 0) {
        }
    }

    template <class Stream>
    std::expected<void, std::string> connect(Stream& stream, Clock::time_point deadline, const CancelWatcher& watcher);
    // The TLS handshake over a connected stream; nothing for plain http. Each half of the
    // client defines its own.
    template <class Stream>
    std::expected<void, std::string> secure(Stream& stream, Clock::time_point deadline, const CancelWatcher& watcher);

    static std::optional<HttpResponse> readFailure(boost::system::error_code error,
                                                   const http::response_parser<http::string_body>& parser,
                                                   const CancelWatcher& watcher);

    const HttpClientOptions& options;
    const Url& url;
    Message& message;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::uint64_t maxBodyBytes;
};

// A literal address skips name lookup. Otherwise a timer set to the same deadline cancels the
// resolver, since the resolver has no expiry of its own.
template <class Stream>
std::expected<void, std::string> Exchange::connect(Stream& stream, Clock::time_point deadline,
                                                   const CancelWatcher& watcher) {
    auto& lowest = beast::get_lowest_layer(stream);
    std::vector<tcp::endpoint> endpoints;
    if (url.hostIsAddress()) {
        endpoints.emplace_back(asio::ip::make_address(url.host), url.port);
    } else {
        asio::steady_timer limit(io, deadline);
        bool timedOut = false;
        limit.async_wait([&](const boost::system::error_code& error) {
            // When the timer is cancelled at the end of the resolve, its handler still runs later
            // with an error and returns here without touching the locals.
            if (error) return;
            timedOut = true;
            resolver.cancel();
        });
        Step step;
        resolver.async_resolve(url.host, std::to_string(url.port),
                               [&](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
                                   step.error = error;
                                   for (const auto& entry : results) endpoints.push_back(entry.endpoint());
                                   step.done = true;
                               });
        wait(step);
        limit.cancel();
        resolver.cancel();
        // The order matters: a cancel or timeout aborts the resolve, and checking them first keeps
        // that from reading as a lookup failure.
        if (watcher.cancelled()) return std::unexpected(std::string("request cancelled"));
        if (timedOut) return std::unexpected(std::string("connect timed out"));
        if (step.error || endpoints.empty())
            return std::unexpected("cannot resolve " + url.host + ": " + step.error.message());
    }

    Step step;
    // Resolution and connect share one deadline, so a slow lookup leaves less time to connect. The
    // endpoints are tried in order.
    lowest.expires_at(deadline);
    lowest.async_connect(endpoints, [&](const boost::system::error_code& error, const tcp::endpoint&) {
        step.error = error;
        step.done = true;
    });
    wait(step);
    if (watcher.cancelled()) return std::unexpected(std::string("request cancelled"));
    if (step.error == beast::error::timeout) return std::unexpected(std::string("connect timed out"));
    if (step.error)
        return std::unexpected("cannot connect to " + url.hostHeader() + ": " + step.error.message());

    // The handshake gets the same deadline, so it also counts against connectTimeout.
    return secure(stream, deadline, watcher);
}

// nullopt means the read may go on. A cancel is checked first because closing the socket makes the
// pending read fail with some other error.
inline std::optional<HttpResponse> Exchange::readFailure(boost::system::error_code error,
                                                  const http::response_parser<http::string_body>& parser,
                                                  const CancelWatcher& watcher) {
    if (watcher.cancelled()) return failure("request cancelled");
    // A TLS peer that closes without a close_notify after a complete reply has lost nothing.
    if (error == asio::ssl::error::stream_truncated && parser.is_done()) return std::nullopt;
    if (!error) return std::nullopt;
    if (error == http::error::body_limit) return failure("response body too large");
    if (error == beast::error::timeout) return failure("request timed out");
    if (error == http::error::end_of_stream || error == http::error::partial_message ||
        error == asio::ssl::error::stream_truncated || error == asio::error::eof ||
        error == asio::error::connection_reset)
        return failure("connection closed before a complete reply");
    // need_more only supplies the category of Beast's HTTP errors, so any parse error lands here,
    // including the header limit.
    if (error.category() == http::make_error_code(http::error::need_more).category())
        return failure("malformed reply: " + error.message());
    return failure("cannot read the reply: " + error.message());
}

template <class Stream>
HttpResponse Exchange::run(Stream& stream) {
    auto& lowest = beast::get_lowest_layer(stream);
    // On a cancel, the resolver is stopped and the socket closed, so whatever operation is pending
    // completes with an error and wait returns.
    CancelWatcher watcher(io, cancel, [&] {
        resolver.cancel();
        lowest.close();
    });
    if (watcher.cancelled()) return failure("request cancelled");

    if (auto connected = connect(stream, Clock::now() + options.connectTimeout, watcher); !connected)
        return failure(connected.error());

    // This one deadline covers the write, the head and the body together; it is not reset for each
    // step.
    const auto deadline = Clock::now() + options.transferTimeout;
    Step sent;
    lowest.expires_at(deadline);
    http::async_write(stream, message, [&](const boost::system::error_code& error, std::size_t) {
        sent.error = error;
        sent.done = true;
    });
    // The wipe below runs before any failure return, so a failed or cancelled send also leaves no
    // copy of the body.
    wait(sent);
    // The body may hold a password; leave no copy of it behind.
    OPENSSL_cleanse(message.body().data(), message.body().size());
    if (watcher.cancelled()) return failure("request cancelled");
    if (sent.error == beast::error::timeout) return failure("request timed out");
    if (sent.error) return failure("cannot send the request: " + sent.error.message());

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // For example, with kPageBodyLimit a body past 4 MiB fails the read with body_limit.
    parser.body_limit(maxBodyBytes);
    parser.header_limit(kHeaderLimit);
    // A HEAD reply announces a length but sends no body. Skipping makes the parser done after the
    // head, so the body read does not run.
    if (message.method() == http::verb::head) parser.skip(true);
    Step head;
    lowest.expires_at(deadline);
    // The head read may also pull the start of the body into buffer, and async_read goes on from
    // there.
    http::async_read_header(stream, buffer, parser, [&](const boost::system::error_code& error, std::size_t) {
        head.error = error;
        head.done = true;
    });
    wait(head);
    if (auto failed = readFailure(head.error, parser, watcher)) return *failed;
    // Beast 1.74 drops its own body-limit error when the head and the start of the body come
    // in one read, so the announced length is checked here.
    if (!parser.is_done()) {
        if (const auto length = parser.content_length(); length && *length > maxBodyBytes)
            return failure("response body too large");
        Step body;
        http::async_read(stream, buffer, parser, [&](const boost::system::error_code& error, std::size_t) {
            body.error = error;
            body.done = true;
        });
        wait(body);
        if (auto failed = readFailure(body.error, parser, watcher)) return *failed;
    }
    // Connection: close was requested, so the socket is closed here and never reused.
    lowest.close();

    auto& reply = parser.get();
    // A status below 100 is not a usable HTTP answer, so it comes back as status 0 with an error.
    if (reply.result_int() < 100) return failure("malformed reply: bad status");
    HttpResponse response;
    response.status = static_cast<int>(reply.result_int());
    for (const auto& field : reply) response.headers.emplace_back(field.name_string(), field.value());
    // Sorting by name without regard to case lets header() find the first of a name; for example,
    // "content-type" sorts after "Content-Length".
    std::ranges::stable_sort(response.headers, lessIgnoringCase, &HttpHeaders::value_type::first);
    response.body = std::move(reply.body());
    return response;
}


// The whole exchange of `request` to `url` over a Stream made from the exchange's io_context
// and `args`.
template <class Stream, class... Args>
HttpResponse exchangeOver(const HttpClientOptions& options, const Url& url, const HttpRequest& request, Args&... args) {
    // A request that fails to build never opens a connection.
    auto message = buildMessage(request, url);
    if (!message) return failure(message.error());
    Exchange exchange(options, url, *message, request);
    Stream stream(exchange.io, args...);
    HttpResponse response = exchange.run(stream);
    // buildMessage copied the body into the message, and a connect failure returns before run's
    // wipe, so the copy is wiped again here.
    OPENSSL_cleanse(message->body().data(), message->body().size());
    return response;
}

}  // namespace talmire::net::httpexchange
