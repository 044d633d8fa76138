/*
 * Runs the Node development server for a test and gives the test its own way to reach it. start
 * launches server.js through ChildProcess on port 0 and learns the real port from the first line
 * the server prints. call builds one HTTP/1.1 request with Beast on a fresh connection, over TLS
 * when a certificate was given, and pins that certificate instead of using a trust store. The
 * control methods (reset, respond, requests, missingAssets, waitUntilStalled) are thin wrappers
 * over call for the server's /__test endpoints that check the status or parse the JSON reply.
 */
#include "support/DevServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "support/Patience.h"

namespace talmire::testsupport {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The server's first output line must start with this; the port is read after its last colon.
constexpr std::string_view kListening = "listening on ";

// The folder comes from the TALMIRE_DEVSERVER_DIR macro and is built once on first use.
const std::filesystem::path& devServerDir() {
    static const std::filesystem::path dir = TALMIRE_DEVSERVER_DIR;
    return dir;
}

// Compares byte by byte after tolower, so it ignores ASCII case only; strings of different lengths
// never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Works for a plain socket and for an SSL stream alike: it writes the whole request, then reads
// exactly one response.
template <class Stream>
DevServer::Reply exchange(Stream& stream, http::request<http::string_body>& request) {
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 64ull << 20 is 67,108,864 bytes, the largest response body that is read before the read
    // fails.
    parser.body_limit(64ull << 20);
    http::read(stream, buffer, parser);
    return {static_cast<int>(parser.get().result_int()), std::move(parser.get().body())};
}

using X509Pointer = std::unique_ptr<X509, decltype(&X509_free)>;

std::expected<X509Pointer, std::string> pinnedCertificate(const std::filesystem::path& file) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "r"), &BIO_free);
    if (!bio) return std::unexpected("cannot read " + file.string());
    // Only the first certificate in the PEM file is read.
    X509Pointer certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!certificate) return std::unexpected("no certificate in " + file.string());
    return certificate;
}

}  // namespace

DevServer::DevServer(DevServerOptions options, ChildProcess process, int port)
    : options(std::move(options)), process(std::move(process)), listenPort(port) {
    base = std::string(secure() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

std::expected<std::unique_ptr<DevServer>, std::string> DevServer::start(const DevServerOptions& options) {
    const auto dir = devServerDir();
    // Without the installed packages node would fail in a less helpful way, so the check comes
    // before starting anything.
    if (!std::filesystem::exists(dir / "node_modules"))
        return std::unexpected("the development server's packages are missing: run tools/setup");
    // "--port 0" lets the server pick a free port, which it then reports on its first output line.
    std::vector<std::string> argv{"node", (dir / "server.js").string(), "--port", "0", "--test-controls",
                                  "--watch-stdin"};
    // Only certFile decides whether TLS is used; keyFile is passed along with it unchecked.
    if (!options.certFile.empty()) {
        argv.insert(argv.end(), {"--cert", options.certFile.string(), "--key", options.keyFile.string()});
    }
    argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());

    auto process = ChildProcess::start(argv);
    if (!process) return std::unexpected(process.error());
    // Waits up to the suite's patience for the listening line; output that comes before it fails
    // the start.
    auto line = process->readLine();
    if (!line) return std::unexpected("the development server did not start: " + line.error());
    if (!line->starts_with(kListening)) return std::unexpected("unexpected development server output: " + *line);
    const auto colon = line->rfind(':');
    int port = 0;
    try {
        port = std::stoi(line->substr(colon + 1));
    } catch (const std::exception&) {
        return std::unexpected("no port in: " + *line);
    }
    // new is used because the constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<DevServer>(new DevServer(options, std::move(*process), port));
}

std::expected<DevServer::Reply, std::string> DevServer::call(std::string_view method, std::string_view target,
                                                             std::string_view body, std::string_view contentType) {
    try {
        // Each call has its own io_context and connection; "Connection: close" makes the server
        // end the connection after its reply.
        asio::io_context io;
        http::request<http::string_body> request;
        request.method_string(std::string(method));
        request.target(std::string(target));
        request.version(11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(listenPort));
        request.set(http::field::connection, "close");
        if (!contentType.empty()) request.set(http::field::content_type, std::string(contentType));
        request.body() = std::string(body);
        // prepare_payload sets Content-Length from the body, including 0 for an empty one.
        request.prepare_payload();
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(listenPort));
        if (!secure()) {
            tcp::socket socket(io);
            socket.connect(endpoint);
            return exchange(socket, request);
        }
        // The controls trust exactly the certificate the server was given, so they work even
        // when a test serves one that the client must refuse.
        auto pinned = pinnedCertificate(options.certFile);
        if (!pinned) return std::unexpected(pinned.error());
        asio::ssl::context context(asio::ssl::context::tls_client);
        context.set_verify_mode(asio::ssl::verify_peer);
        asio::ssl::stream<tcp::socket> stream(io, context);
        // The preverified flag is ignored: certificates above the leaf are accepted, and the leaf
        // passes only if X509_cmp finds it equal to the pinned one, whatever its dates or issuer.
        stream.set_verify_callback([&](bool, asio::ssl::verify_context& verify) {
            X509_STORE_CTX* store = verify.native_handle();
            if (X509_STORE_CTX_get_error_depth(store) > 0) return true;
            return X509_cmp(X509_STORE_CTX_get_current_cert(store), pinned->get()) == 0;
        });
        stream.next_layer().connect(endpoint);
        stream.handshake(asio::ssl::stream_base::client);
        return exchange(stream, request);
    } catch (const std::exception& e) {
        return std::unexpected(std::string("test control call failed: ") + e.what());
    }
}

