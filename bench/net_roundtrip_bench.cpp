// Round trips per second over loopback against the development server's socket.io side:
// one request out, its answer in, pumped the way the game session pumps the connection.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/Clock.h"
#include "net/AccountClient.h"
#include "net/BeastHttpClient.h"
#include "net/GameConnection.h"
#include "net/LoginClient.h"
#include "net/WebSocketTransport.h"

// Declared here so posix_spawnp can hand the benchmark's own environment to the node child.
extern char** environ;

namespace {

using namespace talmire;

// The development server on a free port of 127.0.0.1 for the length of the program.
class DevServerProcess {
public:
    DevServerProcess() {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end becomes fd 1, and its read end is closed there.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(TALMIRE_SOURCE_DIR) + "/tools/devserver/server.js";
        const char* argv[] = {"node", script.c_str(), "--port", "0", "--test-controls", nullptr};
        // posix_spawnp looks up node on PATH. A failed spawn leaves pid at -1, so the early return
        // below and the destructor both skip the child.
        if (posix_spawnp(&pid, "node", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end, so the read end sees end of file once the
        // child's output closes.
        close(out[1]);
        if (pid <= 0) return;
        FILE* lines = fdopen(out[0], "r");
        char line[256] = {};
        if (lines && std::fgets(line, sizeof line, lines)) {
            std::string text(line);
            const auto at = text.find("http://");
            if (at != std::string::npos) base = text.substr(at, text.find_last_not_of("\r\n") + 1 - at);
        }
    }
    // SIGTERM is sent, then waitpid reaps the child. Both happen only when a child was spawned.
    ~DevServerProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string base;

private:
    // Stays -1 until a spawn succeeds.
    pid_t pid = -1;
};

// Each run starts its own server, logs in, selects a character and builds a session. It then pumps
// until the first WorldTime bootstrap answer arrives. After that, each iteration sends one echo
// and pumps until its answer raises the count.
void RoundTrip(benchmark::State& state) {
    DevServerProcess server;
    if (server.base.empty()) return state.SkipWithError("the development server did not start");
    const core::Config config{"custom", server.base, server.base};
    net::LoginClient login(net::makeHttpClient(net::systemCaFile()), config, nullptr);
    std::string password = "correct horse";
    auto signedIn = login.login("ayla", password);
    if (!signedIn.cookie) return state.SkipWithError("login failed");
    net::AccountClient account(net::makeHttpClient(net::systemCaFile()), config, *signedIn.cookie, nullptr);
    auto selected = account.selectCharacter("c-1001");
    if (!selected.ok) return state.SkipWithError("select failed");
    auto session = net::makeSession(account.cookies().header(), "", "", config);

    core::RealClock clock;
    auto transport = net::makeIxTransport(net::systemCaFile());
    net::GameConnection connection(*transport, clock);
    int answers = 0;
    // The same counter serves the bootstrap wait and, later, the echo answers.
    connection.on("resultWorldState_WorldTime", [&](const net::json&) { ++answers; });
    for (const auto& name : net::GameConnection::bootstrapNames())
        if (name != "WorldTime") connection.on("resultWorldState_" + name, [](const net::json&) {});
    connection.start(session);
    // Ten seconds bounds the bootstrap wait. If nothing arrives in that time, the run is skipped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answers == 0 && std::chrono::steady_clock::now() < deadline) connection.pump();
    if (answers == 0) return state.SkipWithError("no bootstrap answer");
    connection.enterWorld();

    // "requestWorldState" is throttled to 17 per second; the unthrottled echo measures the link.
    connection.on("resultEcho", [&](const net::json&) { ++answers; });
    const net::json payload{{"x", 481.5}, {"y", 320.25}, {"note", "round trip"}};
    for (auto _ : state) {
        // The count before sending tells when this iteration's answer has come in.
        const int before = answers;
        connection.send("requestEcho", payload);
        while (answers == before) {
            connection.pump();
            // Between pumps that delivered nothing, the thread yields the CPU rather than spinning
            // flat out.
            if (answers == before) std::this_thread::yield();
        }
        // Checked after every trip; a dropped connection ends the run as an error.
        if (connection.state() != net::GameConnection::State::InWorld) return state.SkipWithError("connection lost");
    }
    // kIsRate divides the iteration count by the elapsed time, giving round trips per second.
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    connection.stop();
}
// Real time is measured because most of each trip is spent waiting on the socket, not on the CPU.
BENCHMARK(RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
