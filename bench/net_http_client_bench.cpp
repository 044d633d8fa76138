// The HTTP client against a minimal in-process server on 127.0.0.1: one new connection per
// request, as the asset store uses it, and how late a cancel takes effect.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>

#include "net/BeastHttpClient.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Answers every connection with a fixed body, or (silent) reads the request and never answers.
class LocalServer {
public:
    LocalServer(std::size_t bodySize, bool silent)
        : acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}), silent(silent) {
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodySize) +
                "\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(bodySize, 'x');
        worker = std::thread([this] { serve(); });
    }

    ~LocalServer() {
        stopping = true;
        // A blocking accept is not woken by closing the acceptor; a last connection wakes it.
        boost::system::error_code ignored;
        asio::io_context wake;
        tcp::socket knock(wake);
        knock.connect(acceptor.local_endpoint(), ignored);
        worker.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/f"; }

    // Blocks until the silent server holds a connection with a request on it.
    void waitForHeldRequest() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return held; });
        held = false;
    }

private:
    void serve() {
        while (!stopping) {
            boost::system::error_code error;
            tcp::socket socket(io);
            acceptor.accept(socket, error);
            if (error || stopping) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto got = socket.read_some(asio::buffer(buffer), error);
                if (error) break;
                request.append(buffer, got);
            }
            if (silent) {
                {
                    std::lock_guard lock(mutex);
                    held = true;
                }
                changed.notify_all();
                socket.read_some(asio::buffer(buffer), error);  // until the client gives up
                continue;
            }
            asio::write(socket, asio::buffer(reply), error);
            socket.shutdown(tcp::socket::shutdown_both, error);
        }
    }

    asio::io_context io;
    tcp::acceptor acceptor;
    bool silent;
    std::string reply;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    std::thread worker;
};

void BM_Request(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    LocalServer server(size, false);
    const auto client = talmire::net::makeHttpClient(talmire::net::systemCaFile());
    const talmire::net::HttpRequest request{.url = server.url(), .maxBodyBytes = talmire::net::kAssetBodyLimit};
    for (auto _ : state) {
        const auto response = client->request(request);
        if (response.status != 200 || response.body.size() != size) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Request)->Arg(256)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

// Time from setting the cancel flag to the request's return.
void BM_CancelLatency(benchmark::State& state) {
    LocalServer server(0, true);
    const auto client = talmire::net::makeHttpClient(talmire::net::systemCaFile());
    for (auto _ : state) {
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        talmire::net::HttpResponse response;
        std::thread caller([&] { response = client->request({.url = server.url(), .cancel = cancel}); });
        server.waitForHeldRequest();
        const auto start = std::chrono::steady_clock::now();
        cancel->store(true);
        caller.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (response.error != "request cancelled") state.SkipWithError("not cancelled");
    }
}
BENCHMARK(BM_CancelLatency)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