std::expected<void, std::string> DevServer::reset() {
    auto reply = call("POST", "/__test/reset");
    if (!reply) return std::unexpected(reply.error());
    // Any status other than 200 counts as failure, including other 2xx codes.
    if (reply->status != 200) return std::unexpected("reset answered " + std::to_string(reply->status));
    return {};
}

std::expected<void, std::string> DevServer::respond(const nlohmann::json& script) {
    auto reply = call("POST", "/__test/respond", script.dump(), "application/json");
    if (!reply) return std::unexpected(reply.error());
    if (reply->status != 200) return std::unexpected("respond answered " + std::to_string(reply->status) + ": " + reply->body);
    return {};
}

std::expected<nlohmann::json, std::string> DevServer::requests() {
    auto reply = call("GET", "/__test/requests");
    if (!reply) return std::unexpected(reply.error());
    // The third argument false makes a parse error yield a discarded value instead of throwing,
    // which is checked below.
    auto parsed = nlohmann::json::parse(reply->body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::unexpected("unreadable request log: " + reply->body);
    return parsed;
}

std::expected<std::vector<std::string>, std::string> DevServer::missingAssets() {
    auto reply = call("GET", "/__test/missing-assets");
    if (!reply) return std::unexpected(reply.error());
    auto parsed = nlohmann::json::parse(reply->body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("missing") || !parsed["missing"].is_array())
        return std::unexpected("unreadable list of missing assets: " + reply->body);
    std::vector<std::string> urls;
    // Entries of "missing" that are not strings are skipped rather than failing the call.
    for (const auto& url : parsed["missing"])
        if (url.is_string()) urls.push_back(url.get<std::string>());
    return urls;
}

std::expected<void, std::string> DevServer::waitUntilStalled(int count) {
    // The server is given the suite's patience in milliseconds (180000 with no scale set) as how
    // long it may wait for the stalled requests.
    auto reply = call("GET", "/__test/stalled?count=" + std::to_string(count) +
                                 "&ms=" + std::to_string(patience().count()));
    if (!reply) return std::unexpected(reply.error());
    if (reply->status != 200) return std::unexpected("no stalled request: " + reply->body);
    return {};
}

std::vector<std::string> DevServer::headerValues(const nlohmann::json& loggedRequest, std::string_view name) {
    std::vector<std::string> values;
    // A logged request without "headers" yields no values; headers are [name, value] pairs, and
    // every matching pair adds a value, so a repeated header gives several values.
    if (!loggedRequest.contains("headers")) return values;
    for (const auto& pair : loggedRequest["headers"])
        if (pair.is_array() && pair.size() == 2 && equalsIgnoringCase(pair[0].get<std::string>(), name))
            values.push_back(pair[1].get<std::string>());
    return values;
}

}  // namespace talmire::testsupport
