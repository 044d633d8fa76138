// The real executable, started the way a player starts it, against the development server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/TempDir.h"

extern "C" void __lsan_disable() __attribute__((weak));

namespace talmire::app {
namespace {

// Bounds a broken start; a healthy client opens its window in about a second.
constexpr std::chrono::seconds kStartLimit{60};

TEST(ClientSmoke, OpensItsWindowLogsItsServersAndExitsCleanlyWhenClosed) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under Xvfb";
    auto server = testsupport::DevServer::start();
    ASSERT_TRUE(server) << server.error();
    auto data = testsupport::TempDir::create();
    ASSERT_TRUE(data) << data.error();

    std::vector<std::string> argv{"env", "TM_BASE_URL=" + (*server)->baseUrl(),
                                  "LOCALAPPDATA=" + data->path().string(), "SDL_AUDIODRIVER=dummy"};
    if (__lsan_disable) {
        // The sanitized client draws in software. Its leak check stays off: SDL's video start-up
        // keeps blocks of libraries that SDL_Quit unloads, where no suppression can name them.
        // The App's own leaks are checked in process by the App tests; address and
        // undefined-behaviour errors still fail the run here.
        argv.push_back("SDL_RENDER_DRIVER=software");
        argv.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    // The log goes to the standard error stream; read it through the output pipe.
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>&1", TALMIRE_CLIENT_EXE});
    auto client = testsupport::ChildProcess::start(argv);
    ASSERT_TRUE(client) << client.error();

    std::vector<std::string> lines;
    bool selection = false, window = false;
    while (!(selection && window)) {
        auto line = client->readLine(kStartLimit);
        ASSERT_TRUE(line) << line.error() << " after: " << ::testing::PrintToString(lines);
        lines.push_back(*line);
        selection = selection || *line == "[info] Talmire: custom server selection";
        window = window || line->starts_with("[info] app: renderer ");
    }
    // The window's close arrives as a quit; SDL turns SIGTERM into the same event.
    auto status = client->terminate();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The installer step of an update is this program started with a private flag. It runs before
// anything else, so it never opens a window; started without its job it ends at once.
TEST(ClientStartup, UpdateInstallerStepRunsBeforeAnythingElse) {
    auto ran = testsupport::runProgram(
        {"timeout", "60", "sh", "-c", "exec 3<&-; exec \"$0\" --talmire-finish-update", TALMIRE_CLIENT_EXE});
    ASSERT_FALSE(ran);
    EXPECT_NE(ran.error().find("update: the installer step was started without its job"), std::string::npos)
        << ran.error();
}

}  // namespace
}  // namespace talmire::app
